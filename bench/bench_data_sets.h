// The data sets both decoder benchmarks run, natively and under Wine: text
// and binary at levels 1, 6 and 9, Huffman codes only, fixed codes only, long
// runs of one byte, stored data and many small fixed blocks, each with the
// raw Deflate stream zlib makes of it.
#pragma once
#include <stdint.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "tests/host/deflate_writer.h"

const size_t kDataSize = 4 << 20;

struct data_set {
  const char *name;
  std::vector<uint8_t> original;
  std::vector<uint8_t> packed;
};

// Long runs of one byte: runs of 1 to 64 KB, a few short pieces between.
inline std::vector<uint8_t> run_data(size_t size, uint32_t seed) {
  std::vector<uint8_t> out;
  uint32_t s = seed;
  while (out.size() < size) {
    out.insert(out.end(), 1024 + next_random(&s) % 65536, static_cast<uint8_t>(next_random(&s)));
    for (int i = next_random(&s) % 8; i > 0; --i)
      out.push_back(static_cast<uint8_t>(next_random(&s)));
  }
  out.resize(size);
  return out;
}

// Incompressible bytes.
inline std::vector<uint8_t> noise_data(size_t size, uint32_t seed) {
  std::vector<uint8_t> out(size);
  uint32_t s = seed;
  for (uint8_t &b : out) b = static_cast<uint8_t>(next_random(&s));
  return out;
}

// Fixed codes, a block ended (Z_BLOCK) after every piece bytes of input.
inline std::vector<uint8_t> small_fixed_blocks(const std::vector<uint8_t> &data, size_t piece) {
  z_stream s = {};
  deflateInit2(&s, 6, Z_DEFLATED, -15, 9, Z_FIXED);
  std::vector<uint8_t> out(deflateBound(&s, static_cast<uLong>(data.size())) * 2 + 4096);
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  for (size_t at = 0; at < data.size(); at += piece) {
    s.next_in = const_cast<Bytef *>(data.data() + at);
    s.avail_in = static_cast<uInt>(std::min(piece, data.size() - at));
    deflate(&s, at + piece >= data.size() ? Z_FINISH : Z_BLOCK);
  }
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Every data set, in the order the benchmarks report them.
inline std::vector<data_set> make_data_sets() {
  const std::vector<uint8_t> text = text_data(kDataSize, 1);
  const std::vector<uint8_t> binary = binary_data(kDataSize, 2);
  const std::vector<uint8_t> runs = run_data(kDataSize, 3);
  const std::vector<uint8_t> noise = noise_data(kDataSize, 4);
  return {{"text -1", text, zlib_deflate(text, 1)},
          {"text -6", text, zlib_deflate(text, 6)},
          {"text -9", text, zlib_deflate(text, 9)},
          {"binary -1", binary, zlib_deflate(binary, 1)},
          {"binary -6", binary, zlib_deflate(binary, 6)},
          {"binary -9", binary, zlib_deflate(binary, 9)},
          {"huffman only", text, zlib_deflate(text, 6, Z_HUFFMAN_ONLY)},
          {"fixed only", text, zlib_deflate(text, 6, Z_FIXED)},
          {"runs", runs, zlib_deflate(runs, 6)},
          {"stored", noise, zlib_deflate(noise, 0)},
          {"small blocks", text, small_fixed_blocks(text, 256)}};
}
