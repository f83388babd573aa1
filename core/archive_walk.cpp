// The extraction driver and the sequential walk over the appended archive:
// signatures, local headers, central-directory headers and the end record,
// read strictly in file order from the archive's start.
#include "core/archive_walk.h"

#include <windows.h>

#include "core/byte_routines.h"
#include "core/config_block.h"
#include "core/crypt.h"
#include "core/entry_data.h"
#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/output_paths.h"
#include "core/recovery.h"
#include "core/status.h"
#include "core/volumes.h"

enum {
  MSG_NO_PASSWORD = 5,
  MSG_WRONG_PASSWORD = 6,
  MSG_INVALID_HEADER = 31,
  MSG_SEEK_FAILED = 37,
  MSG_NAME_TOO_LONG = 50,
  PASSWORD_TEXT_SIZE = 300,
  SIGNATURE_SIZE = 4,
  HIGHEST_SEEK_TARGET = 0x7FFFFFFF  // the largest position a seek can reach
};

zip_entry_header entry_header;

char sig_local_header[5];
char sig_central_header[5];
char sig_end_record[5];
char sig_single_span_marker[5];
char sig_span_marker[5];

uint32_t extracting;

char output_path[MAX_OUTPUT_PATH_LENGTH + 1];
char current_output_name[MAX_OUTPUT_PATH_LENGTH + 1];

// Each signature's three bytes behind the "P", with a NUL: the image holds no
// whole signature, so the stub itself never looks like an archive.
static const char signature_tails[5][4] = {"K\x07\x08", "K00", "K\x05\x06", "K\x01\x02",
                                           "K\x03\x04"};

static void assemble_signature(char *signature, const char *tail) {
  signature[0] = 'P';
  copy_buffer(signature + 1, tail, 4);
}

void assemble_signatures() {
  assemble_signature(sig_span_marker, signature_tails[0]);
  assemble_signature(sig_single_span_marker, signature_tails[1]);
  assemble_signature(sig_end_record, signature_tails[2]);
  assemble_signature(sig_central_header, signature_tails[3]);
  assemble_signature(sig_local_header, signature_tails[4]);
}

// 1 when count bytes could be read whole from the input file.
static int read_whole(void *buffer, uint32_t count) {
  return _lread(input_file, buffer, count) == count;
}

void skip_input_bytes(uint32_t count) {
  if (count == 0) return;
  // The target is computed in 64 bits from where the file stands, so that no
  // size can wrap the position around and send the walk back over data it has
  // read (an endless walk) or past what a seek can reach.
  const LONG current = _llseek(input_file, 0, FILE_CURRENT);
  const uint64_t target = static_cast<uint64_t>(static_cast<int64_t>(current)) + count;
  if (current < 0 || target > HIGHEST_SEEK_TARGET) fatal_error(message_text(MSG_INVALID_HEADER));
  _llseek(input_file, static_cast<LONG>(target), FILE_BEGIN);
}

void read_name_bytes(uint32_t count, char *buffer) {
  if (!read_whole(buffer, count)) fatal_read_error(READ_ERR_NAME);
  buffer[count] = '\0';
}

// Positions the input at the archive's first byte.
static void position_input() {
  const uint32_t offset = config_block.cfg_archive_offset;
  if (multi_disk_set) {
    switch_to_disk(1, disks_named_exe);
    // ".ZIP" disk files hold the archive from their first byte on.
    if (!disks_named_exe) return;
  }
  if (!seek_input_to(offset)) fatal_error(message_text(MSG_SEEK_FAILED));
}

// Ends a run with its result: after a failure or abort in the middle of an
// entry the output file is closed, and the part written so far stays on disk.
static int end_run(jmp_buf *previous_point, int result) {
  if (result != 0 && output_file != 0) {
    _lclose(output_file);
    output_file = 0;
  }
  set_cursor(arrow_cursor);
  extracting = 0;
  recovery_point = previous_point;
  return result;
}

int run_extraction() {
  extracting = 1;
  jmp_buf *const previous_point = recovery_point;
  jmp_buf point;
  recovery_point = &point;
  if (setjmp(point) == 0) {
    set_cursor(wait_cursor);
    position_input();
    walk_archive();
    return end_run(previous_point, 0);
  }
  return end_run(previous_point, recovery_code);
}

