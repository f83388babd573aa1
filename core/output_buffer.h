// The output side of the data path: the 2048-byte output buffer that the
// stored-entry copier and the decoder fill, and its flush.
#pragma once
#include <stdint.h>

enum {
  OUTPUT_BUFFER_SIZE = 2048,       // a flush is due when this many are staged
  OUTPUT_BUFFER_ALLOCATION = 2068  // size of the block behind output_buffer
};

extern uint8_t *output_buffer;
extern uint8_t *output_cursor;  // next free byte (memory mode: caller's block)
extern uint32_t output_count;   // bytes staged since the last flush, 0..2048

// One past the last byte the output may be written to. Entry extraction sets
// it to output_buffer + OUTPUT_BUFFER_SIZE; a memory-mode caller sets it to
// the end of its destination, so a damaged packed block can never make the
// decoder write past the room it was given.
extern uint8_t *output_limit;

// Takes the full output buffer: progress, CRC-32, write, message pump; then
// output_cursor = output_buffer and output_count = 0. In memory mode it only
// sets output_count to 0. A failed write or an abort does not return.
void flush_output_buffer();
