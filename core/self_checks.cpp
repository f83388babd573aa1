// Self-checks of the own file: the stub CRC and the executable header's
// entry point.
#include "core/self_checks.h"

#include <windows.h>

#include "core/byte_routines.h"
#include "core/config_block.h"
#include "core/crc32.h"
#include "core/output_files.h"
#include "core/recovery.h"

enum {
  MARKER_SIZE = 8,
  CRC_FIELD_SIZE = 4,
  DOS_HEADER_SIZE = 64,
  PE_OFFSET_FIELD = 60,    // where the DOS header holds the PE header's offset
  PE_HEADERS_SIZE = 248,   // signature, file header and a 224-byte optional header
  ENTRY_POINT_FIELD = 40,  // the entry point's place behind the PE signature
  HIGHEST_SEEK_TARGET = 0x7FFFFFFF
};

static uint32_t read_u32(const uint8_t *p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The CRC over the copy of the file's front part; 0 with *ok 0 when the copy
// is too short or damaged to check.
static uint32_t stub_crc(uint8_t *copy, uint32_t length, const uint8_t *marker, int *ok) {
  *ok = 0;
  // The marker and the CRC field behind it must fit in the copy.
  if (length < MARKER_SIZE + CRC_FIELD_SIZE) return 0;
  uint32_t p = 0;
  for (;; ++p) {
    if (p > length - MARKER_SIZE - CRC_FIELD_SIZE) return 0;
    if (copy[p] == marker[0] && !bytes_differ(copy + p, marker, MARKER_SIZE)) break;
  }
  fill_bytes(copy + p + MARKER_SIZE, 0, CRC_FIELD_SIZE);

  uint32_t start = 0;
  if (config_block.cfg_flags & SFX_FLAG_CRC_AFTER_HEADERS) {
    if (length < DOS_HEADER_SIZE) return 0;
    // Summed in 64 bits: a huge header offset must not wrap into the copy.
    const uint64_t headers_end =
        static_cast<uint64_t>(read_u32(copy + PE_OFFSET_FIELD)) + PE_HEADERS_SIZE;
    if (headers_end > length) return 0;
    start = static_cast<uint32_t>(headers_end);
  }
  crc32_register = 0xFFFFFFFF;
  crc32_update(copy + start, length - start);
  *ok = 1;
  return ~crc32_register;
}

void verify_stub_crc(uint32_t length, uint32_t expected, const uint8_t *marker) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length);
  uint8_t *copy = static_cast<uint8_t *>(handle != nullptr ? GlobalLock(handle) : nullptr);
  if (copy == nullptr) fatal_header_corrupt();
  if (length == 0 || length > HIGHEST_SEEK_TARGET || _llseek(input_file, 0, FILE_BEGIN) != 0 ||
      _lread(input_file, copy, length) != length) {
    fatal_header_corrupt();
  }
  int ok;
  crc32_register = stub_crc(copy, length, marker, &ok);
  if (!ok || crc32_register != expected) fatal_header_corrupt();
  GlobalUnlock(handle);
  GlobalFree(handle);
}

int check_entry_point() {
  uint8_t headers[PE_HEADERS_SIZE];
  HFILE file = _lopen(own_path, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return 0;
  int same = 0;
  if (_lread(file, headers, DOS_HEADER_SIZE) == DOS_HEADER_SIZE) {
    const uint32_t pe_offset = read_u32(headers + PE_OFFSET_FIELD);
    // A target that no seek can reach is refused before seeking, so a failed
    // seek (-1) is never taken for it.
    if (pe_offset <= HIGHEST_SEEK_TARGET &&
        static_cast<uint32_t>(_llseek(file, static_cast<LONG>(pe_offset), FILE_BEGIN)) ==
            pe_offset &&
        _lread(file, headers, PE_HEADERS_SIZE) == PE_HEADERS_SIZE) {
      same = read_u32(headers + ENTRY_POINT_FIELD) == config_block.cfg_entry_point;
    }
  }
  _lclose(file);
  return same;
}
