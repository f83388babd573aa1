// The body of a Huffman-coded block: literals and back-references into the
// sliding window, up to the end-of-block symbol.
#include "inflate/decoder_state.h"

#if defined(__clang__)
#define BYTE_LOOP _Pragma("clang loop vectorize(disable) interleave(disable) unroll(disable)")
#else
#define BYTE_LOOP
#endif

// Walks a table set from its root with the buffered bits down to a leaf and
// drops the leaf's bits. Null when the table is absent, the code is
// OP_INVALID, or the data ran out.
static DECODER_INLINE const lookup_entry *decode_symbol(const lookup_entry *table,
                                                        uint32_t root_width, uint32_t root_mask,
                                                        uint32_t *buffer, uint32_t *count) {
  if (!need_bits(buffer, count, root_width)) return nullptr;
  if (table == nullptr) return nullptr;
  const lookup_entry *entry = table + (*buffer & root_mask);
  while (entry->op > OP_LITERAL) {
    if (entry->op == OP_INVALID) return nullptr;
    drop_bits(buffer, count, entry->bits);
    const uint32_t width = entry->op - OP_LINK;
    if (!need_bits(buffer, count, width)) return nullptr;
    entry = entry->subtable + (*buffer & low_bit_masks[width]);
  }
  drop_bits(buffer, count, entry->bits);
  return entry;
}

int32_t decode_block_symbols(const lookup_entry *literal_table, const lookup_entry *distance_table,
                             uint32_t literal_root_width, uint32_t distance_root_width) {
  uint32_t buffer = bit_buffer;
  uint32_t count = bit_count;
  uint32_t position = window_position;
  uint8_t *const window = sliding_window;
  const uint32_t literal_mask = low_bit_masks[literal_root_width];
  const uint32_t distance_mask = low_bit_masks[distance_root_width];

  for (;;) {
    const lookup_entry *symbol =
        decode_symbol(literal_table, literal_root_width, literal_mask, &buffer, &count);
    if (symbol == nullptr) return RESULT_BAD_DATA;
    const uint32_t op = symbol->op;

    if (op == OP_LITERAL) {
      window[position++] = static_cast<uint8_t>(symbol->value);
      if (position == WINDOW_SIZE) {
        if (drain_window(WINDOW_SIZE)) return RESULT_BAD_DATA;
        position = 0;
      }
      continue;
    }

    if (op == OP_END_OF_BLOCK) {
      bit_buffer = buffer;
      bit_count = static_cast<uint16_t>(count);
      window_position = static_cast<uint16_t>(position);
      return RESULT_DONE;
    }

    // A length symbol with op extra bits, then its distance.
    if (!need_bits(&buffer, &count, op)) return RESULT_BAD_DATA;
    uint32_t length = symbol->value + (buffer & low_bit_masks[op]);
    drop_bits(&buffer, &count, op);

    const lookup_entry *far =
        decode_symbol(distance_table, distance_root_width, distance_mask, &buffer, &count);
    if (far == nullptr) return RESULT_BAD_DATA;
    const uint32_t extra = far->op;
    if (!need_bits(&buffer, &count, extra)) return RESULT_BAD_DATA;
    const uint32_t distance = far->value + (buffer & low_bit_masks[extra]);
    drop_bits(&buffer, &count, extra);

    // Copy byte by byte upwards, so a distance below the length repeats the
    // last bytes; chunks stop where either position reaches the window's end.
    uint32_t source = (position - distance) & WINDOW_MASK;
    do {
      source &= WINDOW_MASK;
      uint32_t chunk = WINDOW_SIZE - (source > position ? source : position);
      if (chunk > length) chunk = length;
      length -= chunk;
      uint8_t *to = window + position;
      const uint8_t *from = window + source;
      position += chunk;
      source += chunk;
      // Chunks are mostly a few bytes long: a plain loop, no vector set-up.
      BYTE_LOOP
      for (uint32_t i = 0; i < chunk; ++i) to[i] = from[i];
      if (position == WINDOW_SIZE) {
        if (drain_window(WINDOW_SIZE)) return RESULT_BAD_DATA;
        position = 0;
      }
    } while (length != 0);
  }
}
