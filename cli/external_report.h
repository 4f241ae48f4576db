// sweepkit-report --site --check-external: the site's external links checked
// over HTTP, written with the rest of the whole-site report, and what they do
// to its exit status.
#pragma once

#include <iosfwd>
#include <vector>

#include "arguments.h"
#include "sweepkit/linkcheck/http_transport.h"
#include "sweepkit/site_survey.h"

namespace sweepkit::report {

// Checks the external links of `result` as `options` ask (their `check`
// filled), through `transportOrNull` (nullptr: the system's HTTP client), with
// a progress bar on `err` when `progressBar`.
void checkExternal(const Options& options, site::SiteResult& result, std::ostream& err,
                   bool progressBar, links::HttpTransport* transportOrNull);

// The JSON array of the external links: page and link, and for a checked one
// its status, code (0 when no HTTP answer) and final address ("" when none).
void writeExternalJson(const std::vector<site::ExternalLink>& external, std::ostream& out);

// The text section of the external links. Unless `checked`, one line per page
// and link; when checked, one group per link as written, the worst first, led
// by its state and followed by the pages that hold it.
void writeExternalText(const std::vector<site::ExternalLink>& external, bool checked,
                       std::ostream& out);

}  // namespace sweepkit::report
