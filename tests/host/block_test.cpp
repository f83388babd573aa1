// Fixed and dynamic blocks with hand-made headers: the limits of the three
// counts, the code-length code, repeats, and codes that are incomplete,
// over-subscribed or absent. No table survives any of them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/recovery.h"
#include "inflate/decoder_state.h"
#include "tests/host/deflate_writer.h"
#include "tests/host/leak_checked_test.h"
#include "tests/support/host_core.h"

namespace {

class Blocks : public LeakCheckedTest {
 protected:
  int decode(const std::vector<uint8_t> &stream) {
    return host_inflate(stream.data(), stream.size(), &out_);
  }
  std::vector<uint8_t> out_;
};

std::vector<int> concat(std::vector<int> a, const std::vector<int> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Literal 'a' (1 bit), end of block and length symbol 257 (2 bits each),
// all others 0, over literal_count lengths.
std::vector<int> small_literal_code(int literal_count) {
  std::vector<int> l(static_cast<size_t>(literal_count), 0);
  l['a'] = 1;
  l[256] = 2;
  l[257] = 2;
  return l;
}

using body_writer = std::function<void(bit_writer *, const block_codes &)>;

// A block with the given lengths sent plainly, then body() written with them.
std::vector<uint8_t> dynamic_block(const std::vector<int> &literal,
                                   const std::vector<int> &distance, const body_writer &body) {
  bit_writer w;
  put_block_header(&w, 1, 2);
  put_dynamic_header_ops(&w, static_cast<int>(literal.size()), static_cast<int>(distance.size()),
                         plain_ops(concat(literal, distance)));
  body(&w, make_codes(literal, distance));
  return finish_bits(&w);
}

// A block whose header is written op by op.
std::vector<uint8_t> dynamic_block_ops(int literal_count, int distance_count,
                                       const std::vector<length_op> &ops,
                                       const std::vector<int> &literal,
                                       const std::vector<int> &distance, const body_writer &body) {
  bit_writer w;
  put_block_header(&w, 1, 2);
  put_dynamic_header_ops(&w, literal_count, distance_count, ops);
  body(&w, make_codes(literal, distance));
  return finish_bits(&w);
}

// A block with literal_count and distance_count lengths that is sound in
// every other respect: complete codes over the first 286 literal/length and
// the first 30 distance symbols, zero lengths for any symbols beyond them.
std::vector<uint8_t> block_with_counts(int literal_count, int distance_count,
                                       const body_writer &body) {
  std::vector<int> literal = complete_lengths(std::min(literal_count, 286));
  literal.resize(static_cast<size_t>(literal_count), 0);
  std::vector<int> distance = complete_lengths(std::min(distance_count, 30));
  distance.resize(static_cast<size_t>(distance_count), 0);
  return dynamic_block(literal, distance, body);
}

struct block_case {
  const char *name;
  std::function<std::vector<uint8_t>()> stream;
  int result;
  std::string output;  // what reached the output, also after a refusal
};

// Every row runs twice: as it is, near the end of the input, and with
// literals 'a' in its body before the end of block (bits in a block without
// a literal/length code), so that what the body holds is decoded while
// plenty of input is left.
TEST_F(Blocks, DynamicHeaders) {
  int tail = 0;  // literals each body writes before its end of block
  auto end_block = [&](bit_writer *w, const block_codes &c) {
    for (int i = 0; i < tail; ++i) put_symbol(w, c, 'a');
    put_symbol(w, c, 256);
  };
  auto tail_bits = [&](bit_writer *w) {
    for (int i = 0; i < tail; ++i) put_bits(w, 1, 1);
  };
  // "aaaa" as a literal and a match of 3 at distance 1.
  auto a_then_match = [&](bit_writer *w, const block_codes &c) {
    put_symbol(w, c, 'a');
    put_match(w, c, 3, 1);
    end_block(w, c);
  };
  auto literals_only = [&](bit_writer *w, const block_codes &c) {
    put_symbol(w, c, 'a');
    put_symbol(w, c, 'a');
    end_block(w, c);
  };
  const std::vector<int> full_literals = complete_lengths(286);  // 'a' is one of them
  const std::vector<int> full_distances = complete_lengths(30);
  std::vector<int> no_distance(1, 0);
  std::vector<int> one_distance = {1};
  // Lengths that end in zeros from 258 on, with distance symbol 5 the only one.
  std::vector<int> crossing_literals = small_literal_code(286);
  std::vector<int> crossing_distances(30, 0);
  crossing_distances[5] = 1;
  auto crossing_ops = [&](uint32_t last_run_extra) {
    std::vector<length_op> ops =
        plain_ops(std::vector<int>(crossing_literals.begin(), crossing_literals.begin() + 258));
    ops.push_back({18, 22});  // 28 literal/length zeros and 5 distance zeros
    ops.push_back({1, 0});    // distance symbol 5
    ops.push_back({18, last_run_extra});
    return ops;
  };
  auto match_at_7 = [&](bit_writer *w, const block_codes &c) {
    for (int i = 0; i < 7; ++i) put_symbol(w, c, 'a');
    put_match(w, c, 3, 7);
    end_block(w, c);
  };
  // 'a' (symbol 97) of 1 bit, end of block and 257 of 2, one distance code:
  // the zeros from 98 on start with a zero run, then a repeat 16, which
  // repeats that zero.
  const std::vector<int> a_code = small_literal_code(258);
  auto zeros_then_16 = [&](length_op zero_run) {
    const int run = zero_run.symbol == 17 ? 3 + static_cast<int>(zero_run.extra)
                                          : 11 + static_cast<int>(zero_run.extra);
    std::vector<length_op> ops = {{18, 97 - 11}, {1, 0}, zero_run, {16, 3}};
    for (int left = 256 - 98 - run - 6; left > 0; --left) ops.push_back({0, 0});
    for (int l : {2, 2, 1}) ops.push_back({l, 0});
    return ops;
  };
  // Literal/length lengths for 'a' and the end of block, then code (a
  // repeat 16 of the last zero, or a run of 17 zeros, three either way) as
  // the last code-length code: with three distance lengths it ends exactly,
  // with two it runs one past the end.
  auto last_run_of_three = [&](int code, int distance_count) {
    std::vector<length_op> ops = plain_ops(small_literal_code(259));
    ops.push_back({code, 0});
    return dynamic_block_ops(259, distance_count, ops, small_literal_code(259),
                             std::vector<int>(static_cast<size_t>(distance_count), 0),
                             literals_only);
  };
  // Lengths 0..253 of 8 bits and end of block of 7: complete with the
  // code-length symbols 0, 7 and 8 only.
  std::vector<int> eight_bit_literals(257, 8);
  eight_bit_literals[254] = eight_bit_literals[255] = 0;
  eight_bit_literals[256] = 7;
  // What a block without an end-of-block code leaves in the output: the
  // window it filled before the data ran out.
  std::string ab_window;
  for (int i = 0; i < WINDOW_SIZE / 2; ++i) ab_window += "ab";

  std::vector<block_case> cases = {
      // A count past its limit: the other count keeps the lengths at 316 in
      // all, so that without the limit the block would decode.
      {"HLIT 286, HDIST 30", [&] { return block_with_counts(286, 30, a_then_match); }, 0, "aaaa"},
      {"HLIT field 30", [&] { return block_with_counts(287, 29, a_then_match); }, 1, ""},
      {"HLIT field 31", [&] { return block_with_counts(288, 28, a_then_match); }, 1, ""},
      {"HDIST field 30", [&] { return block_with_counts(285, 31, a_then_match); }, 1, ""},
      {"HDIST field 31", [&] { return block_with_counts(284, 32, a_then_match); }, 1, ""},
      {"HCLEN field 0: only zeros can be sent",
       [&] {
         bit_writer w;
         put_block_header(&w, 1, 2);
         put_dynamic_header_raw(&w, 0, 0, 0,
                                {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                                {{18, 127}, {18, 109}});
         put_bits(&w, 0xFFFF, 16);
         tail_bits(&w);
         return finish_bits(&w);
       },
       1, ""},
      {"HCLEN field 2 covers symbols 16, 17, 18, 0, 8, 7",
       [&] { return dynamic_block(eight_bit_literals, no_distance, literals_only); }, 0, "aa"},
      {"all code-length lengths zero",
       [] {
         bit_writer w;
         put_block_header(&w, 1, 2);
         put_dynamic_header_raw(&w, 0, 0, 15, std::vector<int>(19, 0), {});
         put_bits(&w, 0, 32);
         return finish_bits(&w);
       },
       1, ""},
      {"code-length code over-subscribed",
       [] {
         bit_writer w;
         put_block_header(&w, 1, 2);
         put_dynamic_header_raw(&w, 0, 0, 0,
                                {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}, {});
         put_bits(&w, 0, 32);
         return finish_bits(&w);
       },
       2, ""},
      {"code-length code incomplete",
       [&] {
         // Symbols 1, 2 and 18 of 2 bits each leave one 2-bit code free;
         // the lengths sent with them are those of a sound block.
         std::vector<int> cl(19, 0);
         cl[1] = cl[2] = cl[18] = 2;
         bit_writer w;
         put_block_header(&w, 1, 2);
         put_dynamic_header_raw(&w, 258 - 257, 1 - 1, 18 - 4, cl,
                                {{18, 97 - 11},   // 0..96
                                 {1, 0},          // 'a'
                                 {18, 138 - 11},  // 98..235
                                 {18, 20 - 11},   // 236..255
                                 {2, 0},          // end of block
                                 {2, 0},          // length symbol 257
                                 {1, 0}});        // the single distance code
         a_then_match(&w, make_codes(small_literal_code(258), one_distance));
         return finish_bits(&w);
       },
       1, ""},
      {"single code-length code: both bit values give it",
       [] {
         // Symbol 8 alone: 257 + 1 lengths of 8, sent with alternating bits,
         // over-subscribe the literal/length code.
         bit_writer w;
         put_block_header(&w, 1, 2);
         std::vector<int> cl(19, 0);
         cl[8] = 1;
         put_dynamic_header_raw(&w, 0, 0, 1, cl, {});
         for (int i = 0; i < 258; ++i) put_bits(&w, static_cast<uint32_t>(i & 1), 1);
         put_bits(&w, 0, 32);
         return finish_bits(&w);
       },
       2, ""},
      {"repeat 16 first stores zeros",
       [&] {
         std::vector<int> literal(259, 0);
         for (int s = 3; s < 259; ++s) literal[static_cast<size_t>(s)] = 8;
         std::vector<length_op> ops = {{16, 0}};
         for (int s = 3; s < 259; ++s) ops.push_back({8, 0});
         ops.push_back({0, 0});
         return dynamic_block_ops(259, 1, ops, literal, no_distance,
                                  [&](bit_writer *w, const block_codes &c) {
                                    put_symbol(w, c, 3);
                                    put_symbol(w, c, 'A');
                                    end_block(w, c);
                                  });
       },
       0, std::string("\x03") + "A"},
      {"zero run from literal/length into distance lengths, ending exactly",
       [&] {
         return dynamic_block_ops(286, 30, crossing_ops(13), crossing_literals, crossing_distances,
                                  match_at_7);
       },
       0, "aaaaaaaaaa"},
      {"zero run one past the end",
       [&] {
         return dynamic_block_ops(286, 30, crossing_ops(14), crossing_literals, crossing_distances,
                                  match_at_7);
       },
       1, ""},
      {"repeat 16 of a zero, ending exactly", [&] { return last_run_of_three(16, 3); }, 0, "aa"},
      {"repeat 16 one past the end", [&] { return last_run_of_three(16, 2); }, 1, ""},
      {"repeat 16 after a zero run of 17 repeats zero",
       [&] {
         return dynamic_block_ops(258, 1, zeros_then_16({17, 7}), a_code, one_distance,
                                  a_then_match);
       },
       0, "aaaa"},
      {"repeat 16 after a zero run of 18 repeats zero",
       [&] {
         return dynamic_block_ops(258, 1, zeros_then_16({18, 0}), a_code, one_distance,
                                  a_then_match);
       },
       0, "aaaa"},
      {"zero run of 17, ending exactly", [&] { return last_run_of_three(17, 3); }, 0, "aa"},
      {"zero run of 17 one past the end", [&] { return last_run_of_three(17, 2); }, 1, ""},
      {"zero run of 17 from literal/length into distance lengths",
       [&] {
         std::vector<length_op> ops = plain_ops(
             std::vector<int>(crossing_literals.begin(), crossing_literals.begin() + 280));
         ops.push_back({17, 7});  // 6 literal/length zeros and 4 distance zeros
         ops.push_back({0, 0});
         ops.push_back({1, 0});  // distance symbol 5
         ops.push_back({18, 13});
         return dynamic_block_ops(286, 30, ops, crossing_literals, crossing_distances, match_at_7);
       },
       0, "aaaaaaaaaa"},
      {"repeat 16 of a length from literal/length into distance lengths",
       [&] {
         // End of block and length symbol 257 of 2 bits, then four distance
         // codes of 2 bits: five repeats of the 2 of the end of block.
         std::vector<length_op> ops = {{18, 97 - 11}, {1, 0}, {18, 138 - 11}, {18, 20 - 11}};
         ops.push_back({2, 0});
         ops.push_back({16, 2});
         return dynamic_block_ops(258, 4, ops, small_literal_code(258), {2, 2, 2, 2},
                                  [&](bit_writer *w, const block_codes &c) {
                                    for (int i = 0; i < 4; ++i) put_symbol(w, c, 'a');
                                    put_match(w, c, 3, 4);  // distance symbol 3
                                    end_block(w, c);
                                  });
       },
       0, "aaaaaaa"},
      {"literal/length codes of 1 to 15 bits",
       [&] {
         // "abcdefghijklmn" of 1 to 14 bits, 'o' and the end of block of 15.
         std::vector<int> literal(257, 0);
         for (int k = 0; k < 14; ++k) literal[static_cast<size_t>('a' + k)] = k + 1;
         literal['o'] = literal[256] = 15;
         return dynamic_block(literal, no_distance, [&](bit_writer *w, const block_codes &c) {
           for (int k = 0; k < 15; ++k) put_symbol(w, c, 'a' + k);
           end_block(w, c);
         });
       },
       0, "abcdefghijklmno"},
      {"no distance code, literals only",
       [&] { return dynamic_block(small_literal_code(258), no_distance, literals_only); }, 0, "aa"},
      {"no distance code, a length",
       [&] {
         return dynamic_block(small_literal_code(258), no_distance,
                              [&](bit_writer *w, const block_codes &c) {
                                put_symbol(w, c, 'a');
                                put_symbol(w, c, 257);
                                end_block(w, c);
                              });
       },
       1, ""},
      {"single distance code of length 1",
       [&] { return dynamic_block(small_literal_code(258), one_distance, a_then_match); }, 0,
       "aaaa"},
      {"single distance code, the other bit",
       [&] {
         return dynamic_block(small_literal_code(258), one_distance,
                              [&](bit_writer *w, const block_codes &c) {
                                put_symbol(w, c, 'a');
                                put_symbol(w, c, 257);
                                put_bits(w, 1, 1);
                                // Some bytes of literals behind it even
                                // without the tail: the input goes on.
                                for (int i = 0; i < 16; ++i) put_symbol(w, c, 'a');
                                end_block(w, c);
                              });
       },
       1, ""},
      {"literal/length code over-subscribed",
       [&] {
         std::vector<int> literal = small_literal_code(258);
         literal['b'] = 1;
         return dynamic_block(literal, full_distances, a_then_match);
       },
       2, ""},
      {"literal/length code incomplete",
       [&] {
         std::vector<int> literal = small_literal_code(258);
         literal[257] = 3;
         return dynamic_block(literal, full_distances, a_then_match);
       },
       1, ""},
      {"literal/length code all zero",
       [&] {
         return dynamic_block(std::vector<int>(257, 0), one_distance,
                              [&](bit_writer *w, const block_codes &) { tail_bits(w); });
       },
       1, ""},
      {"distance code over-subscribed",
       [&] {
         return dynamic_block(small_literal_code(258), {1, 1, 1}, a_then_match);
       },
       2, ""},
      {"distance code incomplete",
       [&] {
         return dynamic_block(small_literal_code(258), {1, 2}, a_then_match);
       },
       1, ""},
      {"no end-of-block code: can only run out",
       [&] {
         std::vector<int> literal(257, 0);
         literal['a'] = 1;
         literal['b'] = 1;
         return dynamic_block(literal, one_distance, [](bit_writer *w, const block_codes &c) {
           for (int i = 0; i < WINDOW_SIZE / 2 + 100; ++i) {
             put_symbol(w, c, 'a');
             put_symbol(w, c, 'b');
           }
         });
       },
       1, ab_window},
  };
  for (int t : {0, 256}) {
    tail = t;
    for (const block_case &c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", tail " << tail);
      EXPECT_EQ(decode(c.stream()), c.result);
      const std::string tail_output(c.result == 0 ? static_cast<size_t>(tail) : 0, 'a');
      EXPECT_EQ(std::string(out_.begin(), out_.end()), c.output + tail_output);
      EXPECT_EQ(host_live_blocks, live_before_);
    }
  }
}

// Each symbol near the end of the input, and with literals behind it that
// leave plenty of input when it is decoded. What follows the symbol would
// decode if it were a length with no extra bits or a distance with 13.
TEST_F(Blocks, FixedCodesWithoutSymbols) {
  struct {
    const char *name;
    int literal, distance;  // the symbol to send (distance -1: none)
  } cases[] = {{"literal/length 286", 286, -1},
               {"literal/length 287", 287, -1},
               {"distance 30", 257, 30},
               {"distance 31", 257, 31},
               {"distance 29 is fine", 257, 29}};
  block_codes fixed = fixed_codes();
  for (int tail : {0, 32}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << ", tail " << tail);
      bit_writer w;
      put_block_header(&w, 1, 1);
      put_symbol(&w, fixed, 'x');
      put_symbol(&w, fixed, c.literal);
      if (c.distance >= 0) {
        put_distance_symbol(&w, fixed, c.distance);
        put_bits(&w, 0, 13);
      } else {
        put_distance_symbol(&w, fixed, 0);
      }
      for (int i = 0; i < tail; ++i) put_symbol(&w, fixed, 'x');
      put_symbol(&w, fixed, 256);
      const bool valid = c.distance == 29;
      EXPECT_EQ(decode(finish_bits(&w)), valid ? 0 : 1);
      EXPECT_EQ(out_.size(), valid ? 1 + 3 + static_cast<size_t>(tail) : 0);
    }
  }
}

