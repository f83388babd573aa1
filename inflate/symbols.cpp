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

template <typename word>
static DECODER_INLINE word load(const uint8_t *at) {
  word value;
  __builtin_memcpy(&value, at, sizeof value);
  return value;
}

template <typename word>
static DECODER_INLINE void store(uint8_t *at, word value) {
  __builtin_memcpy(at, &value, sizeof value);
}

// Copies count bytes upwards from `from` to `to` within the window, with the
// result of a copy one byte at a time: a source 1 to 7 bytes below the target
// repeats its last bytes. Where source and target lie 8 or more bytes apart
// (or coincide), words are moved instead: each word is read before the copy
// writes over it, and a short copy reads all its bytes before it writes.
static DECODER_INLINE void copy_window_bytes(uint8_t *to, const uint8_t *from, uint32_t count) {
  const uintptr_t gap = reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from);
  if ((gap >= 8 && 0 - gap >= 8) || gap == 0) {
    if (count >= 8) {
      uint32_t done = 0;
      do {
        store(to + done, load<uint64_t>(from + done));
        done += 8;
      } while (done + 8 <= count);
      if (done != count) store(to + count - 8, load<uint64_t>(from + count - 8));
    } else if (count >= 4) {
      const uint32_t head = load<uint32_t>(from);
      const uint32_t tail = load<uint32_t>(from + count - 4);
      store(to, head);
      store(to + count - 4, tail);
    } else if (count >= 2) {
      const uint16_t head = load<uint16_t>(from);
      const uint16_t tail = load<uint16_t>(from + count - 2);
      store(to, head);
      store(to + count - 2, tail);
    } else if (count == 1) {
      to[0] = from[0];
    }
    return;
  }
  if (gap == 1 && count >= 8) {
    // A run of the byte below the target.
    const uint64_t run = from[0] * uint64_t{0x0101010101010101};
    uint32_t done = 0;
    do {
      store(to + done, run);
      done += 8;
    } while (done + 8 <= count);
    store(to + count - 8, run);
    return;
  }
  BYTE_LOOP
  for (; count != 0; --count) *to++ = *from++;
}

// Copies a back-reference of length bytes at distance behind *position, in
// chunks that stop where either position reaches the window's end, draining
// the full window there. 1 when the drain found the output room used up. Out
// of line: one copy of it serves both bit inputs.
static __attribute__((noinline)) int copy_reference(uint8_t *window, uint32_t *position,
                                                    uint32_t length, uint32_t distance) {
  uint32_t source = (*position - distance) & WINDOW_MASK;
  do {
    source &= WINDOW_MASK;
    uint32_t chunk = WINDOW_SIZE - (source > *position ? source : *position);
    if (chunk > length) chunk = length;
    length -= chunk;
    copy_window_bytes(window + *position, window + source, chunk);
    *position += chunk;
    source += chunk;
    if (*position == WINDOW_SIZE) {
      if (drain_window(WINDOW_SIZE)) return 1;
      *position = 0;
    }
  } while (length != 0);
  return 0;
}

// ---- the wide bit input ----------------------------------------------------
//
// While plenty of input is left at input_cursor, bits are loaded a machine
// word at a time straight from it, without end-of-data checks; near its end
// the byte-at-a-time input takes over. The byte source is asked exactly as the
// byte-at-a-time input alone would ask it: a refill happens when a request
// finds too few bits in hand and at input_cursor together, however they are
// split, and the wide input never reaches the last FAST_INPUT_MARGIN bytes.

// The word is the machine's: 32 bits in the i686 stub, 64 on a 64-bit host.
// A host build defines SFX_WIDE_BITS_32 to run the 32-bit path anywhere.
#if defined(SFX_WIDE_BITS_32)
typedef uint32_t wide_bits;
#else
typedef uintptr_t wide_bits;
#endif
enum {
  WIDE_BITS = sizeof(wide_bits) * 8,
  // Input bytes one symbol and its distance take at most (48 bits), plus one
  // word loaded ahead: the wide input runs while this many are left.
  FAST_INPUT_MARGIN = 16,
  FAST_LOW_INPUT = -1  // the wide input stopped: go on a byte at a time
};

static DECODER_INLINE wide_bits load_word(const uint8_t *at) {
  wide_bits word;
  __builtin_memcpy(&word, at, sizeof word);  // little-endian: first byte lowest
  return word;
}

// Tops the buffer up to WIDE_BITS - 8 or more bits, taking whole bytes. Bits
// above the count are always zero or the stream's next bits, so or-ing the
// next word over them is harmless.
static DECODER_INLINE void refill_wide(wide_bits *buffer, uint32_t *count, const uint8_t **in) {
  *buffer |= load_word(*in) << *count;
  *in += (WIDE_BITS - 1 - *count) >> 3;
  *count |= WIDE_BITS - 8;
}

