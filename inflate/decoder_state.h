// The decoder's private state, constant tables and routines, shared by the
// files of inflate/ only. Callers outside see inflate/inflate.h.
#pragma once
#include <stdint.h>

#include "inflate/decoder_host.h"
#include "inflate/inflate.h"

// Results of the block routines and of the stream driver.
enum {
  RESULT_DONE = 0,      // block (or stream) decoded
  RESULT_BAD_DATA = 1,  // bad data, the data ran out, or the output room ran out
  RESULT_BAD_CODE = 2   // block type 3 or an over-subscribed code
};

// Results of build_decoding_tables.
enum {
  TABLES_COMPLETE = 0,       // complete code, single code of length 1, or no code at all
  TABLES_INCOMPLETE = 1,     // built; codes no symbol takes are OP_INVALID
  TABLES_OVERSUBSCRIBED = 2  // nothing allocated
};

// What a lookup_entry is: 0..13 a length or distance symbol followed by op
// extra bits; OP_LINK + k a link to a sub-table of k bits.
enum { OP_END_OF_BLOCK = 15, OP_LITERAL = 16, OP_LINK = 16, OP_INVALID = 99 };

enum {
  MAX_CODE_SYMBOLS = 288,  // symbols of the largest code (fixed literal/length)
  MAX_CODE_LENGTH = 16,
  LITERAL_SYMBOLS = 256,  // literals and the end-of-block symbol come first
  END_OF_BLOCK = 256,
  LENGTH_SYMBOL_BASE = 257,
  MAX_LITERAL_LENGTHS = 286,  // HLIT limit
  MAX_DISTANCE_LENGTHS = 30,  // HDIST limit
  CODE_LENGTH_SYMBOLS = 19,
  FIXED_LITERAL_SYMBOLS = 288,
  FIXED_DISTANCE_SYMBOLS = 30,
  FIXED_LITERAL_ROOT_BITS = 7,
  FIXED_DISTANCE_ROOT_BITS = 5,
  CODE_LENGTH_ROOT_BITS = 7,
  WINDOW_MASK = WINDOW_SIZE - 1
};

// One slot of a decoding table. A table of width k is 2^k of these, preceded
// by a hidden entry whose subtable links the next table of the same set.
struct lookup_entry {
  uint8_t op;    // see the OP_ values above
  uint8_t bits;  // code bits this entry accounts for at its level; a link: its table's width
  union {
    uint16_t value;          // literal, symbol, base length or base distance
    lookup_entry *subtable;  // a link's sub-table (its first visible entry)
  };
};

// Shared bit state of the stream being decoded. Block routines work on
// private copies and store them back where another routine takes over.
extern uint32_t bit_buffer;       // next stream bit in the least significant position
extern uint16_t bit_count;        // valid bits in bit_buffer, at most 23
extern uint16_t window_position;  // next write position in sliding_window
extern uint16_t input_byte;       // the cell next_input_byte fills
extern uint8_t bytes_past_end;    // end-of-data answers seen in this stream (0 or 1)

// While a block builds its distance code this holds its literal/length table
// set, so that a failed allocation frees it along with the set being built.
extern lookup_entry *held_table_set;

extern const uint16_t low_bit_masks[17];
extern const uint16_t length_base[31];
extern const uint16_t length_extra_bits[31];
extern const uint16_t distance_base[30];
extern const uint16_t distance_extra_bits[30];
extern const uint16_t code_length_order[19];
extern const uint32_t literal_root_bits;
extern const uint32_t distance_root_bits;

// Builds the table set for one code (see decoding_tables.cpp).
int32_t build_decoding_tables(const uint16_t *lengths, uint16_t count, uint16_t simple_count,
                              const uint16_t *bases, const uint16_t *extras, lookup_entry **root,
                              uint32_t *root_width);
// Frees every table of a set; null frees nothing. Always 0.
int32_t free_decoding_tables(lookup_entry *root);

int32_t decode_next_block(uint32_t *last_block);
int32_t copy_stored_block();
// Copies the first count bytes of the window into the output. 1 when the
// output room (output_limit) ran out, else 0.
int drain_window(uint32_t count);
int32_t decode_block_symbols(const lookup_entry *literal_table, const lookup_entry *distance_table,
                             uint32_t literal_root_width, uint32_t distance_root_width);
int32_t decode_fixed_block();
int32_t decode_dynamic_block();

// The bit input and the table walk run for every symbol: always inlined so
// that the private bit state stays in registers.
#define DECODER_INLINE inline __attribute__((always_inline))

// Bit input on a routine's private copies of the bit buffer and count.

// Makes sure at least n (at most 16) bits are buffered, taking whole bytes.
// The first end-of-data answer of a stream is served with the cell's last
// byte (a final lookup may reach one byte past the data); 0 at the second,
// when the data ran out, else 1.
DECODER_INLINE int take_input_byte(uint32_t *buffer, uint32_t *count) {
  if (next_input_byte(&input_byte) == 0) {
    if (bytes_past_end != 0) return 0;
    bytes_past_end = 1;
  }
  *buffer |= static_cast<uint32_t>(input_byte) << *count;
  *count += 8;
  return 1;
}

DECODER_INLINE int need_bits(uint32_t *buffer, uint32_t *count, uint32_t n) {
  // n is at most 16: two bytes at most.
  if (*count < n) {
    if (!take_input_byte(buffer, count)) return 0;
    if (*count < n && !take_input_byte(buffer, count)) return 0;
  }
  return 1;
}

DECODER_INLINE void drop_bits(uint32_t *buffer, uint32_t *count, uint32_t n) {
  *buffer >>= n;
  *count -= n;
}
