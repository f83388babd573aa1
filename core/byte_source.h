// The byte source: entry data (or, in memory mode, a packed block held in
// memory) handed out one byte at a time. The decoder and the stored-entry
// copier see the input only through this header.
#pragma once
#include <stdint.h>

enum {
  INPUT_BUFFER_SIZE = 2048,       // bytes a refill reads at most
  INPUT_BUFFER_ALLOCATION = 2068  // size of the block behind input_buffer
};

extern uint8_t *input_buffer;
extern const uint8_t *input_cursor;  // next byte to hand out
extern int32_t input_available;      // bytes left at input_cursor, never < 0
extern uint32_t memory_mode;         // 1 while a packed block is expanded

// Reads the next piece of the entry's data into input_buffer; returns the
// number of bytes now available there, 0 at the end of the entry's data.
uint32_t refill_input_buffer();

// Stores the next byte into *cell and returns 8, or returns 0 at the end of
// the data (cell untouched). Once 0 it stays 0 until the source is set up
// afresh. The common case is inline: it runs once for every input byte.
inline int next_input_byte(uint16_t *cell) {
  if (input_available > 0) {
    *cell = *input_cursor++;
    --input_available;
    return 8;
  }
  if (memory_mode) return 0;
  uint32_t n = refill_input_buffer();
  if (n == 0) return 0;
  *cell = *input_cursor++;
  input_available = static_cast<int32_t>(n) - 1;
  return 8;
}
