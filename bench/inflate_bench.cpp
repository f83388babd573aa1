// Runs this decoder and zlib side by side on the same raw Deflate data (one
// data set per argument: text and binary at levels 1, 6 and 9, Huffman codes
// only, fixed codes only, long runs of one byte, stored data, many small fixed
// blocks), the CRC-32 against zlib's crc32, and the whole path of one entry
// (2048-byte reads, decoding, CRC-32 of each 2048-byte flush) against zlib's
// streaming inflate plus crc32 with the same buffer sizes. Prints the medians
// of interleaved repetitions and their ratios.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/output_buffer.h"
#include "inflate/inflate.h"
#include "bench/bench_data_sets.h"
#include "tests/host/deflate_writer.h"
#include "tests/support/host_core.h"

namespace {

const int kRepetitions = 9;

std::vector<data_set> &data_sets() {
  static std::vector<data_set> sets;
  if (sets.empty()) sets = make_data_sets();
  return sets;
}

const data_set &set_of(const benchmark::State &state) {
  return data_sets()[static_cast<size_t>(state.range(0))];
}

// Memory mode: the whole stream into one destination, as zlib below.
void BM_decoder(benchmark::State &state) {
  const data_set &d = set_of(state);
  std::vector<uint8_t> destination(d.original.size());
  size_t written = 0;
  for (auto _ : state) {
    int result = host_inflate_memory(d.packed.data(), d.packed.size(), destination.data(),
                                     destination.size(), &written);
    benchmark::DoNotOptimize(result);
  }
  if (written != d.original.size() || destination != d.original)
    state.SkipWithError("wrong output");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.original.size()));
}

void BM_zlib(benchmark::State &state) {
  const data_set &d = set_of(state);
  std::vector<uint8_t> destination(d.original.size());
  z_stream s = {};
  inflateInit2(&s, -15);
  for (auto _ : state) {
    inflateReset(&s);
    s.next_in = const_cast<Bytef *>(d.packed.data());
    s.avail_in = static_cast<uInt>(d.packed.size());
    s.next_out = destination.data();
    s.avail_out = static_cast<uInt>(destination.size());
    int rc = inflate(&s, Z_FINISH);
    benchmark::DoNotOptimize(rc);
  }
  inflateEnd(&s);
  if (destination != d.original) state.SkipWithError("wrong output");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.original.size()));
}

// One entry as the extractor runs it: 2048-byte reads, the window drained
// into the 2048-byte output buffer, the CRC-32 of every flush and of the last
// partial buffer.
void BM_extract(benchmark::State &state) {
  const data_set &d = set_of(state);
  build_crc32_table();
  host_collect_output = false;
  host_crc_output = true;
  uint32_t crc = 0;
  for (auto _ : state) {
    crc32_register = 0xFFFFFFFFu;
    int result = host_inflate(d.packed.data(), d.packed.size(), nullptr, 2048);
    crc32_update(output_buffer, output_count);
    crc = ~crc32_register;
    benchmark::DoNotOptimize(result);
  }
  host_crc_output = false;
  host_collect_output = true;
  if (crc != crc32(0, d.original.data(), static_cast<uInt>(d.original.size())))
    state.SkipWithError("wrong CRC");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.original.size()));
}

// zlib's streaming inflate with the same buffer sizes, and crc32 over each
// 2048-byte output piece.
void BM_zlib_extract(benchmark::State &state) {
  const data_set &d = set_of(state);
  uint8_t input[2048], output[2048];
  z_stream s = {};
  inflateInit2(&s, -15);
  uLong crc = 0;
  for (auto _ : state) {
    inflateReset(&s);
    crc = crc32(0, nullptr, 0);
    size_t at = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
      if (s.avail_in == 0) {
        const size_t n = std::min<size_t>(sizeof input, d.packed.size() - at);
        memcpy(input, d.packed.data() + at, n);
        at += n;
        s.next_in = input;
        s.avail_in = static_cast<uInt>(n);
      }
      s.next_out = output;
      s.avail_out = sizeof output;
      rc = inflate(&s, Z_NO_FLUSH);
      crc = crc32(crc, output, static_cast<uInt>(sizeof output - s.avail_out));
    }
    benchmark::DoNotOptimize(crc);
  }
  inflateEnd(&s);
  if (crc != crc32(0, d.original.data(), static_cast<uInt>(d.original.size())))
    state.SkipWithError("wrong CRC");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.original.size()));
}

