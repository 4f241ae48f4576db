// sweepkit-report: the survey of a site folder for scripts and CI.
//
// Surveys FOLDER the way the window does when it opens on that folder and the
// survey command runs with every page selected (or only the pages named with
// --page), then writes the lists as plain text (text_writer.h) or as one JSON
// object (json_writer.h). Arguments are parsed in arguments.h; the progress
// bar and error lines come from the report's host (progress_bar.h).
// Exit status: 0 when the survey finished with no broken link and every
// selected page was there, 1 when it finished and found broken links or a
// selected page was missing, 2 when it could not run or finish, or the report
// could not be written.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "arguments.h"
#include "sweepkit/file_system.h"

namespace sweepkit::report {

inline constexpr int kExitClean = 0;
inline constexpr int kExitBrokenLinks = 1;  // or a selected page was missing
inline constexpr int kExitFailed = 2;

// What run() does with the survey's lists once the report is written: free
// them, or keep them for a process about to end, which gives all its memory
// back at once (freeing a large survey's millions of texts one by one takes
// a noticeable part of its time).
enum class AfterReport { Free, KeepUntilExit };

// Runs the report on `fs`. Writes the report to `out`, errors, missing-page
// reports and the progress bar (when `progressBar` is set) to `err`.
// Returns the exit status.
int run(const Options& options, FileSystem& fs, std::ostream& out, std::ostream& err,
        bool progressBar, AfterReport after = AfterReport::Free);

// Flushes `out` and returns `status`; a write that failed (a full disk, a
// closed pipe) is an error: said on `err`, exit status 2.
int finishOutput(std::ostream& out, std::ostream& err, int status);

// The whole command: parse, run on the host's file system, print.
int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         bool errIsTerminal);

}  // namespace sweepkit::report
