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
// The bounded string copy: copies source up to its terminator, but never
// more than room - 1 characters, into destination and terminates it; reads
// no byte of source beyond those. Room 0 writes nothing. Returns the number
// of characters copied.
uint32_t copy_text(char *destination, const char *source, uint32_t room);
