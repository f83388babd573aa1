// A small Deflate writer for hand-made test streams: an LSB-first bit
// writer, canonical Huffman codes (RFC 1951 3.2.2), fixed and dynamic block
// headers, and symbols with their extra bits. Also zlib and data helpers.
#pragma once
#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

struct bit_writer {
  std::vector<uint8_t> bytes;
  uint32_t pending = 0;  // bits not yet in bytes
  int pending_count = 0;
};

// Appends the low n bits of value, least significant first.
inline void put_bits(bit_writer *w, uint32_t value, int n) {
  for (int i = 0; i < n; ++i) {
    w->pending |= ((value >> i) & 1u) << w->pending_count;
    if (++w->pending_count == 8) {
      w->bytes.push_back(static_cast<uint8_t>(w->pending));
      w->pending = 0;
      w->pending_count = 0;
    }
  }
}

// Appends a Huffman code of n bits, most significant bit first.
inline void put_code(bit_writer *w, uint32_t code, int n) {
  for (int i = n - 1; i >= 0; --i) put_bits(w, (code >> i) & 1u, 1);
}

// Pads to a byte boundary with zero bits.
inline void align_bits(bit_writer *w) {
  if (w->pending_count != 0) put_bits(w, 0, 8 - w->pending_count);
}

inline std::vector<uint8_t> finish_bits(bit_writer *w) {
  align_bits(w);
  return w->bytes;
}

// The canonical codes of RFC 1951 3.2.2 for the given lengths (0 = unused).
inline std::vector<uint32_t> canonical_codes(const std::vector<int> &lengths) {
  int bl_count[17] = {};
  for (int len : lengths) bl_count[len]++;
  bl_count[0] = 0;
  uint32_t next_code[17] = {};
  uint32_t code = 0;
  for (int bits = 1; bits <= 16; ++bits) {
    code = (code + static_cast<uint32_t>(bl_count[bits - 1])) << 1;
    next_code[bits] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t n = 0; n < lengths.size(); ++n) {
    if (lengths[n] != 0) codes[n] = next_code[lengths[n]]++;
  }
  return codes;
}

// A complete code of n >= 2 symbols with lengths k-1 and k.
inline std::vector<int> complete_lengths(int n) {
  int k = 1;
  while ((1 << k) < n) ++k;
  std::vector<int> lengths(static_cast<size_t>(n), k);
  int shorter = (1 << k) - n;
  for (int i = 0; i < shorter; ++i) lengths[static_cast<size_t>(i)] = k - 1;
  return lengths;
}

inline std::vector<int> fixed_literal_lengths() {
  std::vector<int> l(288);
  for (int i = 0; i < 288; ++i)
    l[static_cast<size_t>(i)] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  return l;
}

// The codes of one block: literal/length and distance.
struct block_codes {
  std::vector<int> literal_lengths, distance_lengths;
  std::vector<uint32_t> literal_codes, distance_codes;
};

inline block_codes make_codes(const std::vector<int> &literal, const std::vector<int> &distance) {
  block_codes c;
  c.literal_lengths = literal;
  c.distance_lengths = distance;
  c.literal_codes = canonical_codes(literal);
  c.distance_codes = canonical_codes(distance);
  return c;
}

inline block_codes fixed_codes() {
  return make_codes(fixed_literal_lengths(), std::vector<int>(32, 5));
}

inline void put_symbol(bit_writer *w, const block_codes &c, int symbol) {
  put_code(w, c.literal_codes[static_cast<size_t>(symbol)],
           c.literal_lengths[static_cast<size_t>(symbol)]);
}

inline void put_distance_symbol(bit_writer *w, const block_codes &c, int symbol) {
  put_code(w, c.distance_codes[static_cast<size_t>(symbol)],
           c.distance_lengths[static_cast<size_t>(symbol)]);
}

