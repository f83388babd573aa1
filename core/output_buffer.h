// The output side of the data path: the 2048-byte output buffer that the
// stored-entry copier and the decoder fill, and its flush. The part the
// decoder sees (buffer, cursor, count, limit, flush) is declared in
// inflate/decoder_host.h; the core defines it (core/entry_data.cpp).
#pragma once
#include <stdint.h>

#include "inflate/decoder_host.h"

enum {
  OUTPUT_BUFFER_ALLOCATION = 2068  // size of the block behind output_buffer
};

// output_limit: entry extraction sets it to output_buffer +
// OUTPUT_BUFFER_SIZE; a memory-mode caller sets it to the end of its
// destination, so a damaged packed block can never make the decoder write
// past the room it was given.
//
// flush_output_buffer, as the core does it: takes the full output buffer
// into the progress count (and the meter), the CRC-32 and the output file,
// then polls the message queue; then output_cursor = output_buffer and
// output_count = 0. In memory mode it only sets output_count to 0. A failed
// write or the user's abort ends through the recovery point.
