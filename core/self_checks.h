// The checks that the program's own file is the one the builder produced:
// the CRC over the stub in front of the archive, and the entry point that the
// executable header names.
#pragma once
#include <stdint.h>

// Checks the CRC-32 of the own file's first length bytes (from the section
// table on when the configuration says so), the four bytes behind the first
// copy of marker taken as zero, against expected. Returns only when it
// matches; every failure, a file too short or damaged to check included,
// ends in fatal_header_corrupt. Needs input_file and the CRC table.
void verify_stub_crc(uint32_t length, uint32_t expected, const uint8_t *marker);
// 1 when the entry point in the own file's executable header equals the
// configured one, else 0 (also when the header cannot be read).
int check_entry_point();
