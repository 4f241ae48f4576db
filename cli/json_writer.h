// The report as one JSON object, and a small JSON writer for it: UTF-8 output,
// texts escaped so that a lone surrogate (a file name byte that is not UTF-8)
// survives as a \u escape.
#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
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

// Entries 0 .. count - 1 written to `out` in order, entry i being what
// `make(i, text)` appends to `text`: made into one buffer a block of entries
// at a time and written a block at once, so a list of many links costs few
// writes to the stream and no more room than one block.
template <typename Make>
void writeEntries(std::size_t count, const Make& make, std::ostream& out) {
  constexpr std::size_t kBlock = 256;  // entries a block
  std::string block;
  for (std::size_t from = 0; from < count; from += kBlock) {
    block.clear();
    const std::size_t end = std::min(count, from + kBlock);
    for (std::size_t i = from; i < end; ++i) make(i, block);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

// The report's start, up to its files: what a survey command has settled by
// the time it calls its linksDone (the caller may make it there, on another
// thread, while the orphans are sought).
std::string jsonHead(const SurveySession& session);

// The whole report of `session` after its survey command (base folder,
// pages, selected pages, markers, the selected pages that were missing, links,
// broken links with their pages, files, orphans and both counts), given its
// start `head` = jsonHead(session), made earlier: the files, orphans and
// counts are added to it.
void writeJson(const SurveySession& session, std::string head, std::ostream& out);

}  // namespace sweepkit::report
