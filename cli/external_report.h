// The whole-site report's external links: their JSON array and their text
// section, with what the external-link check found when it ran (the session's
// whole-site command runs it with --check-external).
#pragma once

#include <iosfwd>
#include <vector>

#include "sweepkit/site_rows.h"
#include "sweepkit/site_survey.h"

namespace sweepkit::report {

// The JSON array of the external links: page and link, and for a checked one
// its status, code (0 when no HTTP answer) and final address ("" when none).
void writeExternalJson(const site::ExternalLinks& external, std::ostream& out);

// The text section of the External rows `external`. Unless `checked`, one line
// per page and link; when checked, one group per link as written, the worst
// first, led by its state and followed by the pages that hold it.
void writeExternalText(const SiteRows& external, bool checked, std::ostream& out);

}  // namespace sweepkit::report
