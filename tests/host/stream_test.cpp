// The stream driver, stored blocks, the window drain and the window's
// behaviour across its end, with hand-made streams.
#include <gtest/gtest.h>

#include <vector>

#include "core/output_buffer.h"
#include "inflate/decoder_state.h"
#include "tests/host/deflate_writer.h"
#include "tests/host/leak_checked_test.h"
#include "tests/support/host_core.h"

namespace {

class Stream : public LeakCheckedTest {
 protected:
  int decode(const std::vector<uint8_t> &stream, uint32_t read_size = 2048) {
    return host_inflate(stream.data(), stream.size(), &out_, read_size);
  }
  std::vector<uint8_t> out_;
};

std::vector<uint8_t> pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> v(size);
  uint32_t s = seed;
  for (auto &b : v) b = static_cast<uint8_t>(next_random(&s));
  return v;
}

// A stored block of data (at most 65535 bytes) after the header bits.
void put_stored(bit_writer *w, int final_block, const std::vector<uint8_t> &data) {
  put_block_header(w, final_block, 0);
  align_bits(w);
  put_bits(w, static_cast<uint32_t>(data.size()), 16);
  put_bits(w, static_cast<uint32_t>(~data.size()) & 0xFFFF, 16);
  for (uint8_t b : data) put_bits(w, b, 8);
}

std::vector<uint8_t> stored_stream(const std::vector<uint8_t> &data) {
  bit_writer w;
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(65535, data.size() - at);
    put_stored(&w, at + n == data.size(),
               std::vector<uint8_t>(data.begin() + at, data.begin() + at + n));
    at += n;
  } while (at < data.size());
  return finish_bits(&w);
}

TEST_F(Stream, DrainCutsPiecesThatFillTheOutputBuffer) {
  for (uint32_t i = 0; i < WINDOW_SIZE; ++i)
    sliding_window[i] = static_cast<uint8_t>(i * 7 + i / 256);
  host_reset_output();
  for (uint32_t i = 0; i < 100; ++i) output_buffer[i] = 0xEE;
  output_cursor = output_buffer + 100;
  output_count = 100;
  EXPECT_EQ(drain_window(WINDOW_SIZE), 0);
  EXPECT_EQ(host_flush_count, 16u);
  EXPECT_EQ(output_count, 100u);
  ASSERT_EQ(host_output.size(), 16u * 2048);
  EXPECT_EQ(std::vector<uint8_t>(host_output.begin(), host_output.begin() + 100),
            std::vector<uint8_t>(100, 0xEE));
  EXPECT_TRUE(std::equal(host_output.begin() + 100, host_output.end(), sliding_window));
  EXPECT_TRUE(std::equal(output_buffer, output_buffer + 100, sliding_window + WINDOW_SIZE - 100));

  host_reset_output();
  EXPECT_EQ(drain_window(0), 0);
  EXPECT_EQ(host_flush_count, 0u);
  EXPECT_EQ(output_count, 0u);
}

