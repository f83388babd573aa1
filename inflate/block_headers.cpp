// Fixed and dynamic Huffman blocks: set up the block's code lengths, build
// its decoding tables, decode its body and free the tables again.
#include "inflate/decoder_state.h"

int32_t decode_fixed_block() {
  uint16_t lengths[FIXED_LITERAL_SYMBOLS];
  uint32_t symbol = 0;
  // The fixed literal/length lengths: symbols 0..143 take 8 bits, 144..255 take 9, 256..279 take 7
  // and 280..287 take 8.
  for (; symbol < 144; ++symbol) lengths[symbol] = 8;
  for (; symbol < 256; ++symbol) lengths[symbol] = 9;
  for (; symbol < 280; ++symbol) lengths[symbol] = 7;
  for (; symbol < 288; ++symbol) lengths[symbol] = 8;

  lookup_entry *literal_table = nullptr;
  uint32_t literal_width = FIXED_LITERAL_ROOT_BITS;
  // This code is complete (144/256 + 112/512 + 24/128 + 8/256 = 1), so the result is not checked.
  // The build keeps literal_width at 7, which lies between the shortest and longest lengths.
  build_decoding_tables(lengths, FIXED_LITERAL_SYMBOLS, LENGTH_SYMBOL_BASE, length_base,
                        length_extra_bits, &literal_table, &literal_width);

  // The code uses 30 of the 32 five-bit patterns: the build reports it
  // incomplete, and distance codes 30 and 31 come out OP_INVALID.
  for (symbol = 0; symbol < FIXED_DISTANCE_SYMBOLS; ++symbol) lengths[symbol] = 5;
  lookup_entry *distance_table = nullptr;
  uint32_t distance_width = FIXED_DISTANCE_ROOT_BITS;
  // If the distance build cannot allocate a table, held_table_set lets it free the literal set as
  // well. It is cleared at once, so no later failure frees that set a second time.
  held_table_set = literal_table;
  build_decoding_tables(lengths, FIXED_DISTANCE_SYMBOLS, 0, distance_base, distance_extra_bits,
                        &distance_table, &distance_width);
  held_table_set = nullptr;

  const int32_t result =
      decode_block_symbols(literal_table, distance_table, literal_width, distance_width);
  free_decoding_tables(literal_table);
  free_decoding_tables(distance_table);
  // Both sets are freed first, and every other result of the symbol decoding becomes
  // RESULT_BAD_DATA.
  return result == RESULT_DONE ? RESULT_DONE : RESULT_BAD_DATA;
}

// Reads an n-bit header field into *field; 0 when the data ran out.
static inline int read_field(uint32_t *buffer, uint32_t *count, uint32_t n, uint32_t *field) {
  if (!need_bits(buffer, count, n)) return 0;
  *field = *buffer & low_bit_masks[n];
  drop_bits(buffer, count, n);
  return 1;
}

