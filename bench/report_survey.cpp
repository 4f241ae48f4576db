/*
 * Times report runs over a generated site, which is fetched before the loop so that making it
 * stays out of the timing, then turns the site's page totals into rates.
 */
#include "report_survey.h"

#include <sstream>

#include "report.h"
#include "site_report.h"
#include "sweepkit/file_system.h"
#include "sweepkit/text.h"

namespace sweepkit::bench {

void countPages(benchmark::State& state, const SiteStats& stats) {
  state.SetBytesProcessed(static_cast<int64_t>(stats.pageBytes) * state.iterations());
  // kIsRate divides by the elapsed time: 1000 pages over 5 iterations in 2 s show as 2500.
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(stats.pages) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void runReportSurvey(benchmark::State& state, bool wholeSite) {
  SiteStats stats;
  const auto folder = cachedSite(static_cast<std::size_t>(state.range(0)), &stats);
  const auto fs = newNativeFileSystem();
  report::Options options;
  options.folder = fromNativeName(folder.string());
  options.json = true;
  options.site = wholeSite;
  for (auto _ : state) {
    std::ostringstream out, err;
    // report::run is the folder report whatever the options say; the
    // program's entry picks the whole-site report by --site, as done here.
    const int status = wholeSite ? report::runSite(options, *fs, out, err, false)
                                 : report::run(options, *fs, out, err, false);
    // Only this status stops the benchmark; a run ending with another one is still timed.
    if (status == report::kExitFailed) state.SkipWithError("survey failed");
    benchmark::DoNotOptimize(out);
  }
  // Must follow the loop, as iterations() is 0 until it starts.
  countPages(state, stats);
}

}  // namespace sweepkit::bench
