#include "report.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>

#include "json_writer.h"
#include "progress_bar.h"
#include "site_report.h"
#include "sweepkit/cores.h"
#include "sweepkit/error.h"
#include "sweepkit/side_task.h"
#include "sweepkit/survey_session.h"
#include "sweepkit/text.h"
#include "text_writer.h"

#ifndef SWEEPKIT_VERSION
#define SWEEPKIT_VERSION "0.0.0"
#endif

namespace sweepkit::report {
namespace {

// Selects the pages named with --page instead of every page. False, with the
// reason on `err`, when one is not in the page list.
bool selectNamedPages(const std::vector<std::u16string>& names, ItemList& pages,
                      std::ostream& err) {
  pages.clearSelection();
  for (const std::u16string& name : names) {
    const auto& items = pages.items();
    const auto it = std::find(items.begin(), items.end(), name);
    // Names are compared exactly, letter case included, and the first one not found ends the run
    // before any survey.
    if (it == items.end()) {
      err << "ページがありません: " << toNativeName(name) << " (no such page in the page list)\n";
      return false;
    }
    pages.setSelected(static_cast<std::size_t>(it - items.begin()), true);
  }
  return true;
}

}  // namespace

// A survey kept until the process ends (AfterReport::KeepUntilExit): still
// reachable from here, so a leak check at exit does not count it.
SurveySession* keptUntilExit = nullptr;

int finishOutput(std::ostream& out, std::ostream& err, int status) {
  // Flushed before the test: a buffered write may fail only when it reaches the device, so an
  // earlier test could miss a full disk.
  out.flush();
  if (out) return status;
  err << "sweepkit-report: 書き出せません。 (could not write the output)\n";
  return kExitFailed;
}

int run(const Options& options, FileSystem& fs, std::ostream& out, std::ostream& err,
        bool progressBar, AfterReport after) {
  ReportHost host(err, progressBar);
  auto owned = std::make_unique<SurveySession>(fs, host);
  SurveySession& session = *owned;
  SurveyState& state = session.state();
  // The JSON up to its files is made on a thread of its own while the survey
  // command seeks the orphans and reads the folder again, which leave the
  // lists it holds as they are.
  std::string jsonStart;
  SideTask jsonStarter([&] { jsonStart = jsonHead(session); });
  const auto startJsonHead = [&] {
    if (options.json && usableCores() >= 2) jsonStarter.start();
  };
  try {
    state.markerText = options.marker;
    session.openFolder(resolvePath(fs.currentDirectory(), options.folder, fs.style()));
    if (!options.pages.empty() && !selectNamedPages(options.pages, state.pageList.items(), err)) {
      return kExitFailed;
    }
    session.surveyCommand(startJsonHead);
  } catch (const EngineError& e) {
    host.clearBar();
    err << toNativeName(e.message()) << '\n';
    return kExitFailed;
  }

  if (options.json) {
    jsonStarter.finish();
    writeJson(session, std::move(jsonStart), out);
  } else {
    writeText(session, out);
  }
  const bool complete = state.brokenLinks.empty() && session.missingPages().empty();
  const int status = finishOutput(out, err, complete ? kExitClean : kExitBrokenLinks);
  // Nothing uses the session after this; it is never destroyed.
  if (after == AfterReport::KeepUntilExit) keptUntilExit = owned.release();
  return status;
}

int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         bool errIsTerminal) {
  Options options;
  std::string error;
  if (!parseArguments(args, &options, &error)) {
    err << "sweepkit-report: " << error << "\n\n" << usageFor(options);
    return kExitFailed;
  }
  if (options.help) {
    out << usageFor(options);
    return finishOutput(out, err, kExitClean);
  }
  if (options.version) {
    out << "sweepkit-report " << SWEEPKIT_VERSION << '\n';
    return finishOutput(out, err, kExitClean);
  }
  const auto fs = newNativeFileSystem();
  if (options.site) return runSite(options, *fs, out, err, errIsTerminal);
  return run(options, *fs, out, err, errIsTerminal, AfterReport::KeepUntilExit);
}

}  // namespace sweepkit::report
