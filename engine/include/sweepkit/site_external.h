// The whole-site survey's optional last step: the site's external links
// checked over HTTP (nothing leaves the machine unless a caller runs it).
#pragma once

#include "sweepkit/linkcheck/external_check.h"
#include "sweepkit/site_survey.h"

namespace sweepkit::site {

// Checks each external link of `result` as `options` ask and stores the
// outcome in its `check`; a link not checked (another scheme, relative,
// excluded, or not reached before a cancel) keeps none. Progress counts the
// distinct addresses. Returns what the check did.
links::ExternalCheck checkExternalLinks(SiteResult& result,
                                        const links::ExternalCheckOptions& options,
                                        links::HttpTransport& transport,
                                        links::CheckProgress* progressOrNull);

// True when a checked external link of `result` counts as broken: anything
// but ok and redirect; with `networkFailuresOk`, timeouts and DNS failures aside.
bool externalBroken(const SiteResult& result, bool networkFailuresOk);

}  // namespace sweepkit::site
