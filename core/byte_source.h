// The byte source: entry data (or, in memory mode, a packed block held in
// memory) handed out one byte at a time. The part the decoder sees (cursor,
// count, memory mode, the refill and next_input_byte) is declared in
// inflate/decoder_host.h; the core defines it (core/entry_data.cpp).
#pragma once
#include <stdint.h>

#include "inflate/decoder_host.h"

enum {
  INPUT_BUFFER_SIZE = 2048,       // bytes a refill reads at most
  INPUT_BUFFER_ALLOCATION = 2068  // size of the block behind input_buffer
};

// The 2048-byte input buffer (in a block of 2068), allocated at start-up.
extern uint8_t *input_buffer;

// refill_input_buffer (declared in inflate/decoder_host.h), as the core does
// it: reads the next piece of the entry's data, at most 2048 bytes and never
// more than the entry's remaining compressed size, into input_buffer;
// continues on the next disk of a multi-disk set; decrypts in place when the
// entry is encrypted. Returns the bytes now available, 0 at the end of the
// entry's data. A short read ends through the recovery point (message 36).
