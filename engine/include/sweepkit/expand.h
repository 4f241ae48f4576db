// Range-shorthand expansion of a page text before its links are extracted.
#pragma once

#include <cstddef>
#include <stdexcept>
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

// Thrown by the bounded KAKUTYO when the shorthands of a text would add more
// than the allowed number of code units.
class ExpansionTooLarge : public std::length_error {
 public:
  ExpansionTooLarge() : std::length_error("range-shorthand expansion too large") {}
};

// KAKUTYO that throws ExpansionTooLarge as soon as the names its shorthands
// put in place of themselves come to more than `maxGrowth` code units in all
// (each shorthand of a few characters becomes some 340), so that a page made of
// shorthands cannot take memory hundreds of times its size.
std::u16string KAKUTYO(std::u16string_view S, std::size_t maxGrowth);

// The bounded KAKUTYO over the bytes of an ASCII-compatible text, such as
// UTF-8: every character the expansion looks for or writes is ASCII, so on the
// bytes of a UTF-8 text it gives the bytes of KAKUTYO of that text, and throws
// exactly when that would (growth counts the same, one byte per added unit).
std::string KAKUTYO(std::string_view S, std::size_t maxGrowth);

// The same into `out`, which it replaces, so a caller expanding many texts
// keeps the room from one to the next. REQUIRES: `out` is not a part of `S`.
void KAKUTYO(std::string_view S, std::size_t maxGrowth, std::string& out);

}  // namespace sweepkit
