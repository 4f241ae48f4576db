// The report's command line: its options and the --help text.
#pragma once

#include <string>
#include <vector>

#include "sweepkit/texts.h"

namespace sweepkit::report {

struct Options {
  std::u16string folder;
  std::u16string marker{kDefaultMarker};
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

}  // namespace sweepkit::report
