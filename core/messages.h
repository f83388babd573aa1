// The numbered message table: texts 0-51 and, as entry 52, the main dialog
// template, expanded once at start-up from the program image.
#pragma once
#include <stdint.h>

enum { MESSAGE_COUNT = 53, MESSAGE_BLOCK_SIZE = 5619, MAIN_DIALOG_TEMPLATE = 52 };

extern const uint16_t
    message_offsets[MESSAGE_COUNT];  // every offset lies inside the 5619-byte block
extern const uint8_t packed_messages[];
extern const uint32_t packed_messages_size;
extern char *message_base;

// Expands the packed message table into a block of its own (message_base),
// the texts converted from OEM to ANSI. Every failure ends through the
// recovery point with the header-corrupt text.
void load_message_table();
// Text n of the loaded table (entry 52: the main dialog's template).
const char *message_text(uint32_t n);

// Expands the raw Deflate block packed (packed_size bytes) in memory mode into
// destination, writing nothing past destination + room. Returns the number of
// bytes written; the decoder's result is not used. Leaves the byte source and
// the output pointing nowhere.
uint32_t expand_packed_block(const uint8_t *packed, uint32_t packed_size, uint8_t *destination,
                             uint32_t room);
// load_message_table with another packed block: every failure, an expansion
// into the guard bytes included, ends in fatal_header_corrupt.
void load_message_block(const uint8_t *packed, uint32_t packed_size);
