// Streams from independent encoders (zlib at every level and strategy,
// zopfli fixtures) decode to the original, whatever way the input arrives.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "inflate/inflate.h"
#include "tests/host/deflate_writer.h"
#include "tests/host/leak_checked_test.h"
#include "tests/support/host_core.h"

namespace {

class Encoders : public LeakCheckedTest {
 protected:
  // Decodes in reads of 2048, 1 and 333 bytes and in memory mode; every
  // way must give the original.
  void expect_decodes_to(const std::vector<uint8_t> &stream, const std::vector<uint8_t> &original) {
    // Read size 1 makes every byte a separate read. Read size 333 puts read boundaries at offsets
    // that drift against any power-of-two unit, so each way reaches different refill paths.
    for (uint32_t read_size : {2048u, 1u, 333u}) {
      SCOPED_TRACE(read_size);
      std::vector<uint8_t> out;
      ASSERT_EQ(host_inflate(stream.data(), stream.size(), &out, read_size), 0);
      ASSERT_EQ(out.size(), original.size());
      ASSERT_TRUE(out == original);
    }
    // The call is told it has only original.size() bytes of room. The 16 extra bytes of 0xEE lie
    // past that room.
    std::vector<uint8_t> destination(original.size() + 16, 0xEE);
    size_t written = 0;
    ASSERT_EQ(host_inflate_memory(stream.data(), stream.size(), destination.data(), original.size(),
                                  &written),
              0);
    ASSERT_EQ(written, original.size());
    // Only the first original.size() bytes are compared, so the bytes past the room are not
    // checked here.
    ASSERT_TRUE(std::equal(original.begin(), original.end(), destination.begin()));
  }
};

struct data_kind {
  const char *name;
  std::vector<uint8_t> (*make)(size_t, uint32_t);
};

// The seed is ignored; the output is one run of zeros of the full size.
std::vector<uint8_t> zeros(size_t size, uint32_t) {
  return std::vector<uint8_t>(size, 0);
}

std::vector<uint8_t> noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> v(size);
  uint32_t s = seed;
  // Each byte is the low 8 bits of the next value from next_random, which advances s in place. A
  // fixed seed gives the same bytes on every run.
  for (auto &b : v) b = static_cast<uint8_t>(next_random(&s));
  return v;
}

// Skewed bytes: long Huffman codes (up to 15 bits) in Huffman-only streams.
std::vector<uint8_t> skewed(size_t size, uint32_t seed) {
  std::vector<uint8_t> v(size);
  uint32_t s = seed;
  for (auto &b : v) {
    uint32_t r = next_random(&s);
    int k = 0;
    // k counts 1 bits in a row, up to 40. Each loop shifts out the tested bit and puts fresh
    // random bits in from bit 23 up, so a run can go on past the word's first bits. Each larger k
    // needs one more 1 bit, so high values are rarer than low ones.
    while ((r & 1) && k < 40) {
      r = (r >> 1) | (next_random(&s) << 23);
      ++k;
    }
    // k from 0 to 40 maps to the values 1, 6, 11, up to 201.
    b = static_cast<uint8_t>(k * 5 + 1);
  }
  return v;
}

const data_kind kinds[] = {{"text", text_data},
                           {"binary", binary_data},
                           {"zeros", zeros},
                           {"noise", noise},
                           {"skewed", skewed}};

TEST_F(Encoders, ZlibEveryLevelAndStrategy) {
  struct {
    const char *name;
    int level, strategy;
  } settings[] = {{"level 0 (stored)", 0, Z_DEFAULT_STRATEGY},
                  {"level 1", 1, Z_DEFAULT_STRATEGY},
                  {"level 2", 2, Z_DEFAULT_STRATEGY},
                  {"level 3", 3, Z_DEFAULT_STRATEGY},
                  {"level 4", 4, Z_DEFAULT_STRATEGY},
                  {"level 5", 5, Z_DEFAULT_STRATEGY},
                  {"level 6", 6, Z_DEFAULT_STRATEGY},
                  {"level 7", 7, Z_DEFAULT_STRATEGY},
                  {"level 8", 8, Z_DEFAULT_STRATEGY},
                  {"level 9", 9, Z_DEFAULT_STRATEGY},
                  {"fixed", 6, Z_FIXED},
                  {"Huffman only", 6, Z_HUFFMAN_ONLY},
                  {"RLE", 6, Z_RLE},
                  {"filtered", 6, Z_FILTERED}};
  for (const data_kind &kind : kinds) {
    // Sizes 0 and 1 test the empty and one-byte edge cases. 100000 spans several 32768-byte
    // windows.
    for (size_t size : {size_t{0}, size_t{1}, size_t{100000}}) {
      // The seed 17 is fixed, so any failure reproduces with the same data.
      std::vector<uint8_t> original = kind.make(size, 17);
      for (const auto &setting : settings) {
        SCOPED_TRACE(::testing::Message() << kind.name << " " << size << " " << setting.name);
        expect_decodes_to(zlib_deflate(original, setting.level, setting.strategy), original);
      }
    }
  }
}

std::vector<uint8_t> read_file(const std::string &path) {
  std::vector<uint8_t> v;
  FILE *f = fopen(path.c_str(), "rb");
  // A missing file gives an empty vector, which the ASSERT_FALSE in ZopfliFixtures then reports.
  if (f == nullptr) return v;
  uint8_t chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) v.insert(v.end(), chunk, chunk + n);
  fclose(f);
  return v;
}

TEST_F(Encoders, ZopfliFixtures) {
  // Made by tests/host/fixtures/make_zopfli_fixtures.sh; zlib's inflate
  // gives the reference output.
  for (const char *name : {"text", "period32k", "runs", "small", "empty"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> stream = read_file(std::string(SFX_FIXTURE_DIR) + "/" + name + ".deflate");
    ASSERT_FALSE(stream.empty());
    std::vector<uint8_t> original;
    // The fixture's expected output comes from zlib's inflate. If zlib rejects the stream, the
    // test stops there.
    ASSERT_TRUE(zlib_inflate(stream, &original));
    expect_decodes_to(stream, original);
  }
}

TEST_F(Encoders, TruncatedStreamsNeverPassAsWhole) {
  std::vector<uint8_t> original = text_data(40000, 23);
  std::vector<uint8_t> stream = zlib_deflate(original, 6);
  // The step is 1 + cut / 16. For example, cuts 0 to 16 go by 1, cut 32 goes to 34, and cut 160
  // goes to 170. The start is tested densely and the rest more sparsely. The whole stream and the
  // cut that drops only the last byte are never tried.
  for (size_t cut = 0; cut + 1 < stream.size(); cut += 1 + cut / 16) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> part(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(cut));
    std::vector<uint8_t> out;
    const int result = host_inflate(part.data(), part.size(), &out, 512);
    // Bits of the missing data may read as block type 3 or a bad code (2).
    EXPECT_TRUE(result != 0 || out != original) << result;
    if (result != 0) {  // only whole windows reached the output
      // On failure, any partial window is dropped, so the output length is a multiple of 32768.
      EXPECT_EQ(out.size() % 32768, 0u);
      EXPECT_LE(out.size(), original.size());
      // Whatever was delivered must be an exact prefix of the original.
      EXPECT_TRUE(std::equal(out.begin(), out.end(), original.begin()));
    }
  }
}

}  // namespace
