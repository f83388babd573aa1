// The extractor's start-up work and its teardown.
#include "core/startup.h"

#include <windows.h>

#include "core/archive_walk.h"
#include "core/byte_routines.h"
#include "core/byte_source.h"
#include "core/config_block.h"
#include "core/crc32.h"
#include "core/messages.h"
#include "core/output_buffer.h"
#include "core/output_files.h"
#include "core/output_paths.h"
#include "core/recovery.h"
#include "core/self_checks.h"
#include "core/volumes.h"
#include "inflate/inflate.h"

enum { MSG_ZIP_DAMAGED = 39 };

void allocate_io_buffers() {
  input_buffer = static_cast<uint8_t *>(LocalAlloc(LMEM_ZEROINIT, INPUT_BUFFER_ALLOCATION));
  output_buffer = static_cast<uint8_t *>(LocalAlloc(LMEM_ZEROINIT, OUTPUT_BUFFER_ALLOCATION));
}

// 1 when the four bytes at the configured end-record offset are the end
// record's signature. An offset that no seek can reach counts as a failed
// seek, so no seek result can be mistaken for the target.
static int end_record_in_place() {
  const int32_t offset = config_block.cfg_end_record_offset;
  if (offset < 0) return 0;
  if (_llseek(input_file, offset, FILE_BEGIN) != offset) return 0;
  char signature[4];
  if (_lread(input_file, signature, 4) != 4) return 0;
  return !bytes_differ(signature, sig_end_record, 4);
}

void initialise_extractor() {
  assemble_signatures();
  build_crc32_table();
  open_own_file();
  if (config_block.cfg_stub_crc != 0) {
    verify_stub_crc(config_block.cfg_archive_offset, config_block.cfg_stub_crc,
                    config_block.cfg_marker);
  }
  if (config_block.cfg_flags & SFX_FLAG_MULTI_DISK) multi_disk_set = 1;
  if (config_block.cfg_flags & SFX_FLAG_EXE_DISKS) disks_named_exe = 1;

  sliding_window = static_cast<uint8_t *>(LocalAlloc(LMEM_ZEROINIT, WINDOW_ALLOCATION));
  allocate_io_buffers();
  if (sliding_window == nullptr || input_buffer == nullptr || output_buffer == nullptr)
    fatal_header_corrupt();

  load_message_table();
  // The first disk's ".EXE" file holds the text block, whatever the disks of
  // the set are named.
  if (multi_disk_set) switch_to_disk(1, 1);
  read_text_block();

  if (!multi_disk_set && config_block.cfg_end_record_offset != 0 && !end_record_in_place())
    fatal_error(message_text(MSG_ZIP_DAMAGED));
}

void release_io_resources() {
  if (sliding_window != nullptr) LocalFree(sliding_window);
  if (input_buffer != nullptr) LocalFree(input_buffer);
  if (output_buffer != nullptr) LocalFree(output_buffer);
  sliding_window = nullptr;
  input_buffer = nullptr;
  output_buffer = nullptr;
  if (input_file != 0) {
    _lclose(input_file);
    input_file = 0;
  }
  if (output_file != 0) {
    _lclose(output_file);
    output_file = 0;
  }
}

void use_long_file_name(char *path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FindClose(search);
  char *name = file_name_part(path);
  const uint32_t folder_length = static_cast<uint32_t>(name - path);
  if (folder_length + lstrlenA(found.cFileName) > OWN_PATH_LENGTH) return;
  lstrcpyA(name, found.cFileName);
}
