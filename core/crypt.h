// Traditional ZIP decryption and the password check.
#pragma once
#include <stdint.h>

enum { MAX_PASSWORD_LENGTH = 254, ENCRYPTION_HEADER_SIZE = 12 };

extern uint32_t crypt_keys[3];         // key0, key1, key2
extern char *password;                 // null until a password was typed
extern uint32_t entry_encrypted;       // gp_flags bit 0 of the current entry
extern uint32_t check_byte_from_time;  // gp_flags bit 3 of the current entry

// Sets the three keys to their start values and updates them with text.
void crypt_init_keys(const char *text);
// Updates the keys with one plain byte.
void crypt_update_keys(uint32_t plain_byte);
// The next keystream byte (0 to 255) for the current keys.
uint32_t crypt_stream_byte();
// Sets the keys from password and decrypts the 12-byte header (into a copy of
// its own), updating them: 0 when its last byte matches the entry's check
// byte, else -1.
int decrypt_encryption_header(const uint8_t *header);
// 1 when the typed password opens the current entry (its encryption header
// read, compressed_size lowered by 12, the keys set up for the data); 0 when
// no password was typed (nothing read) or the check byte differs. A header
// cut short ends through the recovery point (message 36, code 14).
int check_entry_password();
