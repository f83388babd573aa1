/*
 * Checks the CRC-32 table and incremental update against the standard reflected table, the known
 * check value and zlib, then the byte routines: overlapping forward copy, low-byte fill, bounded
 * comparison and bounded, always-terminated text copy. The CRC tests share the global
 * crc32_register, so each presets it to all ones, feeds bytes and complements it at the end. Each
 * CRC test builds the table first, because crc32_update reads crc32_table.
 */
#include "core/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "core/byte_routines.h"
#include "tests/host/deflate_writer.h"

namespace {

// Gives the finished CRC as a caller would compute it; for size 0 the preset is complemented
// straight back, so the result is 0.
uint32_t crc_of(const uint8_t *data, uint32_t size) {
  crc32_register = 0xFFFFFFFFu;
  crc32_update(data, size);
  return ~crc32_register;
}

TEST(Crc32, TableMatchesTheZipTable) {
  build_crc32_table();
  EXPECT_EQ(crc32_table[0], 0u);
  EXPECT_EQ(crc32_table[1], 0x77073096u);
  EXPECT_EQ(crc32_table[128], 0xEDB88320u);
  EXPECT_EQ(crc32_table[255], 0x2D02EF8Du);
  // Against the usual form of the table computation.
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Eight right shifts, xoring the reflected polynomial whenever a one bit drops off; for n =
    // 128 the bit reaches position 0 after seven shifts and the eighth yields exactly 0xEDB88320,
    // matching the spot check above.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    ASSERT_EQ(crc32_table_entry(n), c) << n;
  }
}

TEST(Crc32, KnownValuesAndEmptyInput) {
  build_crc32_table();
  const uint8_t check[] = "123456789";
  // Only the nine digits are fed, not the string's terminator; 0xCBF43926 is the standard CRC-32
  // check value for them.
  EXPECT_EQ(crc_of(check, 9), 0xCBF43926u);
  EXPECT_EQ(crc_of(check, 0), 0u);
  crc32_register = 0x12345678u;
  // A zero-length update must leave any register value as it was, not just the preset.
  crc32_update(check, 0);
  EXPECT_EQ(crc32_register, 0x12345678u);
}

TEST(Crc32, PiecesGiveTheSameCrcAsZlib) {
  build_crc32_table();
  std::vector<uint8_t> data = binary_data(100000, 7);
  const uint32_t expected =
      static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
  EXPECT_EQ(crc_of(data.data(), static_cast<uint32_t>(data.size())), expected);
  // Sizes that do not divide 100000 leave a short last piece, e.g. 4099 gives 24 full pieces and
  // 1624 bytes.
  for (uint32_t piece : {1u, 3u, 7u, 8u, 13u, 2048u, 4099u}) {
    crc32_register = 0xFFFFFFFFu;
    for (size_t at = 0; at < data.size(); at += piece) {
      uint32_t n = static_cast<uint32_t>(std::min<size_t>(piece, data.size() - at));
      crc32_update(data.data() + at, n);
    }
    EXPECT_EQ(~crc32_register, expected) << "piece " << piece;
  }
}

TEST(ByteRoutines, CopyGoesForwardByteByByte) {
  uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The regions overlap by six bytes; a forward byte-by-byte copy rereads bytes it has just
  // written, so the pair 1,2 repeats like a back-reference of distance 2, where memmove would give
  // 1,2,1,2,3,4,5,6.
  EXPECT_EQ(copy_buffer(buffer + 2, buffer, 6), buffer + 2);
  const uint8_t expected[8] = {1, 2, 1, 2, 1, 2, 1, 2};
  EXPECT_EQ(memcmp(buffer, expected, 8), 0);
  EXPECT_EQ(copy_buffer(buffer, nullptr, 0), buffer);
}

TEST(ByteRoutines, FillTakesTheLowByte) {
  uint8_t buffer[6] = {9, 9, 9, 9, 9, 9};
  // Only the low byte 0xAB of 0x1AB is stored, and the 9s at both ends show the count of 4 is kept
  // exactly.
  EXPECT_EQ(fill_bytes(buffer + 1, 0x1AB, 4), buffer + 1);
  const uint8_t expected[6] = {9, 0xAB, 0xAB, 0xAB, 0xAB, 9};
  EXPECT_EQ(memcmp(buffer, expected, 6), 0);
  EXPECT_EQ(fill_bytes(buffer, 0, 0), buffer);
  EXPECT_EQ(buffer[0], 9);
}

TEST(ByteRoutines, DifferStopsAtTheFirstDifference) {
  struct {
    const char *a, *b;
    uint32_t n;
    int result;
  } cases[] = {
      {"AUTO", "AUTO", 4, 0}, {"AUTO", "AUTX", 4, 1}, {"AUTO", "XUTO", 4, 1},
      {"AUTO", "AUTX", 3, 0}, {"A", "B", 0, 0},
  };
  // A count of 3 ignores the differing fourth byte and a count of 0 compares nothing, so both give
  // 0.
  for (const auto &c : cases) EXPECT_EQ(bytes_differ(c.a, c.b, c.n), c.result) << c.a << c.b;
  // The text ends at its third byte: the comparison stops there. A buffer
  // exactly three bytes long lets the address sanitizer catch a read past it.
  std::vector<uint8_t> text = {'N', 'O', 0};
  EXPECT_EQ(bytes_differ("NOAUTO", text.data(), 6), 1);
}

}  // namespace

// The room includes the terminator, so at most room - 1 characters are copied: "abc" with room 3
// gives "ab" and returns 2, room 1 gives an empty string.
TEST(ByteRoutines, CopyTextIsBoundedAndAlwaysTerminated) {
  struct Case {
    const char *source;
    uint32_t room;
    const char *expected;
    uint32_t copied;
  } cases[] = {
      {"abc", 10, "abc", 3}, {"abc", 4, "abc", 3}, {"abc", 3, "ab", 2},
      {"abc", 1, "", 0},     {"", 5, "", 0},       {"abcdef", 2, "a", 1},
  };
  for (const Case &c : cases) {
    char destination[12];
    // The '#' marks make any byte written past the room visible to the loop below.
    memset(destination, '#', sizeof destination);
    EXPECT_EQ(copy_text(destination, c.source, c.room), c.copied) << c.source << " " << c.room;
    EXPECT_STREQ(destination, c.expected);
    // Nothing is written behind the room.
    for (uint32_t i = c.room; i < sizeof destination; ++i) EXPECT_EQ(destination[i], '#') << i;
  }
  // Room 0 writes nothing at all; a source without a terminator is read no
  // further than the room allows.
  char untouched = '#';
  EXPECT_EQ(copy_text(&untouched, "abc", 0), 0u);
  EXPECT_EQ(untouched, '#');
  const char unterminated[3] = {'x', 'y', 'z'};
  char three[3];
  // Room 3 copies x and y and puts the terminator at index 2, returning 2.
  EXPECT_EQ(copy_text(three, unterminated, 3), 2u);
  EXPECT_STREQ(three, "xy");
}