// Length 3..258 and distance 1..32768 with their symbols and extra bits.
inline void put_match(bit_writer *w, const block_codes &c, int length, int distance) {
  static const int lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int lextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int dbase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const int dextra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  int ls = 28;
  while (lbase[ls] > length) --ls;
  put_symbol(w, c, 257 + ls);
  put_bits(w, static_cast<uint32_t>(length - lbase[ls]), lextra[ls]);
  int ds = 29;
  while (dbase[ds] > distance) --ds;
  put_distance_symbol(w, c, ds);
  put_bits(w, static_cast<uint32_t>(distance - dbase[ds]), dextra[ds]);
}

inline void put_block_header(bit_writer *w, int final_block, int type) {
  put_bits(w, static_cast<uint32_t>(final_block), 1);
  put_bits(w, static_cast<uint32_t>(type), 2);
}

// One code-length symbol with its extra bits, as in a dynamic header.
struct length_op {
  int symbol;
  uint32_t extra;
};

static const int kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                         11, 4,  12, 3, 13, 2, 14, 1, 15};

// A dynamic header written field by field: the three counts, hclen_count
// 3-bit lengths of the code-length code (in transmission order, taken from
// cl_lengths by symbol), then ops coded with that code.
inline void put_dynamic_header_raw(bit_writer *w, int hlit_field, int hdist_field, int hclen_field,
                                   const std::vector<int> &cl_lengths,
                                   const std::vector<length_op> &ops) {
  put_bits(w, static_cast<uint32_t>(hlit_field), 5);
  put_bits(w, static_cast<uint32_t>(hdist_field), 5);
  put_bits(w, static_cast<uint32_t>(hclen_field), 4);
  for (int j = 0; j < hclen_field + 4; ++j) {
    put_bits(w, static_cast<uint32_t>(cl_lengths[static_cast<size_t>(kCodeLengthOrder[j])]), 3);
  }
  std::vector<uint32_t> cl_codes = canonical_codes(cl_lengths);
  static const int extra_bits[3] = {2, 3, 7};
  for (const length_op &op : ops) {
    put_code(w, cl_codes[static_cast<size_t>(op.symbol)],
             cl_lengths[static_cast<size_t>(op.symbol)]);
    if (op.symbol >= 16) put_bits(w, op.extra, extra_bits[op.symbol - 16]);
  }
}

// The code-length code that gives every length symbol 0..15 four bits.
inline std::vector<int> plain_cl_lengths() {
  std::vector<int> cl(19, 0);
  for (int i = 0; i < 16; ++i) cl[static_cast<size_t>(i)] = 4;
  return cl;
}

// A dynamic block header for the codes, each length sent as itself.
inline void put_dynamic_header(bit_writer *w, const block_codes &c) {
  std::vector<length_op> ops;
  for (int l : c.literal_lengths) ops.push_back({l, 0});
  for (int l : c.distance_lengths) ops.push_back({l, 0});
  put_dynamic_header_raw(w, static_cast<int>(c.literal_lengths.size()) - 257,
                         static_cast<int>(c.distance_lengths.size()) - 1, 15, plain_cl_lengths(),
                         ops);
}