// CRC-32 over the binary data in 2048-byte pieces, as the flush runs it.
void BM_crc32(benchmark::State &state) {
  const std::vector<uint8_t> &data = data_sets()[4].original;
  build_crc32_table();
  for (auto _ : state) {
    crc32_register = 0xFFFFFFFFu;
    for (size_t at = 0; at < data.size(); at += 2048) crc32_update(data.data() + at, 2048);
    benchmark::DoNotOptimize(crc32_register);
  }
  if (~crc32_register != crc32(0, data.data(), static_cast<uInt>(data.size())))
    state.SkipWithError("wrong CRC");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_zlib_crc32(benchmark::State &state) {
  const std::vector<uint8_t> &data = data_sets()[4].original;
  uLong crc = 0;
  for (auto _ : state) {
    crc = crc32(0, nullptr, 0);
    for (size_t at = 0; at < data.size(); at += 2048) crc = crc32(crc, data.data() + at, 2048);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void all_sets(benchmark::internal::Benchmark *b) {
  for (int i = 0; i < 11; ++i) b->Arg(i);
  b->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(kRepetitions);
}
void extraction_sets(benchmark::internal::Benchmark *b) {
  b->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(kRepetitions);
}

BENCHMARK(BM_decoder)->Apply(all_sets);
BENCHMARK(BM_zlib)->Apply(all_sets);
BENCHMARK(BM_extract)->Apply(extraction_sets);
BENCHMARK(BM_zlib_extract)->Apply(extraction_sets);
BENCHMARK(BM_crc32)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(kRepetitions);
BENCHMARK(BM_zlib_crc32)->Unit(benchmark::kMillisecond)->MinTime(0.2)->Repetitions(kRepetitions);

// Console output plus a record of MB/s per benchmark run for the ratio table.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      const std::string key = run.run_name.function_name + "/" + run.run_name.args;
      mb_per_s[key].push_back(rate->second.value / 1e6);
    }
  }
  // The median over the repetitions; 0 when the benchmark did not run.
  double median(const std::string &key) {
    std::vector<double> v = mb_per_s[key];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  void print_row(const char *name, const std::string &ours, const std::string &theirs) {
    const double a = median(ours), b = median(theirs);
    if (a <= 0 || b <= 0) return;
    printf("%-22s %10.1f %10.1f %8.2f\n", name, a, b, a / b);
  }
  std::map<std::string, std::vector<double>> mb_per_s;
};

}  // namespace

int main(int argc, char **argv) {
  host_init();
  // Interleave the repetitions of all benchmarks, so that a slow spell of
  // the machine does not fall on one side of a ratio only.
  std::vector<char *> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\nmedians of the interleaved repetitions, MB/s of output; ratio = ours / zlib\n");
  printf("%-22s %10s %10s %8s\n", "data", "ours", "zlib", "ratio");
  for (size_t i = 0; i < data_sets().size(); ++i) {
    const std::string arg = std::to_string(i);
    reporter.print_row(data_sets()[i].name, "BM_decoder/" + arg, "BM_zlib/" + arg);
  }
  for (int i : {1, 4}) {
    const std::string arg = std::to_string(i);
    const std::string name = std::string("entry, ") + data_sets()[i].name;
    reporter.print_row(name.c_str(), "BM_extract/" + arg, "BM_zlib_extract/" + arg);
  }
  reporter.print_row("crc32", "BM_crc32/", "BM_zlib_crc32/");
  return 0;
}
