// sweepkit-report: the survey of a site folder for scripts and CI.
//
// Surveys FOLDER the way the window does after choosing that folder and
// running the survey command with every page selected (or only the pages named
// with --page), then writes the lists as plain text or as one JSON object.
// Exit status: 0 when the survey finished with no broken link, 1 when it
// finished and found broken links, 2 when it could not run or finish.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "sweepkit/file_system.h"

namespace sweepkit::report {

inline constexpr int kExitClean = 0;
inline constexpr int kExitBrokenLinks = 1;
inline constexpr int kExitFailed = 2;

struct Options {
  std::u16string folder;
  std::u16string marker = u"&&&";
  std::vector<std::u16string> pages;  // empty: every page
  bool json = false;
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name. Texts are native bytes (they
// round-trip through fromNativeName). On bad usage returns false and sets *error.
bool parseArguments(const std::vector<std::string>& args, Options* options, std::string* error);

// The --help text.
std::string usage();

// Runs the report on `fs`. Writes the report to `out`, errors, missing-page
// reports and the progress bar (when `progressBar` is set) to `err`.
// Returns the exit status.
int run(const Options& options, FileSystem& fs, std::ostream& out, std::ostream& err,
        bool progressBar);

// The whole command: parse, run on the host's file system, print.
int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         bool errIsTerminal);

}  // namespace sweepkit::report
