// Whole surveys of generated sites through the command-line report's code
// path, and the time to read the same page bytes, which bounds any survey.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "report.h"
#include "report_survey.h"
#include "site_generator.h"
#include "sweepkit/file_system.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/text.h"

namespace {

using sweepkit::bench::cachedSite;
using sweepkit::bench::SiteStats;

void BM_Survey(benchmark::State& state) { sweepkit::bench::runReportSurvey(state); }
BENCHMARK(BM_Survey)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading every page whole, as `cat` would: the floor under any survey.
void BM_ReadPageBytes(benchmark::State& state) {
  SiteStats stats;
  const auto folder = cachedSite(static_cast<std::size_t>(state.range(0)), &stats);
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  }
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    std::uint64_t total = 0;
    for (const auto& page : pages) {
      std::ifstream in(page, std::ios::binary);
      while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount()) {
        total += static_cast<std::uint64_t>(in.gcount());
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(stats.pageBytes) * state.iterations());
}
BENCHMARK(BM_ReadPageBytes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page of about 1 MB holding range(0) distinct "#name" links, half of them
// to names the page defines: every anchor is tested against the page's text.
void BM_AnchorHeavyPage(benchmark::State& state) {
  const auto anchors = static_cast<std::size_t>(state.range(0));
  std::string page = "<html><head><meta charset=\"utf-8\"></head><body>\n";
  for (std::size_t i = 0; i < anchors; ++i) {
    page += "<a href=\"#s" + std::to_string(i) + "\">go</a>\n";
    if (i % 2 == 0) page += "<a name=\"s" + std::to_string(i) + "\"></a>\n";
  }
  page +=
      "<p>" + std::string(page.size() < (1u << 20) ? (1u << 20) - page.size() : 0, 'x') + "</p>\n";
  sweepkit::MemoryFileSystem fs(sweepkit::PathStyle::Posix, u"/");
  fs.addFolder(u"/site");
  fs.addFile(u"/site/index.htm", page);
  sweepkit::report::Options options;
  options.folder = u"/site";
  options.json = true;
  for (auto _ : state) {
    std::ostringstream out, err;
    const int status = sweepkit::report::run(options, fs, out, err, false);
    if (status == sweepkit::report::kExitFailed) state.SkipWithError("survey failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(page.size()) * state.iterations());
}
BENCHMARK(BM_AnchorHeavyPage)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
