// sweepkit-report --site: the whole-site survey of a site's root folder.
//
// Surveys every folder under FOLDER at once and writes its broken links,
// external links, garbage files (safe to delete), mentioned files (unreached
// but named in some text file) and unreached pages as plain text with headings
// or as one JSON object. Exit status as the single-folder report: 0 when
// nothing is broken, 1 when something is, 2 when it could not run or finish.
// With --check-external, the external links are checked over HTTP as well
// (external_report.h) and a broken one counts as broken.
// Its arguments are parsed with the folder survey's (arguments.h).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "arguments.h"
#include "sweepkit/file_system.h"
#include "sweepkit/linkcheck/http_transport.h"
#include "sweepkit/survey_session.h"

namespace sweepkit::report {

// The report's whole-site survey on `session`: the folder of `options` made
// the base folder and the session's whole-site command run with the options'
// site addresses, address guess and external-link check (through
// `transport`; nullptr: the system's HTTP client), the command the window
// runs. Throws EngineError when the folder cannot be listed.
void surveySite(const Options& options, SurveySession& session,
                links::HttpTransport* transport = nullptr);

// Runs the whole-site report on `fs`; the report to `out`, errors, read
// failures and the progress bar (when `progressBar`) to `err`. With
// --check-external the external links are checked through `transport`
// (nullptr: the system's HTTP client). Returns the exit status.
int runSite(const Options& options, FileSystem& fs, std::ostream& out, std::ostream& err,
            bool progressBar, links::HttpTransport* transport = nullptr);

}  // namespace sweepkit::report
