// Traditional ZIP decryption and the password check.
#pragma once
#include <stdint.h>

enum { MAX_PASSWORD_LENGTH = 254, ENCRYPTION_HEADER_SIZE = 12 };

extern uint32_t crypt_keys[3];     // key0, key1, key2
extern char *password;             // null until a password was typed
extern uint32_t entry_encrypted;   // gp_flags bit 0 of the current entry
extern uint32_t check_byte_from_time;  // gp_flags bit 3 of the current entry

void crypt_init_keys(const char *text);
void crypt_update_keys(uint32_t plain_byte);
uint32_t crypt_stream_byte();
int decrypt_encryption_header(const uint8_t *header);
int check_entry_password();
