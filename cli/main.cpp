// sweepkit-report: the survey of a site folder for scripts and CI.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "report.h"

namespace {

// The report, with running out of memory anywhere ended by a message and the
// could-not-finish status instead of an abort.
int runReport(const std::vector<std::string>& args, bool errIsTerminal) {
  try {
    return sweepkit::report::main(args, std::cout, std::cerr, errIsTerminal);
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "\nメモリが足りません。 (out of memory)" << std::endl;
    return sweepkit::report::kExitFailed;
  }
}

}  // namespace

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "sweepkit/text.h"

// Windows hands the arguments over as UTF-16; the report takes native bytes,
// which on Windows are UTF-8. Its output is the same bytes as on every other
// host: binary mode, so a line ends in "\n", not "\r\n".
int wmain(int argc, wchar_t** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(sweepkit::utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return runReport(args, _isatty(_fileno(stderr)) != 0);
}

#else
#include <unistd.h>

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return runReport(args, ::isatty(STDERR_FILENO) == 1);
}
#endif
