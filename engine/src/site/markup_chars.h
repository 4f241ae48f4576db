// Character classes and small comparisons shared by the markup readers
// (tokenizer, style sheet and script scanners, reference decoding, URL
// resolution) and by what reads the escapes of links (link repair, the near
// miss search). All ASCII: markup syntax is ASCII whatever the page's charset.
#pragma once

#include <cstddef>
#include <string_view>

#include "sweepkit/letter_case.h"

namespace sweepkit::site::markup {

inline bool isSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}
inline bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool isAlnum(char16_t c) { return isAsciiLetter(c) || isDigit(c); }
// The value of a hex digit, or -1: of character references and %XX escapes.
inline int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// True when `text` at `at` starts with `word` (ASCII, lower case) in any letter case.
inline bool startsWithFolded(std::u16string_view text, std::size_t at, std::u16string_view word) {
  return at <= text.size() && startsWithIgnoringCase(text.substr(at), word, CaseRule::Ascii);
}

}  // namespace sweepkit::site::markup
