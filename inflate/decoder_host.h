// What the Deflate decoder needs of the program that hosts it, and nothing
// more: the byte source it takes its input from, the output buffer it drains
// its window into, zero-filled blocks for its decoding tables, the fatal-error
// routine for a table it cannot allocate, and a byte copy. The host (the
// self-extractor core, or the host-side test stand-ins) defines every name
// declared here; no file of inflate/ includes a header of its host.
#pragma once
#include <stdint.h>

// ---- byte source -------------------------------------------------------

extern const uint8_t *input_cursor;  // next byte to hand out
extern int32_t input_available;      // bytes left at input_cursor, never < 0
extern uint32_t memory_mode;         // 1 while a packed block in memory is expanded

// Fetches the next piece of the data: the number of bytes now at
// input_cursor, 0 at the end of the data. May end through the host's
// recovery point (a read error); never called in memory mode.
uint32_t refill_input_buffer();

// Stores the next byte into *cell (zero-extended) and returns 8, or returns 0
// at the end of the data, leaving *cell as it was. Once 0 it stays 0 until
// the host sets the source up afresh. Inline: it runs once per input byte.
inline int next_input_byte(uint16_t *cell) {
  if (input_available > 0) {
    *cell = *input_cursor++;
    --input_available;
    return 8;
  }
  if (memory_mode) return 0;
  const uint32_t n = refill_input_buffer();
  if (n == 0) return 0;
  *cell = *input_cursor++;
  input_available = static_cast<int32_t>(n) - 1;
  return 8;
}

// ---- output buffer -----------------------------------------------------

enum { OUTPUT_BUFFER_SIZE = 2048 };  // a flush is due when this many bytes are staged

extern uint8_t *output_buffer;
extern uint8_t *output_cursor;  // next free byte (memory mode: in the caller's block)
extern uint32_t output_count;   // bytes staged since the last flush, 0..2048
// One past the last byte the output may be written to; the decoder never
// writes at or beyond it (a memory-mode expansion that reaches it is bad data).
extern uint8_t *output_limit;

// Takes the full output buffer and sets output_count to 0 (outside memory
// mode also output_cursor back to output_buffer). May end through the host's
// recovery point (a failed write, the user's abort); then it does not return.
void flush_output_buffer();

// ---- memory for the decoding tables --------------------------------------

// A zero-filled block of size bytes, or null when none can be had.
void *allocate_zeroed_block(uint32_t size);
// Frees a block from allocate_zeroed_block; null frees nothing.
void free_block(void *block);

// ---- fatal errors ------------------------------------------------------

extern const char not_enough_memory_text[];  // "not enough memory"
// Shows text in the host's error box and leaves through its recovery point;
// never returns.
[[noreturn]] void fatal_error(const char *text);
