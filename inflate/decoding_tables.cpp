// Huffman decoding tables: each code of a block becomes a set of chained
// lookup tables indexed by the next input bits (the code bit-reversed), and
// the decoder's constant tables.
#include "inflate/decoder_state.h"

const uint16_t low_bit_masks[17] = {0,   1,    3,    7,    15,   31,    63,    127,  255,
                                    511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};

// Lengths 257..285, then 286 and 287, which only the fixed code has: 99 extra
// bits turn their entries into OP_INVALID.
const uint16_t length_base[31] = {3,  4,   5,   6,   7,   8,   9,   10, 11, 13, 15,
                                  17, 19,  23,  27,  31,  35,  43,  51, 59, 67, 83,
                                  99, 115, 131, 163, 195, 227, 258, 0,  0};
const uint16_t length_extra_bits[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,  2, 2,
                                        3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};

const uint16_t distance_base[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint16_t distance_extra_bits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

const uint16_t code_length_order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                        11, 4,  12, 3, 13, 2, 14, 1, 15};

const uint32_t literal_root_bits = 9;
const uint32_t distance_root_bits = 6;

lookup_entry *held_table_set;

int32_t free_decoding_tables(lookup_entry *root) {
  lookup_entry *table = root;
  while (table != nullptr) {
    lookup_entry *hidden = table - 1;
    lookup_entry *next = hidden->subtable;
    free_block(hidden);
    table = next;
  }
  return 0;
}

// A table could not be allocated: free what this set (and the caller's other
// set of the block) already holds, then leave through the recovery point.
[[noreturn]] static void tables_out_of_memory(lookup_entry **root, bool root_built) {
  if (root_built) free_decoding_tables(*root);
  free_decoding_tables(held_table_set);
  held_table_set = nullptr;
  fatal_error(not_enough_memory_text);
}

