/*
 * Byte-level copy, compare, fill and bounded string copy, each a plain loop over its count with no
 * library call.
 */
#include "core/byte_routines.h"

void *copy_buffer(void *destination, const void *source, uint32_t count) {
  uint8_t *to = static_cast<uint8_t *>(destination);
  const uint8_t *from = static_cast<const uint8_t *>(source);
  for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
  return destination;
}

int bytes_differ(const void *first, const void *second, uint32_t count) {
  const uint8_t *a = static_cast<const uint8_t *>(first);
  const uint8_t *b = static_cast<const uint8_t *>(second);
  for (uint32_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return 1;
  }
  return 0;
}

void *fill_bytes(void *destination, uint32_t value, uint32_t count) {
  uint8_t *to = static_cast<uint8_t *>(destination);
  const uint8_t byte = static_cast<uint8_t>(value);
  for (uint32_t i = 0; i < count; ++i) to[i] = byte;
  return destination;
}

uint32_t copy_text(char *destination, const char *source, uint32_t room) {
  if (room == 0) return 0;
  uint32_t n = 0;
  // Stopping at n + 1 < room keeps one byte for the terminator: with room 4 and source "abcdef",
  // "abc" is copied, the NUL goes to index 3, and 3 is returned.
  while (n + 1 < room && source[n] != '\0') {
    destination[n] = source[n];
    ++n;
  }
  destination[n] = '\0';
  return n;
}