TEST_F(Blocks, ConsecutiveFixedBlocksBuildAndFreeTheirTables) {
  block_codes fixed = fixed_codes();
  bit_writer w;
  put_block_header(&w, 0, 1);
  put_symbol(&w, fixed, 'a');
  put_symbol(&w, fixed, 256);
  put_block_header(&w, 1, 1);
  put_match(&w, fixed, 3, 1);
  put_symbol(&w, fixed, 256);
  const int64_t allocations = host_allocations;
  EXPECT_EQ(decode(finish_bits(&w)), 0);
  EXPECT_EQ(std::string(out_.begin(), out_.end()), "aaaa");
  EXPECT_EQ(host_allocations - allocations, 2 * (105 + 1));
}

TEST_F(Blocks, FailedAllocationInAStreamFreesEveryTable) {
  // A fixed block (105 + 1 tables) and a dynamic one from zlib (code-length
  // table, literal/length and distance sets): fail each allocation in turn.
  std::vector<uint8_t> data = text_data(3000, 5);
  std::vector<uint8_t> stream = zlib_deflate(data, 9);
  block_codes fixed = fixed_codes();
  std::vector<uint8_t> fixed_only = [&] {
    bit_writer f;
    put_block_header(&f, 1, 1);
    put_symbol(&f, fixed, 'z');
    put_symbol(&f, fixed, 256);
    return finish_bits(&f);
  }();
  for (const std::vector<uint8_t> *s : {&fixed_only, &stream}) {
    const int64_t before = host_allocations;
    ASSERT_EQ(decode(*s), 0);
    const int64_t count = host_allocations - before;
    for (int64_t fail_at = 0; fail_at < count; ++fail_at) {
      SCOPED_TRACE(fail_at);
      host_fatal_text.clear();
      host_fail_allocation(fail_at);
      EXPECT_TRUE(host_leaves_through_recovery([&] { decode(*s); }));
      host_fail_allocation(-1);
      EXPECT_EQ(host_fatal_text, "not enough memory");
      ASSERT_EQ(host_live_blocks, live_before_);
      EXPECT_EQ(held_table_set, nullptr);
    }
  }
}

// A dynamic header cut short anywhere, the run-length coded code lengths
// included (a repeat symbol whose count field is past the data): result 1,
// at the second end-of-data answer, not for what the missing bits might say.
TEST_F(Blocks, DynamicHeaderCutShort) {
  const std::vector<uint8_t> stream = zlib_deflate(text_data(3000, 5), 9);
  ASSERT_GT(stream.size(), 60u);
  for (size_t cut = 0; cut < 48; ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(decode(std::vector<uint8_t>(stream.begin(), stream.begin() + cut)), 1);
    EXPECT_EQ(host_end_answers, 2u);
  }
}

}  // namespace