int32_t build_decoding_tables(const uint16_t *lengths, uint16_t count, uint16_t simple_count,
                              const uint16_t *bases, const uint16_t *extras, lookup_entry **root,
                              uint32_t *root_width) {
  // Count the symbols of each length.
  uint32_t length_count[MAX_CODE_LENGTH + 1] = {};
  for (uint32_t symbol = 0; symbol < count; ++symbol) ++length_count[lengths[symbol]];

  if (length_count[0] == count) {  // no code at all: no table
    *root = nullptr;
    *root_width = 0;
    return TABLES_COMPLETE;
  }

  uint32_t shortest = 1;
  while (length_count[shortest] == 0) ++shortest;
  uint32_t longest = MAX_CODE_LENGTH;
  while (length_count[longest] == 0) --longest;

  uint32_t width_of_root = *root_width;
  if (width_of_root < shortest) width_of_root = shortest;
  if (width_of_root > longest) width_of_root = longest;
  *root_width = width_of_root;
  const uint32_t r = width_of_root;

  // Kraft check. What is left are the longest-length codes no symbol takes;
  // they are generated last, as OP_INVALID entries.
  int32_t free_codes = 1 << shortest;
  for (uint32_t length = shortest; length < longest; ++length) {
    free_codes -= static_cast<int32_t>(length_count[length]);
    if (free_codes < 0) return TABLES_OVERSUBSCRIBED;
    free_codes *= 2;
  }
  free_codes -= static_cast<int32_t>(length_count[longest]);
  if (free_codes < 0) return TABLES_OVERSUBSCRIBED;
  length_count[longest] += static_cast<uint32_t>(free_codes);

  // Sort the used symbols by length, and by number within a length.
  uint16_t offsets[MAX_CODE_LENGTH + 1];
  offsets[1] = 0;
  for (uint32_t length = 1; length < longest; ++length) {
    offsets[length + 1] = static_cast<uint16_t>(offsets[length] + length_count[length]);
  }
  uint16_t sorted[MAX_CODE_SYMBOLS];
  for (uint32_t symbol = 0; symbol < count; ++symbol) {
    const uint16_t length = lengths[symbol];
    if (length != 0) sorted[offsets[length]++] = static_cast<uint16_t>(symbol);
  }
  const uint32_t used = count - length_count[0];

  // Generate the codes in canonical order and fill the tables.
  lookup_entry *level_table[MAX_CODE_LENGTH + 1];
  uint32_t level_width[MAX_CODE_LENGTH + 1];
  uint32_t level_prefix[MAX_CODE_LENGTH + 1];
  lookup_entry **chain_end = root;  // where the next table's pointer goes
  lookup_entry entry = {};
  uint32_t code = 0;  // the current code, bit-reversed
  int32_t level = -1;
  int32_t w = -static_cast<int32_t>(r);  // bits consumed above the current level
  uint32_t next = 0;

  for (uint32_t length = shortest; length <= longest; ++length) {
    for (uint32_t remaining = length_count[length]; remaining != 0; --remaining) {
      while (static_cast<int32_t>(length) > w + static_cast<int32_t>(r)) {
        // Start a new level, as narrow as the codes that follow allow.
        ++level;
        w += static_cast<int32_t>(r);
        const uint32_t consumed = static_cast<uint32_t>(w);
        uint32_t limit = longest - consumed;
        if (limit > r) limit = r;
        uint32_t width = length - consumed;
        if (width > limit) width = limit;
        if (width < limit && (1u << width) > remaining) {
          uint32_t spare = (1u << width) - remaining;
          uint32_t next_length = length;
          for (;;) {
            ++width;
            if (width >= limit) break;
            spare *= 2;
            ++next_length;
            if (spare <= length_count[next_length]) break;
            spare -= length_count[next_length];
          }
        }

        lookup_entry *block = static_cast<lookup_entry *>(allocate_zeroed_block(
            ((1u << width) + 1) * static_cast<uint32_t>(sizeof(lookup_entry))));
        if (block == nullptr) tables_out_of_memory(root, level > 0);
        lookup_entry *table = block + 1;
        *chain_end = table;
        block->subtable = nullptr;
        chain_end = &block->subtable;
        level_table[level] = table;
        level_width[level] = width;

        if (level > 0) {
          level_prefix[level] = code;
          entry.op = static_cast<uint8_t>(OP_LINK + width);
          entry.bits = static_cast<uint8_t>(r);
          entry.subtable = table;
          level_table[level - 1][code >> (consumed - r)] = entry;
        } else {
          level_prefix[level] = 0;
        }
      }

      const uint32_t consumed = static_cast<uint32_t>(w);
      entry.bits = static_cast<uint8_t>(length - consumed);
      if (next >= used) {
        entry.op = OP_INVALID;
      } else {
        const uint32_t symbol = sorted[next++];
        if (symbol < simple_count) {
          entry.op = symbol < LITERAL_SYMBOLS ? OP_LITERAL : OP_END_OF_BLOCK;
          entry.value = static_cast<uint16_t>(symbol);
        } else {
          entry.op = static_cast<uint8_t>(extras[symbol - simple_count]);
          entry.value = bases[symbol - simple_count];
        }
      }

      lookup_entry *table = level_table[level];
      const uint32_t size = 1u << level_width[level];
      const uint32_t step = 1u << (length - consumed);
      for (uint32_t index = code >> consumed; index < size; index += step) table[index] = entry;

      // Add one to the code read from its first bit: a bit-reversed increment.
      uint32_t bit = 1u << (length - 1);
      while ((code & bit) != 0) {
        code ^= bit;
        bit >>= 1;
      }
      code |= bit;

      // Back up to the level whose prefix the new code still has.
      while ((code & ((1u << static_cast<uint32_t>(w)) - 1)) != level_prefix[level]) {
        --level;
        w -= static_cast<int32_t>(r);
      }
    }
  }

  return (free_codes > 0 && longest != 1) ? TABLES_INCOMPLETE : TABLES_COMPLETE;
}