void walk_archive() {
  char signature[SIGNATURE_SIZE];
  for (;;) {
    if (!read_whole(signature, SIGNATURE_SIZE)) {
      if (!multi_disk_set) fatal_read_error(READ_ERR_SIGNATURE);
      // The disk's file ended: the signature is read whole from the next one.
      switch_to_disk(static_cast<uint16_t>(current_disk + 1), disks_named_exe);
      if (!read_whole(signature, SIGNATURE_SIZE)) fatal_read_error(READ_ERR_SIGNATURE_NEXT_DISK);
    }
    if (!bytes_differ(signature, sig_local_header, SIGNATURE_SIZE)) {
      process_local_header();
    } else if (!bytes_differ(signature, sig_span_marker, SIGNATURE_SIZE)) {
      if (!multi_disk_set) fatal_error(message_text(MSG_INVALID_HEADER));
    } else if (!bytes_differ(signature, sig_central_header, SIGNATURE_SIZE)) {
      // A multi-disk set ends at its central directory, read no further.
      if (multi_disk_set) return;
      skip_central_header();
    } else if (!bytes_differ(signature, sig_end_record, SIGNATURE_SIZE)) {
      read_end_record();
      return;
    } else if (bytes_differ(signature, sig_single_span_marker, SIGNATURE_SIZE)) {
      if (!multi_disk_set) fatal_error(message_text(MSG_INVALID_HEADER));
    }
  }
}

static int is_folder_name(const char *name, uint32_t length) {
  if (length == 0) return 0;
  const char last = name[length - 1];
  return last == '/' || last == '\\';
}

// The encrypted entry's password check; no password, or a wrong one, ends
// the run before any output file is created.
static void require_entry_password() {
  // The 12-byte encryption header is part of the compressed size: a smaller
  // size cannot hold it, and taking it off would wrap the count around.
  if (entry_header.compressed_size < ENCRYPTION_HEADER_SIZE) {
    fatal_error(message_text(MSG_INVALID_HEADER));
  }
  if (check_entry_password()) return;
  char text[PASSWORD_TEXT_SIZE];
  const int no_password = password == nullptr || password[0] == '\0';
  format_text(text, sizeof text, "%s",
              message_text(no_password ? MSG_NO_PASSWORD : MSG_WRONG_PASSWORD));
  fatal_error(text);
}

void process_local_header() {
  if (!read_whole(&entry_header, ENTRY_HEADER_SIZE)) {
    if (!multi_disk_set) fatal_read_error(READ_ERR_LOCAL_HEADER);
    // Cut by the end of a disk's file: read whole again from the next one.
    switch_to_disk(static_cast<uint16_t>(current_disk + 1), disks_named_exe);
    if (!read_whole(&entry_header, ENTRY_HEADER_SIZE)) {
      fatal_read_error(READ_ERR_LOCAL_HEADER_NEXT_DISK);
    }
  }
  entry_encrypted = entry_header.gp_flags & 1;
  check_byte_from_time = (entry_header.gp_flags >> 3) & 1;

  const uint32_t name_length = entry_header.name_length;
  if (name_length > MAX_ENTRY_NAME_LENGTH) fatal_error(message_text(MSG_NAME_TOO_LONG));
  read_name_bytes(name_length, output_path);
  skip_entry_bytes(entry_header.extra_length);
  copy_text(current_output_name, output_path, sizeof current_output_name);

  if (is_folder_name(output_path, name_length)) {
    create_output_folders(FOLDER_ENTRY);
    // A folder has no data to write; whatever it carries is passed over.
    skip_entry_bytes(entry_header.compressed_size);
  } else {
    compose_output_path();
    create_output_folders(FILE_ENTRY);
    if (confirm_overwrite()) {
      if (entry_encrypted) require_entry_password();
      extract_entry_data();
    } else {
      // Declined: the whole data, an encryption header included.
      skip_entry_bytes(entry_header.compressed_size);
    }
  }
  if (check_byte_from_time) skip_entry_bytes(DATA_DESCRIPTOR_SIZE);
}

void skip_central_header() {
  uint8_t central_header[CENTRAL_HEADER_SIZE];
  if (!read_whole(central_header, CENTRAL_HEADER_SIZE)) fatal_read_error(READ_ERR_CENTRAL_HEADER);
  const uint32_t name_length = central_header[24] | (central_header[25] << 8);
  const uint32_t extra_length = central_header[26] | (central_header[27] << 8);
  const uint32_t comment_length = central_header[28] | (central_header[29] << 8);
  if (name_length > MAX_ENTRY_NAME_LENGTH) fatal_error(message_text(MSG_NAME_TOO_LONG));
  read_name_bytes(name_length, output_path);
  skip_input_bytes(extra_length);
  skip_input_bytes(comment_length);
}

void read_end_record() {
  uint8_t end_record[END_RECORD_SIZE];
  if (!read_whole(end_record, END_RECORD_SIZE)) fatal_read_error(READ_ERR_END_RECORD);
  skip_input_bytes(end_record[16] | (end_record[17] << 8));
}
