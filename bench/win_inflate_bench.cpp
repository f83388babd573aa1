// The decoder and the CRC-32 as the stub builds them, against zlib built for
// the same target, run side by side under Wine: the same data sets as the
// host benchmark, interleaved repetitions, medians of MB/s of output.
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "core/crc32.h"
#include "core/output_buffer.h"
#include "inflate/inflate.h"
#include "bench/bench_data_sets.h"
#include "tests/host/deflate_writer.h"
#include "tests/support/host_core.h"

namespace {

double now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Seconds per call of work, over enough calls to fill 0.2 s.
template <typename F>
double time_of(F work) {
  int calls = 0;
  const double start = now();
  double elapsed = 0;
  do {
    work();
    ++calls;
    elapsed = now() - start;
  } while (elapsed < 0.2);
  return elapsed / calls;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
  const int repetitions = argc > 1 ? atoi(argv[1]) : 7;
  host_init();
  build_crc32_table();
  const std::vector<data_set> sets = make_data_sets();
  const std::vector<uint8_t> &binary = sets[3].original;  // the CRC-32 runs over it
  const size_t rows = sets.size() + 1;
  std::vector<std::vector<double>> ours(rows), theirs(rows);
  std::vector<uint8_t> destination(kDataSize);
  z_stream s = {};
  inflateInit2(&s, -15);

  for (int r = 0; r < repetitions; ++r) {
    for (size_t i = 0; i < sets.size(); ++i) {
      const data_set &d = sets[i];
      // Alternate which side goes first, so that neither always runs warm.
      for (int side = 0; side < 2; ++side) {
        if ((side ^ (r & 1)) == 0) {
          size_t written = 0;
          ours[i].push_back(time_of([&] {
            host_inflate_memory(d.packed.data(), d.packed.size(), destination.data(),
                                destination.size(), &written);
          }));
          if (written != d.original.size() || destination != d.original) {
            printf("wrong output from the decoder: %s\n", d.name);
            return 1;
          }
        } else {
          theirs[i].push_back(time_of([&] {
            inflateReset(&s);
            s.next_in = const_cast<Bytef *>(d.packed.data());
            s.avail_in = static_cast<uInt>(d.packed.size());
            s.next_out = destination.data();
            s.avail_out = static_cast<uInt>(destination.size());
            inflate(&s, Z_FINISH);
          }));
          if (destination != d.original) {
            printf("wrong output from zlib: %s\n", d.name);
            return 1;
          }
        }
      }
    }
    // CRC-32 over 2048-byte pieces, as the flush runs it.
    uLong reference = 0;
    ours[rows - 1].push_back(time_of([&] {
      crc32_register = 0xFFFFFFFFu;
      for (size_t at = 0; at < binary.size(); at += 2048) crc32_update(binary.data() + at, 2048);
    }));
    theirs[rows - 1].push_back(time_of([&] {
      reference = crc32(0, nullptr, 0);
      for (size_t at = 0; at < binary.size(); at += 2048)
        reference = crc32(reference, binary.data() + at, 2048);
    }));
    if (~crc32_register != reference) {
      printf("wrong CRC\n");
      return 1;
    }
  }
  inflateEnd(&s);

  printf("medians of %d interleaved runs, MB/s of output; ratio = ours / zlib %s\n", repetitions,
         zlibVersion());
  printf("%-14s %10s %10s %8s\n", "data", "ours", "zlib", "ratio");
  for (size_t i = 0; i < rows; ++i) {
    const double a = kDataSize / median(ours[i]) / 1e6;
    const double b = kDataSize / median(theirs[i]) / 1e6;
    printf("%-14s %10.1f %10.1f %8.2f\n", i < sets.size() ? sets[i].name : "crc32", a, b, a / b);
  }
  return 0;
}
