// The report as one JSON object, and a small JSON writer for it: UTF-8 output,
// texts escaped so that a lone surrogate (a file name byte that is not UTF-8)
// survives as a \u escape.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/survey_session.h"

namespace sweepkit::report {

// The JSON string literal (with its quotes) of a UTF-16 text.
std::string jsonString(std::u16string_view text);

// jsonString(text) appended to `out`: a writer of many entries builds each in
// one buffer, with no string per text.
void appendJsonString(std::string& out, std::u16string_view text);

// The JSON array of `texts`, on one line: ["a", "b"].
std::string jsonArray(const std::vector<std::u16string>& texts);

// The whole report of `session` after its survey command: base folder,
// pages, selected pages, markers, the selected pages that were missing, links,
// broken links with their pages, files, orphans and both counts.
void writeJson(const SurveySession& session, std::ostream& out);

}  // namespace sweepkit::report
