#include "core/crc32.h"

uint32_t crc32_table[256];
uint32_t crc32_register;

uint32_t crc32_table_entry(uint32_t n) {
  uint32_t r = 0;
  uint32_t d = n;
  for (int i = 0; i < 8; ++i) {
    if (((r ^ d) & 1) != 0) {
      r = (r >> 1) ^ CRC32_POLYNOMIAL;
    } else {
      r >>= 1;
    }
    d >>= 1;
  }
  return r;
}

void build_crc32_table() {
  for (uint32_t n = 0; n < 256; ++n) crc32_table[n] = crc32_table_entry(n);
}

void crc32_update(const uint8_t *data, uint32_t length) {
  uint32_t crc = crc32_register;
  for (uint32_t i = 0; i < length; ++i) crc = (crc >> 8) ^ crc32_table[(crc ^ data[i]) & 0xFF];
  crc32_register = crc;
}
