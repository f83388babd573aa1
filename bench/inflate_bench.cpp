// Decodes the same raw Deflate data with this decoder and with zlib's
// inflate (window bits -15), on text-like and binary data, and prints the
// throughput of each and their ratio.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "inflate/inflate.h"
#include "tests/host/deflate_writer.h"
#include "tests/support/host_core.h"

namespace {

const size_t kDataSize = 6 << 20;

struct corpus {
  std::vector<uint8_t> original;
  std::vector<uint8_t> packed;
};

const corpus &get_corpus(int kind) {
  static corpus corpora[2];
  corpus &c = corpora[kind];
  if (c.original.empty()) {
    c.original = kind == 0 ? text_data(kDataSize, 1) : binary_data(kDataSize, 2);
    c.packed = zlib_deflate(c.original, 6);
  }
  return c;
}

const char *kind_name(int kind) {
  return kind == 0 ? "text" : "binary";
}

// Memory mode: the whole stream into one destination, as zlib below.
void BM_decoder(benchmark::State &state) {
  const corpus &c = get_corpus(static_cast<int>(state.range(0)));
  std::vector<uint8_t> destination(c.original.size());
  size_t written = 0;
  for (auto _ : state) {
    int result = host_inflate_memory(c.packed.data(), c.packed.size(), destination.data(),
                                     destination.size(), &written);
    benchmark::DoNotOptimize(result);
  }
  if (written != c.original.size() || destination != c.original)
    state.SkipWithError("wrong output");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.original.size()));
  state.SetLabel(kind_name(static_cast<int>(state.range(0))));
}

// Extraction mode: input in 2048-byte reads, output through the 2048-byte
// buffer and its flush (which only resets the buffer here).
void BM_decoder_buffered(benchmark::State &state) {
  const corpus &c = get_corpus(static_cast<int>(state.range(0)));
  host_collect_output = false;
  for (auto _ : state) {
    int result = host_inflate(c.packed.data(), c.packed.size(), nullptr, 2048);
    benchmark::DoNotOptimize(result);
  }
  host_collect_output = true;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.original.size()));
  state.SetLabel(kind_name(static_cast<int>(state.range(0))));
}

void BM_zlib(benchmark::State &state) {
  const corpus &c = get_corpus(static_cast<int>(state.range(0)));
  std::vector<uint8_t> destination(c.original.size());
  z_stream s = {};
  inflateInit2(&s, -15);
  for (auto _ : state) {
    inflateReset(&s);
    s.next_in = const_cast<Bytef *>(c.packed.data());
    s.avail_in = static_cast<uInt>(c.packed.size());
    s.next_out = destination.data();
    s.avail_out = static_cast<uInt>(destination.size());
    int rc = inflate(&s, Z_FINISH);
    benchmark::DoNotOptimize(rc);
  }
  inflateEnd(&s);
  if (destination != c.original) state.SkipWithError("wrong output");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.original.size()));
  state.SetLabel(kind_name(static_cast<int>(state.range(0))));
}

// Repetitions, interleaved (see main); the ratio table takes the medians.
BENCHMARK(BM_decoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9);
BENCHMARK(BM_decoder_buffered)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)
    ->Repetitions(9);
BENCHMARK(BM_zlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9);

// Console output plus a record of MB/s per benchmark run for the ratio table.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const std::string key = run.run_name.function_name + "/" + run.run_name.args;
      mb_per_s[key].push_back(static_cast<double>(kDataSize) / seconds / 1e6);
    }
  }
  // The median over the repetitions; 0 when the benchmark did not run.
  double median(const std::string &key) {
    std::vector<double> v = mb_per_s[key];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }
  std::map<std::string, std::vector<double>> mb_per_s;
};

}  // namespace

int main(int argc, char **argv) {
  host_init();
  // Interleave the repetitions of all benchmarks, so that a slow spell of
  // the machine does not fall on one side of the ratio only.
  std::vector<char *> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printf("\nmedians of 9 interleaved runs; ratio = decoder / zlib\n");
  printf("%-8s %14s %14s %14s %10s %10s\n", "data", "decoder MB/s", "buffered MB/s", "zlib MB/s",
         "ratio", "buffered");
  for (int kind = 0; kind < 2; ++kind) {
    const std::string arg = std::to_string(kind);
    const double ours = reporter.median("BM_decoder/" + arg);
    const double buffered = reporter.median("BM_decoder_buffered/" + arg);
    const double zlib = reporter.median("BM_zlib/" + arg);
    if (zlib <= 0) continue;
    printf("%-8s %14.1f %14.1f %14.1f %10.2f %10.2f\n", kind_name(kind), ours, buffered, zlib,
           ours / zlib, buffered / zlib);
  }
  return 0;
}
