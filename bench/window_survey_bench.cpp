// The window's survey against the report's on the same generated site: the
// survey command from click to counts, and the folder change with its marker
// pass, each through the main window on the offscreen platform with its own
// Qt host (progress bar, pending-message steps), beside the command-line
// report's whole survey; and the same for the whole-site survey (the window's
// survey command with its whole-site check box on, against `--site`). The
// window should cost at most 1.2 times the report.
//   sweepkit_window_bench --benchmark_filter=10000
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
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

void BM_ReportSiteSurvey(benchmark::State& state) { sweepkit::bench::runReportSurvey(state, true); }
BENCHMARK(BM_ReportSiteSurvey)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The survey command with the whole-site check box on: the survey on its
// worker, the window waiting in its event loop, then the lists shown.
void BM_WindowSiteSurvey(benchmark::State& state) {
  SiteStats stats;
  const auto folder = cachedSite(static_cast<std::size_t>(state.range(0)), &stats);
  const auto form = windowOn(folder);
  if (!form->wholeSite()) form->CheckBox1->click();
  if (form->checkExternal()) form->CheckBox2->click();
  if (!form->wholeSite() || form->checkExternal()) {
    state.SkipWithError("the whole-site survey could not be chosen");
    return;
  }
  for (auto _ : state) {
    form->BitBtn5Click();
    if (form->Edit2->text().isEmpty()) state.SkipWithError("survey failed");
  }
  countPages(state, stats);
}
BENCHMARK(BM_WindowSiteSurvey)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  // The choices the window remembers (the whole-site survey among them) go
  // to a throw-away folder, not the user's settings.
  QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