// Raw Deflate from zlib (window bits -15).
inline std::vector<uint8_t> zlib_deflate(const std::vector<uint8_t> &data, int level,
                                         int strategy = Z_DEFAULT_STRATEGY) {
  z_stream s = {};
  deflateInit2(&s, level, Z_DEFLATED, -15, 9, strategy);
  std::vector<uint8_t> out(deflateBound(&s, static_cast<uLong>(data.size())) + 16);
  s.next_in = const_cast<Bytef *>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// zlib's raw inflate of data; false unless the stream ends properly.
inline bool zlib_inflate(const std::vector<uint8_t> &data, std::vector<uint8_t> *out) {
  z_stream s = {};
  inflateInit2(&s, -15);
  out->clear();
  s.next_in = const_cast<Bytef *>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  uint8_t chunk[16384];
  while (rc == Z_OK) {
    s.next_out = chunk;
    s.avail_out = sizeof chunk;
    rc = inflate(&s, Z_NO_FLUSH);
    out->insert(out->end(), chunk, chunk + (sizeof chunk - s.avail_out));
    if (rc == Z_BUF_ERROR && s.avail_in == 0) break;
  }
  inflateEnd(&s);
  return rc == Z_STREAM_END;
}

// Deterministic test data.
inline uint32_t next_random(uint32_t *state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

// Text-like: words from a small vocabulary, skewed toward the first ones.
inline std::vector<uint8_t> text_data(size_t size, uint32_t seed) {
  static const char *words[] = {"the",     "of",     "and",      "to",      "in",     "a",
                                "is",      "that",   "for",      "it",      "as",     "was",
                                "with",    "be",     "by",       "on",      "not",    "he",
                                "window",  "stream", "decoder",  "archive", "folder", "entry",
                                "Huffman", "length", "distance", "literal", "block",  "table"};
  std::vector<uint8_t> out;
  uint32_t s = seed;
  while (out.size() < size) {
    uint32_t r = next_random(&s);
    size_t index = (r % 30) * ((r >> 5) % 30) / 30;
    const char *word = words[index];
    out.insert(out.end(), word, word + strlen(word));
    uint32_t p = next_random(&s) % 16;
    out.push_back(p == 0 ? '\n' : p == 1 ? ',' : p == 2 ? '.' : ' ');
  }
  out.resize(size);
  return out;
}

// Binary-like: records of counters and small numbers, some noise, some runs.
inline std::vector<uint8_t> binary_data(size_t size, uint32_t seed) {
  std::vector<uint8_t> out;
  uint32_t s = seed;
  uint32_t counter = 0;
  while (out.size() < size) {
    uint32_t kind = next_random(&s) % 8;
    if (kind < 4) {  // a little-endian record
      uint32_t fields[4] = {counter++, next_random(&s) % 300,
                            0x00400000u + (next_random(&s) % 64) * 16, next_random(&s)};
      for (uint32_t f : fields)
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(f >> (8 * b)));
    } else if (kind < 6) {  // noise
      for (int i = next_random(&s) % 40; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(next_random(&s)));
    } else if (kind == 6) {  // a run
      uint8_t v = static_cast<uint8_t>(next_random(&s));
      out.insert(out.end(), 1 + next_random(&s) % 600, v);
    } else {  // small deltas
      uint8_t v = static_cast<uint8_t>(next_random(&s));
      for (int i = next_random(&s) % 64; i >= 0; --i) {
        v = static_cast<uint8_t>(v + next_random(&s) % 5 - 2);
        out.push_back(v);
      }
    }
  }
  out.resize(size);
  return out;
}

// A dynamic header for literal_count + distance_count lengths sent as ops:
// the code-length code is a complete code over the symbols the ops use, and
// HCLEN the fewest lengths that cover them.
inline void put_dynamic_header_ops(bit_writer *w, int literal_count, int distance_count,
                                   const std::vector<length_op> &ops) {
  std::vector<int> used;
  for (const length_op &op : ops) {
    if (std::find(used.begin(), used.end(), op.symbol) == used.end()) used.push_back(op.symbol);
  }
  std::vector<int> cl(19, 0);
  std::vector<int> lengths =
      used.size() == 1 ? std::vector<int>{1} : complete_lengths(static_cast<int>(used.size()));
  for (size_t i = 0; i < used.size(); ++i) cl[static_cast<size_t>(used[i])] = lengths[i];
  int hclen = 4;
  for (int j = 0; j < 19; ++j) {
    if (cl[static_cast<size_t>(kCodeLengthOrder[j])] != 0) hclen = std::max(hclen, j + 1);
  }
  put_dynamic_header_raw(w, literal_count - 257, distance_count - 1, hclen - 4, cl, ops);
}

// Each length as its own code-length symbol.
inline std::vector<length_op> plain_ops(const std::vector<int> &lengths) {
  std::vector<length_op> ops;
  for (int l : lengths) ops.push_back({l, 0});
  return ops;
}
