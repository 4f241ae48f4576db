/*
 * Folds and compares text one UTF-16 unit at a time through foldLetter, so folding never changes a
 * length; the prefix and suffix tests cut a piece of equal size and hand it to equalIgnoringCase.
 */
#include "sweepkit/letter_case.h"

namespace sweepkit {

std::u16string foldCase(std::u16string_view text, CaseRule rule) {
  std::u16string out(text);
  for (char16_t& c : out) c = foldLetter(c, rule);
  return out;
}

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b, CaseRule rule) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldLetter(a[i], rule) != foldLetter(b[i], rule)) return false;
  }
  return true;
}

bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix, CaseRule rule) {
  return text.size() >= prefix.size() &&
         equalIgnoringCase(text.substr(0, prefix.size()), prefix, rule);
}

bool endsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix, CaseRule rule) {
  // The size test comes first because the unsigned subtraction would wrap for a longer suffix.
  return text.size() >= suffix.size() &&
         equalIgnoringCase(text.substr(text.size() - suffix.size()), suffix, rule);
}

}  // namespace sweepkit