int32_t decode_dynamic_block() {
  // These are private copies of the bit state. They go back to bit_buffer and bit_count only once
  // all code lengths are read.
  uint32_t buffer = bit_buffer;
  uint32_t count = bit_count;
  // First the code-length code's 19 lengths, then the literal/length lengths
  // followed directly by the distance lengths.
  uint16_t lengths[MAX_LITERAL_LENGTHS + MAX_DISTANCE_LENGTHS];

  uint32_t literal_count, distance_count, code_length_count;
  if (!read_field(&buffer, &count, 5, &literal_count)) return RESULT_BAD_DATA;
  if (!read_field(&buffer, &count, 5, &distance_count)) return RESULT_BAD_DATA;
  if (!read_field(&buffer, &count, 4, &code_length_count)) return RESULT_BAD_DATA;
  // For fields of 29, 31 and 15, the counts are 286 literal/length lengths, 32 distance lengths
  // (rejected below) and 19 code-length lengths.
  literal_count += 257;
  distance_count += 1;
  code_length_count += 4;
  if (literal_count > MAX_LITERAL_LENGTHS || distance_count > MAX_DISTANCE_LENGTHS) {
    return RESULT_BAD_DATA;
  }

  uint32_t j = 0;
  for (; j < code_length_count; ++j) {
    uint32_t field;
    if (!read_field(&buffer, &count, 3, &field)) return RESULT_BAD_DATA;
    // Each 3-bit length goes to the symbol that code_length_order names; the symbols not given are
    // set to 0 below.
    lengths[code_length_order[j]] = static_cast<uint16_t>(field);
  }
  for (; j < CODE_LENGTH_SYMBOLS; ++j) lengths[code_length_order[j]] = 0;

  lookup_entry *code_length_table = nullptr;
  uint32_t code_length_width = CODE_LENGTH_ROOT_BITS;
  // All 19 symbols are below simple_count, so each entry holds the symbol itself and no bases or
  // extras are read.
  const int32_t built =
      build_decoding_tables(lengths, CODE_LENGTH_SYMBOLS, CODE_LENGTH_SYMBOLS, nullptr, nullptr,
                            &code_length_table, &code_length_width);
  // An over-subscribed build allocated nothing, so there is nothing to free. A complete build with
  // no table means all 19 lengths were 0.
  if (built == TABLES_OVERSUBSCRIBED) return RESULT_BAD_CODE;
  if (built == TABLES_INCOMPLETE || code_length_table == nullptr) {
    free_decoding_tables(code_length_table);
    return RESULT_BAD_DATA;
  }

  // The code lengths of both codes, as one run-length coded sequence. The
  // code-length table has no links, so every lookup ends in the root.
  const uint32_t total = literal_count + distance_count;
  // The build clamps the width to the longest length, which is at most 7, so every code fits the
  // root.
  const uint32_t mask = low_bit_masks[code_length_width];
  uint32_t stored = 0;
  uint16_t previous = 0;
  while (stored < total) {
    // Root-width bits are asked for even when the next code is shorter. Near the end of the data,
    // the first past-end answer pads with the last byte.
    if (!need_bits(&buffer, &count, code_length_width)) {
      free_decoding_tables(code_length_table);
      return RESULT_BAD_DATA;
    }
    const lookup_entry *entry = code_length_table + (buffer & mask);
    drop_bits(&buffer, &count, entry->bits);
    const uint32_t symbol = entry->value;
    if (symbol < 16) {
      previous = static_cast<uint16_t>(symbol);
      lengths[stored++] = previous;
      continue;
    }
    // Symbol 16 repeats the previous length 3 to 6 times, 17 and 18 store
    // 3 to 10 and 11 to 138 zeros.
    const uint32_t field_bits = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
    uint32_t repeat = 0;
    const int ok = read_field(&buffer, &count, field_bits, &repeat);
    // Symbol 18 with a field of 127 stores 138 zeros; symbol 16 with a field of 3 stores the
    // previous length 6 times.
    repeat += symbol == 18 ? 11 : 3;
    // A 16 that comes before any length repeats the starting 0.
    const uint16_t repeated = symbol == 16 ? previous : 0;
    // A run may cross from the literal/length lengths into the distance lengths, but not past
    // their total.
    if (!ok || stored + repeat > total) {
      free_decoding_tables(code_length_table);
      return RESULT_BAD_DATA;
    }
    // After a 17 or an 18, a following 16 repeats zeros.
    previous = repeated;
    while (repeat-- != 0) lengths[stored++] = repeated;
  }
  free_decoding_tables(code_length_table);
  // The bit state is stored back before the tables are built, so the symbol decoding starts at the
  // first bit after the header.
  bit_buffer = buffer;
  bit_count = static_cast<uint16_t>(count);

  lookup_entry *literal_table = nullptr;
  // The root widths start at 9 and 6 bits; the build clamps each between its code's shortest and
  // longest length.
  uint32_t literal_width = literal_root_bits;
  const int32_t literal_built =
      build_decoding_tables(lengths, static_cast<uint16_t>(literal_count), LENGTH_SYMBOL_BASE,
                            length_base, length_extra_bits, &literal_table, &literal_width);
  if (literal_built == TABLES_OVERSUBSCRIBED) return RESULT_BAD_CODE;
  if (literal_built == TABLES_INCOMPLETE) {
    free_decoding_tables(literal_table);
    return RESULT_BAD_DATA;
  }

  lookup_entry *distance_table = nullptr;
  uint32_t distance_width = distance_root_bits;
  held_table_set = literal_table;
  const int32_t distance_built =
      build_decoding_tables(lengths + literal_count, static_cast<uint16_t>(distance_count), 0,
                            distance_base, distance_extra_bits, &distance_table, &distance_width);
  held_table_set = nullptr;
  // An over-subscribed distance code allocated nothing, so only the literal set is freed.
  if (distance_built == TABLES_OVERSUBSCRIBED) {
    free_decoding_tables(literal_table);
    return RESULT_BAD_CODE;
  }
  if (distance_built == TABLES_INCOMPLETE) {
    free_decoding_tables(literal_table);
    free_decoding_tables(distance_table);
    return RESULT_BAD_DATA;
  }

  const int32_t result =
      decode_block_symbols(literal_table, distance_table, literal_width, distance_width);
  free_decoding_tables(literal_table);
  free_decoding_tables(distance_table);
  return result == RESULT_DONE ? RESULT_DONE : RESULT_BAD_DATA;
}
