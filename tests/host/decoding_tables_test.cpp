// The table builder: results, root widths, table shapes, and that every code
// of a built set leads to its symbol.
#include <gtest/gtest.h>

#include <vector>

#include "core/recovery.h"
#include "inflate/decoder_state.h"
#include "tests/host/deflate_writer.h"
#include "tests/support/host_core.h"

namespace {

// width goes in as the requested root width and comes back as the width the builder chose.
struct built_set {
  int32_t result;
  lookup_entry *root;
  uint32_t width;
};

// Builds with the given lengths as a literal/length code (simple count 257)
// or, when distance is set, as a distance code (simple count 0).
built_set build(const std::vector<int> &lengths, uint32_t request, bool distance = false) {
  std::vector<uint16_t> l(lengths.begin(), lengths.end());
  // The root starts out pointing at s itself, so the over-subscribed case can see that the builder
  // never wrote the root pointer.
  built_set s = {-1, reinterpret_cast<lookup_entry *>(&s), request};  // sentinel root
  if (distance) {
    // A simple count of 0 maps every symbol through the distance tables; 257 makes symbols 0..256
    // literals and the end code, as check_codes expects.
    s.result = build_decoding_tables(l.data(), static_cast<uint16_t>(l.size()), 0, distance_base,
                                     distance_extra_bits, &s.root, &s.width);
  } else {
    s.result = build_decoding_tables(l.data(), static_cast<uint16_t>(l.size()), 257, length_base,
                                     length_extra_bits, &s.root, &s.width);
  }
  return s;
}

// Deflate packs Huffman codes most significant bit first into an LSB-first stream, so the decoder
// sees them reversed: code 110 of length 3 becomes 011.
uint32_t reverse_bits(uint32_t code, int n) {
  uint32_t r = 0;
  for (int i = 0; i < n; ++i) r |= ((code >> i) & 1u) << (n - 1 - i);
  return r;
}

// Follows the bit-reversed code through the set as the decoder does; the
// bits taken in total land in *taken.
const lookup_entry *look_up(const built_set &s, uint32_t bits, int *taken) {
  const lookup_entry *e = s.root + (bits & low_bit_masks[s.width]);
  int used = 0;
  // Any op above OP_LITERAL other than OP_INVALID counts as a link; op - OP_LINK is the subtable's
  // width and the link's bits are the root bits already used.
  while (e->op > OP_LITERAL && e->op != OP_INVALID) {
    used += e->bits;
    const uint32_t k = e->op - OP_LINK;
    e = e->subtable + ((bits >> used) & low_bit_masks[k]);
  }
  *taken = used + e->bits;
  return e;
}

// Every slot of every table is filled; the entries add up to entries_out.
void check_tables_filled(const built_set &s, uint32_t *tables_out, uint32_t *entries_out) {
  // Widths: the root's, then those of the links in allocation order.
  std::vector<const lookup_entry *> tables;
  // Each table is preceded by one hidden entry whose subtable chains to the next allocation,
  // ending in null; that entry is the reason for the + 1 when entries are counted.
  for (const lookup_entry *t = s.root; t != nullptr; t = (t - 1)->subtable) tables.push_back(t);
  uint32_t entries = 0;
  std::vector<uint32_t> widths(tables.size(), 0);
  widths[0] = s.width;
  for (size_t i = 0; i < tables.size(); ++i) {
    // Widths are learned only from links in tables listed earlier, so a zero here means no earlier
    // slot pointed at this table.
    ASSERT_NE(widths[i], 0u) << "table " << i << " is never linked";
    for (uint32_t slot = 0; slot < (1u << widths[i]); ++slot) {
      const lookup_entry &e = tables[i][slot];
      // Zero bits marks a slot the builder never filled.
      ASSERT_NE(e.bits, 0) << "empty slot " << slot << " of table " << i;
      if (e.op > OP_LITERAL && e.op != OP_INVALID) {
        // A link must consume exactly the root width.
        EXPECT_EQ(e.bits, s.width);
        for (size_t j = 0; j < tables.size(); ++j) {
          if (tables[j] == e.subtable) widths[j] = e.op - OP_LINK;
        }
      }
    }
    entries += (1u << widths[i]) + 1;
  }
  *tables_out = static_cast<uint32_t>(tables.size());
  *entries_out = entries;
}

// Each used symbol's canonical code decodes to that symbol, taking exactly
// its length in bits.
void check_codes(const built_set &s, const std::vector<int> &lengths, bool distance) {
  // Canonical RFC 1951 codes, reversed below before the lookup as the stream would deliver them.
  std::vector<uint32_t> codes = canonical_codes(lengths);
  for (size_t sym = 0; sym < lengths.size(); ++sym) {
    if (lengths[sym] == 0) continue;
    int taken = 0;
    const lookup_entry *e = look_up(s, reverse_bits(codes[sym], lengths[sym]), &taken);
    ASSERT_EQ(taken, lengths[sym]) << "symbol " << sym;
    if (distance) {
      // Distance symbols 30 and 31 have no base and must decode as invalid.
      if (sym < 30) {
        EXPECT_EQ(e->op, distance_extra_bits[sym]) << sym;
        EXPECT_EQ(e->value, distance_base[sym]) << sym;
      } else {
        EXPECT_EQ(e->op, OP_INVALID) << sym;
      }
    } else if (sym < 256) {
      EXPECT_EQ(e->op, OP_LITERAL);
      EXPECT_EQ(e->value, sym);
    } else if (sym == 256) {
      EXPECT_EQ(e->op, OP_END_OF_BLOCK);
      EXPECT_EQ(e->value, 256);
    } else if (sym >= 286) {
      EXPECT_EQ(e->op, OP_INVALID) << sym;
    } else {
      EXPECT_EQ(e->op, length_extra_bits[sym - 257]) << sym;
      EXPECT_EQ(e->value, length_base[sym - 257]) << sym;
    }
  }
}

class DecodingTables : public ::testing::Test {
 protected:
  void SetUp() override {
    host_fail_allocation(-1);
    live_before_ = host_live_blocks;
  }
  // One live block is allocated per table, so a count differing from SetUp's means a test did not
  // free a set.
  void TearDown() override { EXPECT_EQ(host_live_blocks, live_before_) << "tables leaked"; }
  int32_t live_before_ = 0;
};

// The given lengths first, then rest_length for the others up to size.
std::vector<int> lengths_with(std::initializer_list<int> used, size_t size = 258,
                              int rest_length = 0) {
  // lengths_with({0, 3}) gives only symbol 1 a code, of length 3, among 258.
  std::vector<int> l(size, rest_length);
  size_t i = 0;
  for (int len : used) l[i++] = len;
  return l;
}

// The root width is the request clamped to the shortest and longest used length: request 7 with
// longest 5 gives 5, request 6 with shortest 7 gives 7. Three codes of length 1 sum to 3/2 of the
// code space (over-subscribed); lengths 1,2 sum to 3/4 (incomplete).
TEST_F(DecodingTables, ResultsAndRootWidths) {
  struct {
    const char *name;
    std::vector<int> lengths;
    uint32_t request;
    int32_t result;
    uint32_t width;
  } cases[] = {
      {"no code", std::vector<int>(258, 0), 9, TABLES_COMPLETE, 0},
      {"one code of length 1", lengths_with({1}), 9, TABLES_COMPLETE, 1},
      {"two codes of length 1", lengths_with({1, 1}), 9, TABLES_COMPLETE, 1},
      {"three codes of length 1", lengths_with({1, 1, 1}), 9, TABLES_OVERSUBSCRIBED, 1},
      {"1,2,2,2", lengths_with({1, 2, 2, 2}), 9, TABLES_OVERSUBSCRIBED, 2},
      {"1,2", lengths_with({1, 2}), 9, TABLES_INCOMPLETE, 2},
      {"one code of length 3", lengths_with({0, 3}), 9, TABLES_INCOMPLETE, 3},
      {"longest 5, request 7", lengths_with({2, 2, 2, 3, 4, 5, 5}), 7, TABLES_COMPLETE, 5},
      {"shortest 7, request 6", lengths_with({}, 128, 7), 6, TABLES_COMPLETE, 7},
      {"request 9 of lengths up to 15",
       lengths_with({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}), 9, TABLES_COMPLETE,
       9},
      {"request 1 of lengths up to 15",
       lengths_with({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}), 1, TABLES_COMPLETE,
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> lengths = c.lengths;
    lengths.resize(std::min<size_t>(lengths.size(), 288));
    const int32_t live = host_live_blocks;
    built_set s = build(lengths, c.request);
    EXPECT_EQ(s.result, c.result);
    EXPECT_EQ(s.width, c.width);
    if (c.result == TABLES_OVERSUBSCRIBED) {
      // An over-subscribed code must leave the root untouched and allocate nothing.
      EXPECT_EQ(s.root, reinterpret_cast<lookup_entry *>(&s)) << "root pointer written";
      EXPECT_EQ(host_live_blocks, live) << "allocated for an over-subscribed code";
      continue;
    }
    if (c.width == 0) {
      EXPECT_EQ(s.root, nullptr);
      free_decoding_tables(s.root);
      continue;
    }
    uint32_t tables = 0, entries = 0;
    check_tables_filled(s, &tables, &entries);
    // One block per table shows each table's hidden entry shares its block.
    EXPECT_EQ(host_live_blocks - live, static_cast<int32_t>(tables));
    check_codes(s, lengths, false);
    free_decoding_tables(s.root);
  }
}

// A code-length style set: all 19 symbols are simple and no base tables are passed. Its single
// code has length 1, so slot 1 is invalid but still takes one bit.
TEST_F(DecodingTables, SingleCodeOfLengthOne) {
  std::vector<uint16_t> lengths(19, 0);
  lengths[7] = 1;
  lookup_entry *root = nullptr;
  uint32_t width = 7;
  EXPECT_EQ(build_decoding_tables(lengths.data(), 19, 19, nullptr, nullptr, &root, &width),
            TABLES_COMPLETE);
  ASSERT_EQ(width, 1u);
  EXPECT_EQ(root[0].op, OP_LITERAL);
  EXPECT_EQ(root[0].value, 7);
  EXPECT_EQ(root[1].op, OP_INVALID);
  EXPECT_EQ(root[1].bits, 1);
  EXPECT_EQ(root[1].value, 7) << "a free slot keeps the last symbol's value";
  free_decoding_tables(root);
}

TEST_F(DecodingTables, FixedLiteralLengthCode) {
  const uint64_t bytes_before = host_allocated_bytes;
  // Request 7 equals the shortest fixed length, held by symbols 256..279.
  built_set s = build(fixed_literal_lengths(), 7);
  EXPECT_EQ(s.result, TABLES_COMPLETE);
  ASSERT_EQ(s.width, 7u);
  int direct = 0, one_bit = 0, two_bit = 0;
  for (int slot = 0; slot < 128; ++slot) {
    const int op = s.root[slot].op;
    direct += op <= OP_LITERAL;
    one_bit += op == OP_LINK + 1;
    two_bit += op == OP_LINK + 2;
  }
  // The 24 seven-bit codes sit directly in the root; the 152 eight-bit codes fill 76 one-bit
  // subtables and the 112 nine-bit codes 28 two-bit subtables, 128 root slots in all.
  EXPECT_EQ(direct, 24);
  EXPECT_EQ(one_bit, 76);
  EXPECT_EQ(two_bit, 28);
  uint32_t tables = 0, entries = 0;
  check_tables_filled(s, &tables, &entries);
  // Root plus 76 plus 28 gives 105 tables, and 129 + 76 * 3 + 28 * 5 = 497 entries; the byte count
  // shows nothing else is allocated.
  EXPECT_EQ(tables, 105u);
  EXPECT_EQ(entries, 497u);
  EXPECT_EQ(host_allocated_bytes - bytes_before, 497u * sizeof(lookup_entry));
  check_codes(s, fixed_literal_lengths(), false);
  free_decoding_tables(s.root);
}

TEST_F(DecodingTables, FixedDistanceCode) {
  // 30 five-bit codes leave 2 of 32 slots free; codes 30 (11110) and 31 (11111) reverse to slots
  // 15 and 31.
  built_set s = build(std::vector<int>(30, 5), 5, true);
  EXPECT_EQ(s.result, TABLES_INCOMPLETE);
  ASSERT_EQ(s.width, 5u);
  for (int slot = 0; slot < 32; ++slot) {
    EXPECT_EQ(s.root[slot].op == OP_INVALID, slot == 15 || slot == 31) << slot;
    EXPECT_EQ(s.root[slot].bits, 5);
  }
  check_codes(s, std::vector<int>(32, 5), true);  // codes 30 and 31 are the invalid ones
  // With a single table, the hidden entry before the root ends the chain.
  EXPECT_EQ(s.root[-1].subtable, nullptr);
  free_decoding_tables(s.root);
}

TEST_F(DecodingTables, LongCodesGoThroughOneLinkOfAtMostSixBits) {
  std::vector<int> lengths = lengths_with({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15});
  built_set s = build(lengths, 9);
  ASSERT_EQ(s.result, TABLES_COMPLETE);
  ASSERT_EQ(s.width, 9u);
  std::vector<uint32_t> codes = canonical_codes(lengths);
  // Symbols 9..15 have lengths 10..15, so past the 9-bit root they need 1 to 6 more bits.
  for (size_t sym = 9; sym < 16; ++sym) {
    // The low 9 bits of the reversed code index the root.
    const lookup_entry &link = s.root[reverse_bits(codes[sym], lengths[sym]) & 511];
    ASSERT_GT(link.op, OP_LINK);
    EXPECT_LE(link.op - OP_LINK, 6);
  }
  check_codes(s, lengths, false);
  free_decoding_tables(s.root);
}

// Random complete codes: split a random leaf until the code has n leaves.
std::vector<int> random_complete_lengths(uint32_t *state, int n, int max_length) {
  // Splitting a leaf deepens it and adds a sibling at the same depth, so the code stays complete;
  // a leaf at max_length is not split and another pick is drawn.
  std::vector<int> leaves = {0};
  while (static_cast<int>(leaves.size()) < n) {
    size_t pick = next_random(state) % leaves.size();
    if (leaves[pick] >= max_length) continue;
    int depth = ++leaves[pick];
    leaves.push_back(depth);
  }
  return leaves;
}

TEST_F(DecodingTables, RandomCodesDecodeEverySymbol) {
  uint32_t state = 12345;
  for (int round = 0; round < 300; ++round) {
    const bool distance = round % 3 == 0;
    const int symbols = distance ? 30 : 286;
    // n ranges from 2 to the alphabet size.
    const int n = 2 + static_cast<int>(next_random(&state) % static_cast<uint32_t>(symbols - 1));
    std::vector<int> leaves = random_complete_lengths(&state, n, 15);
    // Scatter the lengths over the symbols; drop one now and then to make
    // the code incomplete.
    std::vector<int> lengths(static_cast<size_t>(symbols), 0);
    std::vector<int> order(static_cast<size_t>(symbols));
    for (int i = 0; i < symbols; ++i) order[static_cast<size_t>(i)] = i;
    // Fisher-Yates shuffle of the symbol order.
    for (int i = symbols - 1; i > 0; --i) {
      std::swap(order[static_cast<size_t>(i)],
                order[next_random(&state) % static_cast<uint32_t>(i + 1)]);
    }
    const bool incomplete = round % 4 == 1;
    // Leaving the first leaf out leaves a gap in the code space, making the code incomplete.
    for (size_t i = incomplete ? 1 : 0; i < leaves.size(); ++i) {
      lengths[static_cast<size_t>(order[i])] = leaves[i];
    }
    const uint32_t request = 1 + next_random(&state) % 15;
    SCOPED_TRACE(::testing::Message() << "round " << round << " request " << request);
    built_set s = build(lengths, request, distance);
    const int longest = *std::max_element(lengths.begin(), lengths.end());
    // Dropping one of two length-1 leaves leaves a single length-1 code, which the builder reports
    // as complete, as in SingleCodeOfLengthOne.
    EXPECT_EQ(s.result, incomplete && longest != 1 ? TABLES_INCOMPLETE : TABLES_COMPLETE);
    uint32_t tables = 0, entries = 0;
    check_tables_filled(s, &tables, &entries);
    check_codes(s, lengths, distance);
    free_decoding_tables(s.root);
  }
}

// Each failure point must leave through recovery with the memory message and free every table
// already built.
TEST_F(DecodingTables, FailedAllocationFreesTheSetAndIsFatal) {
  // The fixed literal/length code allocates 105 tables: fail the root, one
  // in the middle and the last; then fail while another set is held.
  for (int64_t fail_at : {0, 1, 50, 104}) {
    SCOPED_TRACE(fail_at);
    host_fatal_text.clear();
    host_fail_allocation(fail_at);
    EXPECT_TRUE(host_leaves_through_recovery([] { build(fixed_literal_lengths(), 7); }));
    EXPECT_EQ(host_fatal_text, "not enough memory");
    EXPECT_EQ(host_live_blocks, live_before_);
  }
  // A set held in held_table_set must also be freed, and the global cleared, when a later build
  // fails.
  held_table_set = build(fixed_literal_lengths(), 7).root;
  host_fail_allocation(0);
  EXPECT_TRUE(host_leaves_through_recovery([] { build(std::vector<int>(30, 5), 5, true); }));
  EXPECT_EQ(held_table_set, nullptr);
  EXPECT_EQ(host_live_blocks, live_before_);
}

}  // namespace
