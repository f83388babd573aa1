// The traditional ZIP stream cipher: three 32-bit keys set up from the
// password and advanced with every plain byte, and the 12-byte encryption
// header in front of an encrypted entry's data. Plain C++ without the
// platform, so that it also builds on the host.
#include "core/crypt.h"

#include <stdint.h>

#include "core/archive_walk.h"
#include "core/crc32.h"

uint32_t crypt_keys[3];
char *password;
uint32_t entry_encrypted;
uint32_t check_byte_from_time;

static uint32_t crc32_step(uint32_t key, uint32_t byte) {
  return crc32_table[(key ^ byte) & 0xFF] ^ (key >> 8);
}

void crypt_init_keys(const char *text) {
  crypt_keys[0] = 0x12345678u;
  crypt_keys[1] = 0x23456789u;
  crypt_keys[2] = 0x34567890u;
  for (const char *p = text; *p != 0; ++p) crypt_update_keys(static_cast<uint8_t>(*p));
}

void crypt_update_keys(uint32_t plain_byte) {
  crypt_keys[0] = crc32_step(crypt_keys[0], plain_byte & 0xFF);
  crypt_keys[1] = (crypt_keys[1] + (crypt_keys[0] & 0xFF)) * 134775813u + 1;
  crypt_keys[2] = crc32_step(crypt_keys[2], crypt_keys[1] >> 24);
}

uint32_t crypt_stream_byte() {
  uint32_t t = (crypt_keys[2] | 2) & 0xFFFF;
  return ((t * (t ^ 1)) >> 8) & 0xFF;
}

// Sets the keys up from the password and runs them through the header (in a
// copy of its own), leaving them as the entry's data need them. 0 when the
// last plain byte is the expected check byte: the high byte of the entry's
// time when its data descriptor follows the data, else of its CRC-32.
int decrypt_encryption_header(const uint8_t *header) {
  crypt_init_keys(password != nullptr ? password : "");
  uint8_t plain[ENCRYPTION_HEADER_SIZE];
  for (int i = 0; i < ENCRYPTION_HEADER_SIZE; ++i) {
    plain[i] = static_cast<uint8_t>(header[i] ^ crypt_stream_byte());
    crypt_update_keys(plain[i]);
  }
  uint32_t expected = check_byte_from_time ? (entry_header.mod_time >> 8) & 0xFF
                                           : (entry_header.crc32 >> 24) & 0xFF;
  return plain[ENCRYPTION_HEADER_SIZE - 1] == expected ? 0 : -1;
}
