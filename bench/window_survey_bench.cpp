// The window's survey against the report's on the same generated site: the
// survey command from click to counts, and the folder change with its marker
// pass, each through the main window on the offscreen platform with its own
// Qt host (progress bar, pending-message steps), beside the command-line
// report's whole survey. The window should cost at most 1.2 times the report.
//   sweepkit_window_bench --benchmark_filter=10000
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <memory>

#include "form1.h"
#include "report_survey.h"
#include "site_generator.h"

namespace {

using sweepkit::bench::cachedSite;
using sweepkit::bench::countPages;
using sweepkit::bench::SiteStats;

// The main window started on the generated site, shown, as the program starts it.
std::unique_ptr<sweepkit::ui::TForm1> windowOn(const std::filesystem::path& folder) {
  QDir::setCurrent(QString::fromStdString(folder.string()));
  auto form = std::make_unique<sweepkit::ui::TForm1>();
  form->show();
  QCoreApplication::processEvents();
  return form;
}

void BM_ReportSurvey(benchmark::State& state) { sweepkit::bench::runReportSurvey(state); }
BENCHMARK(BM_ReportSurvey)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// "① HTMLリンク調査": the survey command of the window, every page selected.
void BM_WindowSurvey(benchmark::State& state) {
  SiteStats stats;
  const auto folder = cachedSite(static_cast<std::size_t>(state.range(0)), &stats);
  const auto form = windowOn(folder);
  for (auto _ : state) {
    form->BitBtn5Click();
    if (form->Edit2->text().isEmpty()) state.SkipWithError("survey failed");
  }
  countPages(state, stats);
}
BENCHMARK(BM_WindowSurvey)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder change onto the same folder: both file lists re-read, every page
// selected and the marker pass over every page. A double click into a folder
// runs this twice.
void BM_WindowFolderChange(benchmark::State& state) {
  SiteStats stats;
  const auto folder = cachedSite(static_cast<std::size_t>(state.range(0)), &stats);
  const auto form = windowOn(folder);
  for (auto _ : state) {
    form->DirectoryListBox1Change();
    if (form->ListBox1->count() != static_cast<int>(stats.pages)) {
      state.SkipWithError("marker pass failed");
    }
  }
  countPages(state, stats);
}
BENCHMARK(BM_WindowFolderChange)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
