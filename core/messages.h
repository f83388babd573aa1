// The numbered message table: texts 0-51 and, as entry 52, the main dialog
// template, expanded once at start-up from the program image.
#pragma once
#include <stdint.h>

enum {
  MESSAGE_COUNT = 53,
  MESSAGE_BLOCK_SIZE = 5619,
  MAIN_DIALOG_TEMPLATE = 52
};

extern const uint32_t message_offsets[MESSAGE_COUNT];
extern const uint8_t packed_messages[];
extern const uint32_t packed_messages_size;
extern char *message_base;

void load_message_table();
const char *message_text(uint32_t n);
