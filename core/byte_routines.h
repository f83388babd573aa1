// Byte routines used throughout the program: copy, compare and fill. The copy
// is declared in inflate/decoder_host.h, for the decoder, and defined here.
#pragma once
#include <stdint.h>

#include "inflate/decoder_host.h"

// copy_buffer(destination, source, count): see inflate/decoder_host.h.

// 1 at the first pair of bytes that differs (no byte behind it is read), 0 when
// all count pairs are equal or count is 0.
int bytes_differ(const void *first, const void *second, uint32_t count);
// Sets count bytes to the low 8 bits of value. Returns destination.
void *fill_bytes(void *destination, uint32_t value, uint32_t count);
