#include "progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace sweepkit::report {
namespace {

std::string bar(std::size_t filled, std::size_t done, std::size_t total) {
  return "\r[" + std::string(filled, '#') + std::string(40 - filled, ' ') + "] " +
         std::to_string(done) + '/' + std::to_string(total);
}

const std::string kClear = '\r' + std::string(72, ' ') + '\r';

// The folder survey's bar: nothing for a short page list, a redraw only when
// the filled part grows, and gone from the line once a pass is done.
TEST(ProgressBar, FolderSurveyBarClearsItselfAtTheEndOfEachPass) {
  std::ostringstream err;
  ReportHost host(err, true);
  host.progress(0, 19);
  host.progress(19, 19);
  EXPECT_EQ(err.str(), "");

  for (std::size_t done = 0; done <= 80; ++done) host.progress(done, 80);
  std::string expected;
  for (std::size_t filled = 0; filled <= 40; ++filled) expected += bar(filled, filled * 2, 80);
  EXPECT_EQ(err.str(), expected + kClear);

  err.str("");
  host.progress(0, 80);  // the next pass starts on a fresh bar
  host.showMessage(u"x");
  EXPECT_EQ(err.str(), bar(0, 0, 80) + kClear + "x\n");

  std::ostringstream quiet;
  ReportHost pipe(quiet, false);
  for (std::size_t done = 0; done <= 30; ++done) pipe.progress(done, 30);
  EXPECT_EQ(quiet.str(), "");
}

// The site survey's bar: drawn from the first file on, left on the line at
// the end of a phase until the caller clears it.
TEST(ProgressBar, SiteSurveyBarStaysUntilCleared) {
  std::ostringstream err;
  SiteBar progress(err, true);
  progress.progress(0, 0);
  progress.progress(0, 3);
  progress.progress(0, 5);  // the file count grows while the folders are listed
  progress.progress(5, 5);
  progress.progress(5, 5);
  EXPECT_EQ(err.str(), bar(0, 0, 3) + bar(40, 5, 5) + bar(40, 5, 5));
  progress.clearBar();
  progress.clearBar();
  EXPECT_EQ(err.str(), bar(0, 0, 3) + bar(40, 5, 5) + bar(40, 5, 5) + kClear);
}

}  // namespace
}  // namespace sweepkit::report
