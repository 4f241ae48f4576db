// sweepkit-report --site --check-external: the site's external links checked
// over HTTP, written with the rest of the whole-site report, and what they do
// to its exit status.
#pragma once

#include <iosfwd>
#include <optional>
#include <vector>

#include "arguments.h"
#include "sweepkit/linkcheck/http_transport.h"
#include "sweepkit/linkcheck/link_status.h"
#include "sweepkit/site_survey.h"

namespace sweepkit::report {

// One entry per external link of the survey, in its order: the result, or
// nullopt for a link not checked (another scheme, relative, excluded).
using ExternalResults = std::vector<std::optional<links::LinkResult>>;

// Checks `external` as `options` ask, through `transportOrNull` (nullptr: the
// system's HTTP client), with a progress bar on `err` when `progressBar`.
// Returns nullopt after saying why on `err` when this build cannot check.
std::optional<ExternalResults> checkExternal(const Options& options,
                                             const std::vector<site::ExternalLink>& external,
                                             std::ostream& err, bool progressBar,
                                             links::HttpTransport* transportOrNull);

// True when `results` hold a link that makes the exit status 1: anything but
// ok and redirect; with `failuresOk`, timeouts and DNS failures aside.
bool externalBroken(const ExternalResults& results, bool failuresOk);

// The JSON array of the external links: page and link, and with results their
// status, code (0 when no HTTP answer) and final address ("" when none).
void writeExternalJson(const std::vector<site::ExternalLink>& external,
                       const ExternalResults* resultsOrNull, std::ostream& out);

// The text section of the external links. Without results, one line per page
// and link; with them, one group per link as written, the worst first, led by
// its state and followed by the pages that hold it.
void writeExternalText(const std::vector<site::ExternalLink>& external,
                       const ExternalResults* resultsOrNull, std::ostream& out);

}  // namespace sweepkit::report
