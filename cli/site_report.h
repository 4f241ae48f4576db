// sweepkit-report --site: the whole-site survey of a site's root folder.
//
// Surveys every folder under FOLDER at once and writes its broken links,
// external links, garbage files (safe to delete), mentioned files (unreached
// but named in some text file) and unreached pages as plain text with headings
// or as one JSON object. Exit status as the single-folder report: 0 when
// nothing is broken, 1 when something is, 2 when it could not run or finish.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "sweepkit/file_system.h"

namespace sweepkit::report {

struct SiteReportOptions {
  std::u16string folder;
  std::vector<std::u16string> siteUrls;
  bool json = false;
  bool help = false;
};

// True when the arguments ask for the whole-site report (a "--site" before any "--").
bool wantsSiteReport(const std::vector<std::string>& args);

// Parses the arguments after the program name. On bad usage returns false and sets *error.
bool parseSiteArguments(const std::vector<std::string>& args, SiteReportOptions* options,
                        std::string* error);

// The --site --help text.
std::string siteUsage();

// Runs the whole-site report on `fs`; the report to `out`, errors, read
// failures and the progress bar (when `progressBar`) to `err`. Returns the exit status.
int runSite(const SiteReportOptions& options, FileSystem& fs, std::ostream& out, std::ostream& err,
            bool progressBar);

// The whole command: parse, run on the host's file system, print.
int siteMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool errIsTerminal);

}  // namespace sweepkit::report