TEST_F(Stream, StoredBlocks) {
  struct {
    const char *name;
    std::vector<uint8_t> stream;
    int result;
    size_t output_size;
  } cases[] = {
      {"LEN 0, NLEN 65535", {0x01, 0x00, 0x00, 0xFF, 0xFF}, 0, 0},
      {"LEN 0, NLEN 0", {0x01, 0x00, 0x00, 0x00, 0x00}, 1, 0},
      {"LEN 3, NLEN wrong in its last byte", {0x01, 0x03, 0x00, 0xFC, 0xFE, 'a', 'b', 'c'}, 1, 0},
      {"LEN 3, NLEN wrong in its first byte", {0x01, 0x03, 0x00, 0xFD, 0xFF, 'a', 'b', 'c'}, 1, 0},
      {"LEN 3", {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'}, 0, 3},
      // A final lookup may take one byte past the data, so a block is short
      // only when two bytes are missing.
      {"LEN 3, data short by two", {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a'}, 1, 0},
      {"block type 3", {0x07, 0x00, 0x00}, 2, 0},
      {"block type 3 after a stored block", {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x07}, 2, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.stream), c.result);
    EXPECT_EQ(out_.size(), c.output_size);
  }
  // No data at all: the header reads the byte left in the cell (here a
  // stored block's), then the data run out at the second end-of-data answer.
  input_byte = 0;
  EXPECT_EQ(decode({}), 1);
  EXPECT_EQ(host_end_answers, 2u);
}

TEST_F(Stream, LongStoredBlocksCrossTheWindowEnd) {
  // 65535 bytes cross the window's end once and leave 32767 in the window;
  // the second block crosses again.
  std::vector<uint8_t> data = pattern(65535 + 40000, 3);
  for (uint32_t read_size : {2048u, 1u, 777u}) {
    EXPECT_EQ(decode(stored_stream(data), read_size), 0);
    EXPECT_EQ(out_, data);
  }
}

TEST_F(Stream, StoredBlockAfterAHuffmanBlockTakesTheBufferedBytes) {
  // A fixed block holding "ab", then a stored block "xyz": the stored block
  // starts at the next byte boundary.
  block_codes fixed = fixed_codes();
  bit_writer w;
  put_block_header(&w, 0, 1);
  put_symbol(&w, fixed, 'a');
  put_symbol(&w, fixed, 'b');
  put_symbol(&w, fixed, 256);
  put_stored(&w, 1, {'x', 'y', 'z'});
  EXPECT_EQ(decode(finish_bits(&w)), 0);
  EXPECT_EQ(std::string(out_.begin(), out_.end()), "abxyz");

  // A dynamic block whose end-of-block code of 1 bit is read with a lookup of
  // 9 bits: after 0 to 7 literals of 3 bits its header ends at every bit
  // offset, and at some the stored block's LEN starts in a byte that the
  // lookup has already taken whole.
  std::vector<int> lengths(257, 0);
  lengths[256] = 1;
  for (int k = 0; k < 8; ++k) lengths[static_cast<size_t>('a' + k)] = k + 2;
  lengths['i'] = 9;
  const block_codes codes = make_codes(lengths, {0});
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    bit_writer d;
    put_block_header(&d, 0, 2);
    put_dynamic_header(&d, codes);
    for (int i = 0; i < n; ++i) put_symbol(&d, codes, 'b');
    put_symbol(&d, codes, 256);
    put_stored(&d, 1, {'x', 'y', 'z'});
    EXPECT_EQ(decode(finish_bits(&d)), 0);
    EXPECT_EQ(std::string(out_.begin(), out_.end()),
              std::string(static_cast<size_t>(n), 'b') + "xyz");
  }
}

TEST_F(Stream, OutputLengthsAndFlushes) {
  // Full buffers are flushed; the last partial one stays for the caller.
  struct {
    size_t size;
    uint32_t flushes;
    uint32_t left;
  } cases[] = {{0, 0, 0},      {1, 0, 1},      {2048, 1, 0},  {5000, 2, 904},
               {32768, 16, 0}, {32769, 16, 1}, {65536, 32, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> data = pattern(c.size, 9);
    EXPECT_EQ(decode(stored_stream(data)), 0);
    EXPECT_EQ(host_flush_count, c.flushes);
    EXPECT_EQ(output_count, c.left);
    EXPECT_EQ(out_, data);
  }
}

// "ab" then matches, written with the fixed code.
struct fixed_op {
  int literal;  // -1 for a match
  int length, distance;
};

void put_ops(bit_writer *w, const block_codes &codes, const std::vector<fixed_op> &ops) {
  for (const fixed_op &op : ops) {
    if (op.literal >= 0) {
      put_symbol(w, codes, op.literal);
    } else {
      put_match(w, codes, op.length, op.distance);
    }
  }
}

std::vector<uint8_t> fixed_stream(const std::vector<fixed_op> &ops, bool end_block = true) {
  block_codes fixed = fixed_codes();
  bit_writer w;
  put_block_header(&w, 1, 1);
  put_ops(&w, fixed, ops);
  if (end_block) put_symbol(&w, fixed, 256);
  return finish_bits(&w);
}

// The ops as one final dynamic block with the given codes.
std::vector<uint8_t> dynamic_stream(const block_codes &codes, const std::vector<fixed_op> &ops) {
  bit_writer w;
  put_block_header(&w, 1, 2);
  put_dynamic_header(&w, codes);
  put_ops(&w, codes, ops);
  put_symbol(&w, codes, 256);
  return finish_bits(&w);
}

// The reference: what the ops mean, with the earlier window contents before
// the stream (a distance may reach into them).
std::vector<uint8_t> expand(const std::vector<fixed_op> &ops, const std::vector<uint8_t> &before) {
  std::vector<uint8_t> out = before;
  for (const fixed_op &op : ops) {
    if (op.literal >= 0) {
      out.push_back(static_cast<uint8_t>(op.literal));
    } else {
      for (int i = 0; i < op.length; ++i)
        out.push_back(out[out.size() - static_cast<size_t>(op.distance)]);
    }
  }
  return std::vector<uint8_t>(out.begin() + static_cast<ptrdiff_t>(before.size()), out.end());
}

// n literals of a pseudo-random pattern.
std::vector<fixed_op> literals(size_t n, uint32_t seed) {
  std::vector<fixed_op> ops;
  for (uint8_t b : pattern(n, seed)) ops.push_back({b, 0, 0});
  return ops;
}

std::vector<fixed_op> operator+(std::vector<fixed_op> a, const std::vector<fixed_op> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A block of the given type holding ops; a stored block holds what they
// expand to, which must not reach before the block.
void put_block(bit_writer *w, int type, int final_block, const std::vector<fixed_op> &ops) {
  if (type == 0) {
    put_stored(w, final_block, expand(ops, {}));
    return;
  }
  const block_codes codes =
      type == 1 ? fixed_codes() : make_codes(complete_lengths(286), complete_lengths(30));
  put_block_header(w, final_block, type);
  if (type == 2) put_dynamic_header(w, codes);
  put_ops(w, codes, ops);
  put_symbol(w, codes, 256);
}

// Each block type after each: a block of one type, one of the other and an
// empty one of the first, so that each symbol follows each kind of symbol
// that may come before it. The first block ends in a literal; the second
// starts with a match that reaches back to the stream's first byte and ends
// in a match; the third holds nothing. Then the same with a stored block of
// literals behind them, so that they are decoded while plenty of input is
// left. The output is compared with zlib's.
TEST_F(Stream, EveryBlockTypeAfterEveryType) {
  const std::vector<fixed_op> first = {
      {'a', 0, 0}, {'b', 0, 0}, {'c', 0, 0}, {-1, 3, 3}, {'d', 0, 0}};
  const std::vector<fixed_op> second = {{-1, 4, 7}, {-1, 5, 2}, {'e', 0, 0}, {-1, 3, 1}};
  const std::vector<uint8_t> after = expand(first, {});
  const char *const names[3] = {"stored", "fixed", "dynamic"};
  for (int pad : {0, 64}) {
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(::testing::Message() << names[a] << ", " << names[b] << ", " << names[a]
                                          << (pad != 0 ? ", stored" : ""));
        bit_writer w;
        put_block(&w, a, 0, first);
        std::vector<uint8_t> expected = after;
        const std::vector<uint8_t> middle = expand(first + second, {});
        expected.insert(expected.end(), middle.begin() + static_cast<ptrdiff_t>(after.size()),
                        middle.end());
        if (b == 0) {
          put_stored(&w, 0,
                     std::vector<uint8_t>(expected.begin() + static_cast<ptrdiff_t>(after.size()),
                                          expected.end()));
        } else {
          put_block(&w, b, 0, second);
        }
        put_block(&w, a, pad == 0, {});
        if (pad != 0) {
          const std::vector<uint8_t> tail = pattern(static_cast<size_t>(pad), 16);
          put_stored(&w, 1, tail);
          expected.insert(expected.end(), tail.begin(), tail.end());
        }
        const std::vector<uint8_t> stream = finish_bits(&w);
        std::vector<uint8_t> by_zlib;
        ASSERT_TRUE(zlib_inflate(stream, &by_zlib));
        EXPECT_EQ(by_zlib, expected);
        EXPECT_EQ(decode(stream), 0);
        EXPECT_EQ(out_, expected);
      }
    }
  }
}

TEST_F(Stream, BackReferencesAcrossTheWindowEnd) {
  struct {
    const char *name;
    std::vector<fixed_op> ops;
  } cases[] = {
      {"distance 1, length 258", literals(1, 1) + std::vector<fixed_op>{{-1, 258, 1}}},
      {"x y then distance 2, length 5", {{'x', 0, 0}, {'y', 0, 0}, {-1, 5, 2}}},
      {"literal at 32767", literals(32768, 2) + literals(3, 3)},
      {"match written across 32768", literals(32760, 4) + std::vector<fixed_op>{{-1, 258, 300}}},
      {"match read across 32768",
       literals(32760, 5) + std::vector<fixed_op>{{-1, 100, 50}, {-1, 258, 200}}},
      {"distance 32768",
       literals(32768, 6) + std::vector<fixed_op>{{-1, 258, 32768}, {-1, 3, 32768}}},
      {"distance 32768 mid-window", literals(40000, 7) + std::vector<fixed_op>{{-1, 258, 32768}}},
      {"runs of 258 over two windows",
       literals(10, 8) + std::vector<fixed_op>(300, fixed_op{-1, 258, 10}) + literals(5, 9)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(fixed_stream(c.ops)), 0);
    EXPECT_EQ(out_, expand(c.ops, {}));
  }
}

// The length symbols at the top of the range and their neighbours, each
// with the extra bits at both ends, after "xy" at distance 2; near the end
// of the input, and with literals behind that leave plenty of it. Symbol 284
// with all five extra bits set also gives 258, which zlib never writes.
TEST_F(Stream, LengthSymbolsAtTheTopOfTheRange) {
  struct {
    int symbol;
    uint32_t extra;
    int length;
  } cases[] = {{257, 0, 3},    {264, 0, 10},  {265, 0, 11},   {265, 1, 12},   {283, 0, 195},
               {283, 31, 226}, {284, 0, 227}, {284, 30, 257}, {284, 31, 258}, {285, 0, 258}};
  const block_codes fixed = fixed_codes();
  for (int tail : {0, 32}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(::testing::Message() << c.symbol << " + " << c.extra << ", tail " << tail);
      bit_writer w;
      put_block_header(&w, 1, 1);
      put_symbol(&w, fixed, 'x');
      put_symbol(&w, fixed, 'y');
      put_symbol(&w, fixed, c.symbol);
      put_bits(&w, c.extra, c.symbol < 265 || c.symbol == 285 ? 0 : (c.symbol - 261) / 4);
      put_distance_symbol(&w, fixed, 1);
      for (int i = 0; i < tail; ++i) put_symbol(&w, fixed, 'z');
      put_symbol(&w, fixed, 256);
      std::string expected = "xy";
      for (int i = 0; i < c.length; ++i) expected += expected[expected.size() - 2];
      expected += std::string(static_cast<size_t>(tail), 'z');
      EXPECT_EQ(decode(finish_bits(&w)), 0);
      EXPECT_EQ(std::string(out_.begin(), out_.end()), expected);
    }
  }
}

// A back-reference of distance 32768 (the window's whole reach, which zlib
// never emits) right after another one: a short one (copied byte by byte)
// where it ends at the window's end, where the far one straddles it, and in a
// row; one of distance 8 or more (copied a word at a time), mid-window and
// where its source reaches the window's end one byte before its end. The far
// one reads the bytes just past the other's end: no copy may write there. The
// output is compared with zlib's.
TEST_F(Stream, FarReachRightAfterAnotherBackReference) {
  struct {
    const char *name;
    std::vector<fixed_op> ops;
  } cases[] = {
      {"short one ends at the window's end",
       literals(32765, 21) + std::vector<fixed_op>{{-1, 3, 1}, {-1, 258, 32768}}},
      {"far one straddles the window's end",
       literals(65400, 22) + std::vector<fixed_op>{{-1, 3, 2}, {-1, 258, 32768}}},
      {"far ones in a row across two window ends",
       literals(33000, 23) + std::vector<fixed_op>(260, fixed_op{-1, 258, 32768}) +
           std::vector<fixed_op>{{-1, 4, 3}, {-1, 200, 32768}}},
      {"distance 8, mid-window",
       literals(33000, 24) + std::vector<fixed_op>{{-1, 13, 8}, {-1, 258, 32768}}},
      {"distance 300, mid-window",
       literals(40000, 25) + std::vector<fixed_op>{{-1, 21, 300}, {-1, 258, 32768}}},
      // Written at position 5 from 32759: 9 bytes up to the source's window end, then 1.
      {"distance 14, source cut at the window's end",
       literals(65541, 26) + std::vector<fixed_op>{{-1, 10, 14}, {-1, 258, 32768}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> stream = fixed_stream(c.ops);
    std::vector<uint8_t> by_zlib;
    ASSERT_TRUE(zlib_inflate(stream, &by_zlib));
    EXPECT_EQ(by_zlib, expand(c.ops, {}));
    EXPECT_EQ(decode(stream), 0);
    EXPECT_EQ(out_, by_zlib);
  }
}

// With a 32-bit word the bit input holds at least 24 bits after its refill
// before a distance code; a code of 15 bits and 13 extra bits take 28, so
// the extra bits need another refill when fewer than 28 are in hand. Here
// distance symbols 28 and 29 (13 extra bits each) have codes of 15 bits, and
// their codes start at every bit offset within a byte: each reference (9 + 15
// + 13 bits) and the two 9-bit literals after it take 55 bits. At a byte
// boundary only 24 bits are in hand after that refill.
TEST_F(Stream, FifteenBitDistanceCodesWithThirteenExtraBits) {
  // Literals 0..225: 8 bits; literals 226..255, end of block, lengths: 9 bits.
  // Distance symbols 0..13 (distances 1 to 128): 1 to 14 bits.
  std::vector<int> distance_lengths(30, 0);
  for (int s = 0; s < 14; ++s) distance_lengths[static_cast<size_t>(s)] = s + 1;
  distance_lengths[28] = distance_lengths[29] = 15;
  const block_codes codes = make_codes(complete_lengths(286), distance_lengths);

  // Over 32768 bytes first, so that every distance reaches into the stream.
  std::vector<fixed_op> ops = literals(200, 41);
  uint32_t seed = 42;
  for (int i = 0; i < 130; ++i)
    ops.push_back({-1, 258, 1 + static_cast<int>(next_random(&seed) % 128)});
  for (int i = 0; i < 16; ++i) {
    const int extra = static_cast<int>(next_random(&seed) % 8192);
    ops.push_back({-1, 3 + i % 8, (i % 2 == 0 ? 16385 : 24577) + extra});
    ops.push_back({250, 0, 0});
    ops.push_back({251, 0, 0});
  }
  // Enough input left after the last one for the word-at-a-time input.
  ops = ops + literals(32, 43);
  const std::vector<uint8_t> expected = expand(ops, {});
  const std::vector<uint8_t> stream = dynamic_stream(codes, ops);
  ASSERT_LT(stream.size(), 2048u);  // one read

  std::vector<uint8_t> by_zlib;
  ASSERT_TRUE(zlib_inflate(stream, &by_zlib));
  EXPECT_EQ(by_zlib, expected);
  for (uint32_t read_size : {2048u, 1u}) {
    SCOPED_TRACE(read_size);
    EXPECT_EQ(decode(stream, read_size), 0);
    EXPECT_EQ(out_, expected);
  }
  std::vector<uint8_t> destination(expected.size());
  size_t written = 0;
  EXPECT_EQ(host_inflate_memory(stream.data(), stream.size(), destination.data(),
                                destination.size(), &written),
            0);
  EXPECT_EQ(destination, expected);
}

TEST_F(Stream, DistancesBeforeTheStreamReadThePreviousStream) {
  // The first stream leaves its last 32768 bytes in the window.
  std::vector<uint8_t> first = pattern(40000, 11);
  ASSERT_EQ(decode(stored_stream(first)), 0);
  // Reaching back from position 0 lands at the window's end: the first
  // stream's bytes at window positions 32758.. are first[7232 + 32758 ..].
  // From position 6 a distance of 6 reaches the stream's first byte, and from
  // 10 one of 11 the byte just before it, at 32767.
  std::vector<fixed_op> ops = {{-1, 5, 10}, {'q', 0, 0}, {-1, 4, 6}, {-1, 3, 11}, {-1, 258, 32768}};
  std::vector<uint8_t> previous_window(sliding_window, sliding_window + WINDOW_SIZE);
  EXPECT_EQ(decode(fixed_stream(ops)), 0);
  EXPECT_EQ(out_, expand(ops, previous_window));
}

TEST_F(Stream, EndOfDataAnswers) {
  // A dynamic code whose end-of-block code is shorter than the root width:
  // with some numbers of literals the final lookup asks for a byte past the
  // data, which must still decode.
  std::vector<int> lit(259, 0);
  lit['a'] = 1;
  lit[256] = 2;
  lit[257] = 3;
  lit[258] = 3;
  block_codes codes = make_codes(lit, {1});
  bool asked_past_end = false;
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    bit_writer w;
    put_block_header(&w, 1, 2);
    put_dynamic_header(&w, codes);
    for (int i = 0; i < n; ++i) put_symbol(&w, codes, 'a');
    put_symbol(&w, codes, 256);
    std::vector<uint8_t> stream = finish_bits(&w);
    EXPECT_EQ(decode(stream, 1), 0);
    EXPECT_EQ(out_, std::vector<uint8_t>(static_cast<size_t>(n), 'a'));
    EXPECT_LE(host_end_answers, 1u);
    asked_past_end |= host_end_answers == 1;
  }
  EXPECT_TRUE(asked_past_end);

  // Cut short by two bytes: result 1 at the second end-of-data answer; the
  // full windows drained before have reached the output.
  std::vector<uint8_t> data = pattern(40000, 12);
  std::vector<uint8_t> stream = stored_stream(data);
  stream.resize(stream.size() - 2);
  EXPECT_EQ(decode(stream, 100), 1);
  EXPECT_EQ(host_end_answers, 2u);
  EXPECT_EQ(out_, std::vector<uint8_t>(data.begin(), data.begin() + WINDOW_SIZE));

  // A fixed block without its end-of-block code.
  EXPECT_EQ(decode(fixed_stream(literals(100, 13), false)), 1);
  EXPECT_EQ(host_end_answers, 2u);
  EXPECT_TRUE(out_.empty());
}

// A stream with every kind of field: a stored block, a dynamic block with
// codes of 15 bits (reached through sub-tables) and a final fixed block with
// 9-bit literals and a length and a distance with extra bits. Cut anywhere
// but in its last byte, it never passes as whole, however the bits that the
// first end-of-data answer repeats read (as a bad LEN, a block type 3 or bad
// data); the second answer ends it.
TEST_F(Stream, CutShortInEveryField) {
  bit_writer w;
  put_stored(&w, 0, {'s', 't'});
  std::vector<int> literal(286, 0);
  for (int k = 0; k < 13; ++k) literal[static_cast<size_t>('a' + k)] = k + 1;
  literal[284] = 14;
  literal['o'] = literal[256] = 15;
  std::vector<int> distance(30, 0);
  for (int s = 0; s < 14; ++s) distance[static_cast<size_t>(s)] = s + 1;
  distance[28] = distance[29] = 15;
  const block_codes codes = make_codes(literal, distance);
  put_block_header(&w, 0, 2);
  put_dynamic_header(&w, codes);
  put_ops(&w, codes, {{'o', 0, 0}, {-1, 250, 30000}, {'a', 0, 0}});
  put_symbol(&w, codes, 256);
  const block_codes fixed = fixed_codes();
  put_block_header(&w, 1, 1);
  put_ops(&w, fixed, {{'a', 0, 0}, {200, 0, 0}, {-1, 250, 20000}, {201, 0, 0}});
  put_symbol(&w, fixed, 256);
  const std::vector<uint8_t> stream = finish_bits(&w);
  ASSERT_EQ(decode(stream, 1), 0);
  EXPECT_EQ(out_.size(), 2u + 1 + 250 + 1 + 2 + 250 + 1);
  for (size_t cut = 0; cut + 1 < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_NE(
        decode(std::vector<uint8_t>(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(cut)),
               1),
        0);
    EXPECT_LE(host_end_answers, 2u);
  }

  // Cut where the bits that the first answer repeats complete a length code:
  // literal 200 (9 bits) and 'D' end 4 bits into the third byte; the code of
  // 284 starts there with 1100, and the third byte read again gives the 0100
  // that ends 'D', so the data run out in the length's 5 extra bits.
  bit_writer c;
  put_block_header(&c, 1, 1);
  put_ops(&c, fixed, {{200, 0, 0}, {'D', 0, 0}, {-1, 250, 2}});
  put_symbol(&c, fixed, 256);
  const std::vector<uint8_t> cut_in_extra_bits = finish_bits(&c);
  ASSERT_EQ(decode(cut_in_extra_bits), 0);
  EXPECT_EQ(decode(std::vector<uint8_t>(cut_in_extra_bits.begin(), cut_in_extra_bits.begin() + 3)),
            1);
  EXPECT_EQ(host_end_answers, 2u);
}

TEST_F(Stream, MemoryModeStaysInsideItsRoom) {
  std::vector<uint8_t> data = pattern(5000, 14);
  std::vector<uint8_t> stream = stored_stream(data);
  const size_t guard = 64;
  struct {
    size_t room;
    int result;
  } cases[] = {{5000, 0}, {6000, 0}, {4999, 1}, {3000, 1}, {2048, 1}, {0, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.room);
    std::vector<uint8_t> destination(c.room + guard, 0xEE);
    size_t written = 0;
    EXPECT_EQ(
        host_inflate_memory(stream.data(), stream.size(), destination.data(), c.room, &written),
        c.result);
    EXPECT_EQ(written, std::min(c.room, data.size()));
    EXPECT_TRUE(std::equal(destination.begin(),
                           destination.begin() + static_cast<ptrdiff_t>(written), data.begin()));
    EXPECT_EQ(std::vector<uint8_t>(destination.begin() + static_cast<ptrdiff_t>(c.room),
                                   destination.end()),
              std::vector<uint8_t>(guard, 0xEE));
  }
  // A room that ends inside a full window drained in mid-stream.
  std::vector<uint8_t> big = pattern(70000, 15);
  std::vector<uint8_t> big_stream = stored_stream(big);
  std::vector<uint8_t> destination(50000 + guard, 0xEE);
  size_t written = 0;
  EXPECT_EQ(host_inflate_memory(big_stream.data(), big_stream.size(), destination.data(), 50000,
                                &written),
            1);
  EXPECT_EQ(written, 50000u);
  EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 50000, destination.end()),
            std::vector<uint8_t>(guard, 0xEE));
}

