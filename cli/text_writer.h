// The report as plain text: the base folder, each selected page with its
// marker result, then the linked list, the broken links beside their pages,
// the orphans and the folder's files, each under the window's heading.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/survey_session.h"

namespace sweepkit::report {

// `text` as the report writes it out: native bytes, with what a terminal
// would act on written out (terminal_text.h).
std::string native(std::u16string_view text);

// The lists of `session` after its survey command.
void writeText(const SurveySession& session, std::ostream& out);

}  // namespace sweepkit::report
