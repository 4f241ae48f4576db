// Range-shorthand expansion of a page text before its links are extracted.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit {

// KAKUTYO: the page text `S` with every "href=" value rewritten into plain
// attributes (` href="value" `, or one ` href="name"` per name where the value
// holds "&&&" separators) and every range shorthand ("A-Z.wav", "a1-z1.wav",
// ...) inside a value replaced by the 26 names of its series. Text in front of
// each "href=" and after the last value comes through unchanged. Exact to the
// character; linear in the size of the result; cannot fail.
std::u16string KAKUTYO(std::u16string_view S);

}  // namespace sweepkit
