// Searching a text for a word made of a few ASCII characters, alike over UTF-16
// text and over the bytes of UTF-8 text: an ASCII byte of UTF-8 is always that
// character, so a search of the bytes finds what a search of the text finds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/find_unit.h"

namespace sweepkit {

// `ascii` as a text of `Char`s. REQUIRES: `ascii` holds only ASCII.
template <class Char>
std::basic_string<Char> asciiWord(std::string_view ascii) {
  return std::basic_string<Char>(ascii.begin(), ascii.end());
}

// The first occurrence of `word` in `text` at or after `from`, or npos. Looks
// for the word's last character first: the words searched for end in one
// that is rare in pages ("=", "&", a quote), where their first letters are
// common, so few candidates are compared. REQUIRES: `word` is not empty.
template <class Char>
std::size_t findWord(std::basic_string_view<Char> text, std::basic_string_view<Char> word,
                     std::size_t from) {
  const std::size_t n = word.size();
  if (n == 1) return findUnit(text, word[0], from);
  if (from > text.size() || text.size() - from < n) return std::basic_string_view<Char>::npos;
  const Char last = word[n - 1];
  for (std::size_t at = findUnit(text, last, from + n - 1);
       at != std::basic_string_view<Char>::npos; at = findUnit(text, last, at + 1)) {
    const std::size_t start = at + 1 - n;
    std::size_t i = 0;
    while (i + 1 < n && text[start + i] == word[i]) ++i;
    if (i + 1 == n) return start;
  }
  return std::basic_string_view<Char>::npos;
}

}  // namespace sweepkit
