// The message table: expanded once at start-up from the packed block in the
// program image, converted from the OEM to the ANSI character set, and kept in
// a block of its own for the life of the process.
#include "core/messages.h"

#include <windows.h>

#include "core/byte_routines.h"
#include "core/byte_source.h"
#include "core/output_buffer.h"
#include "core/recovery.h"
#include "inflate/inflate.h"

namespace {

// Two bytes at the very end of the expansion block: a packed table that
// expands too far overwrites them.
const uint32_t GUARD_OFFSET = MESSAGE_BLOCK_SIZE - 2;
const uint8_t GUARD_FIRST = 0xDE;
const uint8_t GUARD_SECOND = 0xAD;

}  // namespace

char *message_base;

uint32_t expand_packed_block(const uint8_t *packed, uint32_t packed_size, uint8_t *destination,
                             uint32_t room) {
  input_cursor = packed;
  input_available = static_cast<int32_t>(packed_size);
  output_cursor = destination;
  output_limit = destination + room;
  memory_mode = 1;
  decompress_deflate_stream();  // damage shows in what was written
  memory_mode = 0;
  const uint32_t written = static_cast<uint32_t>(output_cursor - destination);
  // Nothing may keep pointing into the packed block or the caller's room.
  input_cursor = nullptr;
  input_available = 0;
  output_cursor = nullptr;
  output_limit = nullptr;
  return written;
}

void load_message_block(const uint8_t *packed, uint32_t packed_size) {
  uint8_t *block = static_cast<uint8_t *>(LocalAlloc(LMEM_ZEROINIT, MESSAGE_BLOCK_SIZE));
  if (!block) fatal_header_corrupt();
  block[GUARD_OFFSET] = GUARD_FIRST;
  block[GUARD_OFFSET + 1] = GUARD_SECOND;

  const uint32_t written = expand_packed_block(packed, packed_size, block, MESSAGE_BLOCK_SIZE);
  // An expansion that ran into the guard bytes is damaged, even where the
  // bytes it wrote there happen to equal the guards.
  if (written > GUARD_OFFSET || block[GUARD_OFFSET] != GUARD_FIRST ||
      block[GUARD_OFFSET + 1] != GUARD_SECOND) {
    fatal_header_corrupt();
  }

  // The texts are converted; the dialog template behind them is not.
  OemToCharBuffA(reinterpret_cast<LPCSTR>(block), reinterpret_cast<LPSTR>(block),
                 message_offsets[MAIN_DIALOG_TEMPLATE]);

  char *table =
      static_cast<char *>(GlobalLock(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, MESSAGE_BLOCK_SIZE)));
  if (!table) fatal_header_corrupt();
  copy_buffer(table, block, MESSAGE_BLOCK_SIZE);
  LocalFree(block);
  message_base = table;
}

void load_message_table() {
  load_message_block(packed_messages, packed_messages_size);
}

const char *message_text(uint32_t n) {
  return message_base + message_offsets[n];
}
