// Finds which of many file names stand whole in a text: with no file-name
// character right before or after them, in any ASCII letter case. "12.jpg"
// does not stand in "2013-12.jpg", nor "trans" in "Transitional".
//
// The search probes a hash table at the places a name can end: for names made
// only of name characters, once per run of name characters (filtered by the
// run's length); for names that hold other characters (spaces, brackets),
// once per name length at each place where such a name could end, filtered by
// its first and last characters. No per-character automaton walk, and exact
// for every name.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hash/seeded_hash.h"

namespace sweepkit::site {

// True for a character that extends a file name where it stands next to one:
// ASCII letters and digits, "-", "_", ".", and any character outside ASCII but
// for spaces, quotation marks and the CJK and full-width punctuation that
// close or open a phrase.
namespace detail {
bool isNameCharacterBeyondAscii(char16_t c);
}  // namespace detail

inline bool isNameCharacter(char16_t c) {
  if (c < 0x80) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_' || c == u'.';
  }
  return detail::isNameCharacterBeyondAscii(c);
}

class WholeNameFinder {
 public:
  // `hash`: the keyed hash of its table (drawn at random per survey, so names
  // made to collide cannot make the look-ups slow).
  explicit WholeNameFinder(const SeededHash& hash);
  ~WholeNameFinder();
  WholeNameFinder(const WholeNameFinder&) = delete;
  WholeNameFinder& operator=(const WholeNameFinder&) = delete;

  // Adds a name; returns its number. Names that differ only in ASCII letter
  // case get one number. An empty name is never found.
  std::uint32_t add(std::u16string_view name);

  // The number of distinct names added.
  std::uint32_t names() const;

  // Calls found(number) once for each distinct name that stands whole in
  // `text`. `stamps` (names() entries, kept by the caller between calls, all
  // below `stamp` at first) with `stamp` (new for each file) reports a name
  // found in several forms of the same file once. Safe from many threads at
  // once when each has its own `stamps`.
  void search(std::u16string_view text, std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
              const std::function<void(std::uint32_t)>& found) const;

  // search() over `text` and, where it holds a percent escape, its
  // percent-decoded form (escapes that are not UTF-8 read through `legacy`
  // when given), and, where it holds a character reference, its
  // character-reference-decoded form. A decoded form is built and searched
  // only around its escapes or references: wide enough for every name that
  // stands whole there, and bounded where the text holds no name character,
  // so what it finds is what a search of the whole decoded form finds.
  void searchWithDecodedForms(std::u16string_view text,
                              const std::function<std::u16string(std::string_view)>& legacy,
                              std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
                              const std::function<void(std::uint32_t)>& found) const;

 private:
  struct Table;
  std::unique_ptr<Table> m_table;
};

}  // namespace sweepkit::site
