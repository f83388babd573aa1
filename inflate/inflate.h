// The raw Deflate (RFC 1951) decoder as its callers see it.
#pragma once
#include <stdint.h>

enum {
  WINDOW_SIZE = 32768,       // bytes of the sliding window in use
  WINDOW_ALLOCATION = 32776  // size of the zero-filled block allocated for it
};

// The 32 KB sliding window: allocated zero-filled at start-up, never cleared,
// shared by every stream in turn.
extern uint8_t *sliding_window;

// Decodes one whole stream from the byte source into the output buffer.
// 0: done; 1: bad data (also: the output room ran out); 2: block type 3 or an
// over-subscribed code. A failed table allocation goes to fatal_error.
int decompress_deflate_stream();
