// sweepkit-report: the survey of a site folder for scripts and CI.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "report.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return sweepkit::report::main(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
