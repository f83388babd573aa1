#include "core/crc32.h"

uint32_t crc32_table[256];
uint32_t crc32_register;
uint32_t crc32_step_tables[CRC32_STEP_TABLES][256];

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
  // Table k takes a byte k + 1 places further through the register: the
  // previous table's entry shifted through one more zero byte.
  const uint32_t *previous = crc32_table;
  for (uint32_t k = 0; k < CRC32_STEP_TABLES; ++k) {
    for (uint32_t n = 0; n < 256; ++n) {
      crc32_step_tables[k][n] = (previous[n] >> 8) ^ crc32_table[previous[n] & 0xFF];
    }
    previous = crc32_step_tables[k];
  }
}

// Four bytes as one little-endian word (every target is little-endian).
static inline __attribute__((always_inline)) uint32_t load_le32(const uint8_t *at) {
  uint32_t word;
  __builtin_memcpy(&word, at, sizeof word);
  return word;
}

void crc32_update(const uint8_t *data, uint32_t length) {
  uint32_t crc = crc32_register;
  // Sixteen bytes a step: each byte goes through the table that shifts it as
  // far as the bytes behind it in the step still have to go.
  const uint32_t(*const t)[256] = crc32_step_tables;
  for (; length >= 16; length -= 16, data += 16) {
    const uint32_t w0 = crc ^ load_le32(data);
    const uint32_t w1 = load_le32(data + 4);
    const uint32_t w2 = load_le32(data + 8);
    const uint32_t w3 = load_le32(data + 12);
    // The last twelve bytes do not depend on the register: their terms are
    // summed apart, so that only four lookups wait for the previous step.
    const uint32_t rest =
        (t[10][w1 & 0xFF] ^ t[9][(w1 >> 8) & 0xFF] ^ t[8][(w1 >> 16) & 0xFF] ^ t[7][w1 >> 24]) ^
        (t[6][w2 & 0xFF] ^ t[5][(w2 >> 8) & 0xFF] ^ t[4][(w2 >> 16) & 0xFF] ^ t[3][w2 >> 24]) ^
        (t[2][w3 & 0xFF] ^ t[1][(w3 >> 8) & 0xFF] ^ t[0][(w3 >> 16) & 0xFF] ^
         crc32_table[w3 >> 24]);
    crc = (t[14][w0 & 0xFF] ^ t[13][(w0 >> 8) & 0xFF]) ^
          (t[12][(w0 >> 16) & 0xFF] ^ t[11][w0 >> 24]) ^ rest;
  }
  for (uint32_t i = 0; i < length; ++i) crc = (crc >> 8) ^ crc32_table[(crc ^ data[i]) & 0xFF];
  crc32_register = crc;
}
