// The report program under a limit on its memory: a page whose range
// shorthands would expand hundreds of times its size ends the survey with the
// usual error naming the page, and running out of memory anywhere ends it with
// a message, both with the could-not-finish status, never an abort.
#include <gtest/gtest.h>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "report.h"

namespace sweepkit::report {
namespace {

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string err;
};

// Runs the report program (the whole-site survey when `site`) on `folder` with
// its address space limited to `limitBytes`; its standard output is dropped.
Outcome runLimited(const std::string& folder, rlim_t limitBytes, bool site) {
  const std::filesystem::path errPath = folder + ".err";
  const pid_t child = ::fork();
  if (child == 0) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const rlimit limit{limitBytes, limitBytes};
    if (devNull < 0 || errFd < 0 || ::dup2(devNull, 1) < 0 || ::dup2(errFd, 2) < 0 ||
        ::setrlimit(RLIMIT_AS, &limit) != 0) {
      ::_exit(120);
    }
    if (site) {
      ::execl(SWEEPKIT_REPORT_BINARY, SWEEPKIT_REPORT_BINARY, "--site", "--json", folder.c_str(),
              static_cast<char*>(nullptr));
    } else {
      ::execl(SWEEPKIT_REPORT_BINARY, SWEEPKIT_REPORT_BINARY, "--json", folder.c_str(),
              static_cast<char*>(nullptr));
    }
    ::_exit(121);
  }
  Outcome outcome;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(errPath, std::ios::binary);
  outcome.err.assign(std::istreambuf_iterator<char>(in), {});
  return outcome;
}

TEST(ReportProgram, TooMuchMemoryEndsWithAMessageAndStatusTwo) {
  struct Case {
    const char* name;
    std::string unit;    // repeated to make the page
    std::size_t bytes;   // page size
    rlim_t limit;        // address space allowed
    std::string errHas;  // expected in standard error
  };
  const Case cases[] = {
      // 4 MB of shorthands would expand to over 1 GB of text.
      {"shorthands", "<a href=\"A-Z.wav\">", 4u << 20, 384u << 20,
       "/index.htm は範囲の略記が多すぎて調べられません。"},
      // An ordinary page too large to decode within the limit.
      {"out of memory", "<a href=\"x.gif\">", 16u << 20, 64u << 20,
       "メモリが足りません。 (out of memory)"},
  };
  char pattern[] = "/tmp/sweepkit-memory-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  for (const Case& c : cases) {
    const std::string folder = root + "/" + std::to_string(&c - cases);
    std::filesystem::create_directories(folder);
    {
      std::ofstream page(folder + "/index.htm", std::ios::binary);
      for (std::size_t written = 0; written < c.bytes; written += c.unit.size()) page << c.unit;
    }
    // Both surveys, the whole-site one reading pages on worker threads.
    for (const bool site : {false, true}) {
      const Outcome outcome = runLimited(folder, c.limit, site);
      EXPECT_EQ(outcome.status, kExitFailed) << c.name << " site " << site << ": " << outcome.err;
      EXPECT_NE(outcome.err.find(c.errHas), std::string::npos)
          << c.name << " site " << site << ": " << outcome.err;
    }
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace sweepkit::report
#endif
