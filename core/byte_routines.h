// Byte routines used throughout the program: copy, compare and fill.
#pragma once
#include <stdint.h>

// Copies count bytes forward, one at a time from the first to the last, so a
// destination overlapping above the source repeats the source's first bytes.
// Returns destination.
void *copy_buffer(void *destination, const void *source, uint32_t count);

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