// Walks a table set down to a leaf with bits already in hand and drops the
// leaf's bits; null for OP_INVALID.
static DECODER_INLINE const lookup_entry *lookup_wide(const lookup_entry *entry, wide_bits *buffer,
                                                      uint32_t *count) {
  uint32_t op = entry->op;
  while (op > OP_LITERAL) {
    if (op == OP_INVALID) return nullptr;
    *buffer >>= entry->bits;
    *count -= entry->bits;
    entry = entry->subtable + (*buffer & ((wide_bits{1} << (op - OP_LINK)) - 1));
    op = entry->op;
  }
  *buffer >>= entry->bits;
  *count -= entry->bits;
  return entry;
}

// Decodes symbols with the wide input while FAST_INPUT_MARGIN bytes are left,
// on the block's private bit state. RESULT_DONE at the end-of-block symbol,
// RESULT_BAD_DATA for bad data, FAST_LOW_INPUT when the input ran low. On
// leaving, whole bytes it took and did not use go back to the byte source,
// so at most 23 bits stay buffered, and input_byte holds the last byte taken.
static DECODER_INLINE int32_t decode_wide(const lookup_entry *literal_table,
                                          const lookup_entry *distance_table, uint32_t literal_mask,
                                          uint32_t distance_mask, uint32_t *buffer32,
                                          uint32_t *count32, uint32_t *position32) {
  const uint8_t *const start = input_cursor;
  const uint8_t *in = start;
  const uint8_t *const stop = start + input_available - FAST_INPUT_MARGIN;
  uint8_t *const window = sliding_window;
  wide_bits buffer = *buffer32;
  uint32_t count = *count32;
  uint32_t position = *position32;
  int32_t result = FAST_LOW_INPUT;

  while (in <= stop) {
    refill_wide(&buffer, &count, &in);
    const lookup_entry *symbol =
        lookup_wide(literal_table + (buffer & literal_mask), &buffer, &count);
    if (symbol == nullptr) {
      result = RESULT_BAD_DATA;
      break;
    }
    const uint32_t op = symbol->op;
    if (op == OP_LITERAL) {
      window[position++] = static_cast<uint8_t>(symbol->value);
      if (position == WINDOW_SIZE) {
        if (drain_window(WINDOW_SIZE)) {
          result = RESULT_BAD_DATA;
          break;
        }
        position = 0;
      }
      continue;
    }
    if (op == OP_END_OF_BLOCK) {
      result = RESULT_DONE;
      break;
    }
    const uint32_t length = symbol->value + (static_cast<uint32_t>(buffer) & low_bit_masks[op]);
    buffer >>= op;
    count -= op;
    if (distance_table == nullptr) {
      result = RESULT_BAD_DATA;
      break;
    }
    if (WIDE_BITS < 64) refill_wide(&buffer, &count, &in);
    const lookup_entry *far =
        lookup_wide(distance_table + (buffer & distance_mask), &buffer, &count);
    if (far == nullptr) {
      result = RESULT_BAD_DATA;
      break;
    }
    const uint32_t extra = far->op;
    if (WIDE_BITS < 64 && count < extra) refill_wide(&buffer, &count, &in);
    const uint32_t distance = far->value + (static_cast<uint32_t>(buffer) & low_bit_masks[extra]);
    buffer >>= extra;
    count -= extra;
    if (copy_reference(window, &position, length, distance)) {
      result = RESULT_BAD_DATA;
      break;
    }
  }

  uint32_t unused = count >> 3;
  const uint32_t taken = static_cast<uint32_t>(in - start);
  if (unused > taken) unused = taken;
  in -= unused;
  count -= unused * 8;
  if (in != start) input_byte = in[-1];
  input_available -= static_cast<int32_t>(in - start);
  input_cursor = in;
  *buffer32 = static_cast<uint32_t>(buffer) & ((uint32_t{1} << count) - 1);
  *count32 = count;
  *position32 = position;
  return result;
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
    if (input_available > FAST_INPUT_MARGIN && literal_table != nullptr) {
      const int32_t result = decode_wide(literal_table, distance_table, literal_mask, distance_mask,
                                         &buffer, &count, &position);
      if (result == RESULT_BAD_DATA) return RESULT_BAD_DATA;
      if (result == RESULT_DONE) {
        bit_buffer = buffer;
        bit_count = static_cast<uint16_t>(count);
        window_position = static_cast<uint16_t>(position);
        return RESULT_DONE;
      }
    }

    // Near the end of the input: one symbol with the byte-at-a-time input.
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
    const uint32_t length = symbol->value + (buffer & low_bit_masks[op]);
    drop_bits(&buffer, &count, op);

    const lookup_entry *far =
        decode_symbol(distance_table, distance_root_width, distance_mask, &buffer, &count);
    if (far == nullptr) return RESULT_BAD_DATA;
    const uint32_t extra = far->op;
    if (!need_bits(&buffer, &count, extra)) return RESULT_BAD_DATA;
    const uint32_t distance = far->value + (buffer & low_bit_masks[extra]);
    drop_bits(&buffer, &count, extra);

    if (copy_reference(window, &position, length, distance)) return RESULT_BAD_DATA;
  }
}
