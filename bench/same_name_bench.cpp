// The whole-site survey of K folders that each hold a read-me naming its own
// name, all of them named by the home page: every read-me is a mentioned file
// named in K texts. Time and peak memory should grow linearly in K.
//
//   build/bench/sweepkit_bench --benchmark_filter=SameNamedMentions
//
// peak_rss_MiB is the process's peak so far: the sizes run smallest first, so
// each figure is the peak of its own size (run the filter alone).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sweepkit/file_system.h"
#include "sweepkit/site_survey.h"
#include "sweepkit/text.h"

namespace {

namespace fs = std::filesystem;

// K folders d00000 … each with readme.txt that names readme.txt, and an
// index.html that names it too; made once per K under the temporary folder.
fs::path sameNamedTree(std::size_t k) {
  const fs::path folder =
      fs::temp_directory_path() / ("sweepkit-bench-readmes-" + std::to_string(k));
  const fs::path marker = folder.string() + ".complete";
  if (fs::exists(marker)) return folder;
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "index.html") << "<p>Each folder has a readme.txt.</p>\n";
  for (std::size_t i = 0; i < k; ++i) {
    std::string name = std::to_string(i);
    name = "d" + std::string(5 - std::min<std::size_t>(5, name.size()), '0') + name;
    fs::create_directory(folder / name);
    std::ofstream(folder / name / "readme.txt") << "See readme.txt in every folder.\n";
  }
  std::ofstream(marker) << k;
  return folder;
}

void BM_SameNamedMentions(benchmark::State& state) {
  const auto k = static_cast<std::size_t>(state.range(0));
  const fs::path folder = sameNamedTree(k);
  const auto files = sweepkit::newNativeFileSystem();
  std::size_t named = 0;
  for (auto _ : state) {
    const auto result =
        sweepkit::site::surveySite(*files, sweepkit::fromNativeName(folder.string()), {}, nullptr);
    named = 0;
    for (const auto& mention : result.mentioned) named += mention.in.size();
    benchmark::DoNotOptimize(named);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["mention_entries"] = static_cast<double>(named);
}
BENCHMARK(BM_SameNamedMentions)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
