// Zero-filled blocks that are freed one by one (the local heap). The decoder
// takes its decoding tables from here.
#pragma once
#include <stdint.h>

// A zero-filled block of size bytes, or null when none can be had.
void *allocate_zeroed_block(uint32_t size);
// Frees a block from allocate_zeroed_block; null frees nothing.
void free_block(void *block);