// The decoder takes its input a word at a time while plenty is left and a
// byte at a time near the end of each read; whatever the read size, the
// output and the answers past the end of the data stay the same.
TEST_F(Stream, ReadSizesDoNotChangeTheResult) {
  const std::vector<uint8_t> text = text_data(100000, 31);
  const std::vector<uint8_t> binary = binary_data(100000, 32);
  const struct {
    const char *name;
    const std::vector<uint8_t> &original;
    std::vector<uint8_t> stream;
  } cases[] = {
      {"text -1", text, zlib_deflate(text, 1)},
      {"text -9", text, zlib_deflate(text, 9)},
      {"binary -6", binary, zlib_deflate(binary, 6)},
      {"huffman only", binary, zlib_deflate(binary, 6, Z_HUFFMAN_ONLY)},
      {"fixed", text, zlib_deflate(text, 6, Z_FIXED)},
      {"stored", binary, zlib_deflate(binary, 0)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(decode(c.stream, 1), 0);
    EXPECT_EQ(out_, c.original);
    const uint32_t end_answers = host_end_answers;
    for (uint32_t read_size : {2u, 15u, 16u, 17u, 18u, 33u, 1000u, 2048u}) {
      SCOPED_TRACE(read_size);
      EXPECT_EQ(decode(c.stream, read_size), 0);
      EXPECT_EQ(out_, c.original);
      EXPECT_EQ(host_end_answers, end_answers);
    }
    std::vector<uint8_t> destination(c.original.size());
    size_t written = 0;
    EXPECT_EQ(host_inflate_memory(c.stream.data(), c.stream.size(), destination.data(),
                                  destination.size(), &written),
              0);
    EXPECT_EQ(destination, c.original);
  }
}

}  // namespace
