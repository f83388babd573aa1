// The ZIP format's CRC-32 (reflected polynomial 0xEDB88320), computed sixteen
// bytes a step through tables that start-up builds once.
//
// Every caller presets crc32_register to 0xFFFFFFFF, runs crc32_update over
// its data in any number of pieces, and takes the complement of the register
// as the CRC.
#pragma once
#include <stdint.h>

enum {
  CRC32_POLYNOMIAL = 0xEDB88320u,
  CRC32_STEP_TABLES = 15  // further tables, for the bytes of a 16-byte step
};

// Entry n: the register after shifting the byte n through the polynomial.
extern uint32_t crc32_table[256];
// Entry n of table k: the register after shifting the byte n and then k + 1
// zero bytes through the polynomial.
extern uint32_t crc32_step_tables[CRC32_STEP_TABLES][256];
// The one running CRC of the process.
extern uint32_t crc32_register;

// The table entry for the byte value n (0 to 255).
uint32_t crc32_table_entry(uint32_t n);
// Fills crc32_table for every byte value in order, then the step tables.
void build_crc32_table();
// Advances crc32_register over length bytes at data; no preset, no complement.
void crc32_update(const uint8_t *data, uint32_t length);
