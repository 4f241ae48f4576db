// The report's command line for both of its surveys: the folder survey and,
// with --site, the whole-site survey. One option table serves both; an option
// of the other survey is an unknown option.
#pragma once

#include <string>
#include <vector>

#include "sweepkit/linkcheck/external_check.h"
#include "sweepkit/texts.h"

namespace sweepkit::report {

struct Options {
  bool site = false;  // the whole-site survey (--site)
  std::u16string folder;
  std::u16string marker{kDefaultMarker};
  std::vector<std::u16string> pages;     // empty: every page
  std::vector<std::u16string> siteUrls;  // --site-url: prefixes that stand for FOLDER
  bool guessSiteUrl = true;              // off with --no-site-url-guess
  bool json = false;
  bool checkExternal = false;       // --check-external: ask the network about external links
  bool externalFailuresOk = false;  // timeouts and DNS failures leave the exit status alone
  links::ExternalCheckOptions external;
  bool help = false;
  bool version = false;
};

// True when the arguments ask for the whole-site report (a "--site" before any "--").
bool wantsSiteReport(const std::vector<std::string>& args);

// Parses the arguments after the program name, for the survey wantsSiteReport
// chooses. Texts are native bytes (they round-trip through fromNativeName). On
// bad usage returns false and sets *error; options->site is set either way.
bool parseArguments(const std::vector<std::string>& args, Options* options, std::string* error);

// The --help text of the folder survey.
std::string usage();

// The --site --help text.
std::string siteUsage();

// The help text of the survey `options` asks for.
std::string usageFor(const Options& options);

}  // namespace sweepkit::report
