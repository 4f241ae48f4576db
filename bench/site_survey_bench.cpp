// The whole-site survey on generated trees, against the single-folder survey
// of the same pages and against reading every text file whole.
//
//   build/bench/sweepkit_bench --benchmark_filter='BM_Survey|BM_ReadPageBytes|Site|ReadTree'
//
// 100k pages: SWEEPKIT_BENCH_BIG=1 and --benchmark_filter=SiteSurveyTree/100000.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "site_generator.h"
#include "sweepkit/file_system.h"
#include "sweepkit/site_survey.h"
#include "sweepkit/text.h"
#include "tree_generator.h"

namespace {

using sweepkit::bench::cachedSite;
using sweepkit::bench::cachedTree;

void surveyFolder(benchmark::State& state, const std::filesystem::path& folder,
                  std::uint64_t bytes) {
  const auto fs = sweepkit::newNativeFileSystem();
  std::size_t pages = 0;
  for (auto _ : state) {
    const auto result =
        sweepkit::site::surveySite(*fs, sweepkit::fromNativeName(folder.string()), {}, nullptr);
    pages = result.pages.size();
    benchmark::DoNotOptimize(result.garbage.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// Trees of sections in folders, with a known truth.
void BM_SiteSurveyTree(benchmark::State& state) {
  sweepkit::bench::TreeTruth truth;
  const auto folder = cachedTree(static_cast<std::size_t>(state.range(0)), &truth);
  surveyFolder(state, folder, truth.textBytes);
}
BENCHMARK(BM_SiteSurveyTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
// 100k pages (about 1.1 GB of pages) only when SWEEPKIT_BENCH_BIG is set.
const bool kBigRegistered = [] {
  if (std::getenv("SWEEPKIT_BENCH_BIG")) {
    benchmark::RegisterBenchmark("BM_SiteSurveyTree/100000", BM_SiteSurveyTree)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  return true;
}();

// The flat site that BM_Survey surveys folder by folder: the same pages both ways.
void BM_SiteSurveyFlat(benchmark::State& state) {
  sweepkit::bench::SiteStats stats;
  const auto folder = cachedSite(static_cast<std::size_t>(state.range(0)), &stats);
  surveyFolder(state, folder, stats.pageBytes);
}
BENCHMARK(BM_SiteSurveyFlat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every text file of a tree read whole, as `cat` would.
void BM_ReadTreeText(benchmark::State& state) {
  sweepkit::bench::TreeTruth truth;
  const auto folder = cachedTree(static_cast<std::size_t>(state.range(0)), &truth);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const auto ext = entry.path().extension();
    if (ext == ".html" || ext == ".css" || ext == ".js") files.push_back(entry.path());
  }
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    std::uint64_t total = 0;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount()) {
        total += static_cast<std::uint64_t>(in.gcount());
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(truth.textBytes) * state.iterations());
}
BENCHMARK(BM_ReadTreeText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
