// The report as plain text: the base folder, each selected page with its
// marker result, then the linked list, the broken links beside their pages,
// the orphans and the folder's files, each under the window's heading.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "sweepkit/survey.h"

namespace sweepkit::report {

// `missing`: the selected pages that were missing during the survey.
void writeText(const SurveyState& state, const std::vector<std::u16string>& missing,
               std::ostream& out);

}  // namespace sweepkit::report
