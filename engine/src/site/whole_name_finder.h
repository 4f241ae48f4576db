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

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sweepkit::site {

// True for a character that extends a file name where it stands next to one:
// ASCII letters and digits, "-", "_", ".", and any character outside ASCII but
// for spaces, quotation marks and the CJK and full-width punctuation that
// close or open a phrase.
namespace detail {
bool isNameCharacterBeyondAscii(char16_t c);
}  // namespace detail

namespace detail {
inline constexpr auto kAsciiNameCharacters = [] {
  std::array<bool, 128> table{};
  for (char16_t c = 0; c < 128; ++c) {
    table[c] = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'-' || c == u'_' || c == u'.';
  }
  return table;
}();
}  // namespace detail

inline bool isNameCharacter(char16_t c) {
  if (c < 0x80) return detail::kAsciiNameCharacters[c];
  // Kana, kanji and the rest up to the byte order mark hold no exception.
  if (c >= 0x3020 && c < 0xFEFF) return true;
  return detail::isNameCharacterBeyondAscii(c);
}

// isNameCharacter for every unit of `text` at once, as bits: unit i is bit
// i % 64 of word i / 64. The words past the text's end hold no set bit; the
// result has one word more than the text needs, so a scan for the next set
// bit can always read one word past the last unit. Sixteen units a step where
// the processor allows: the name search classifies every unit of every text
// file.
std::vector<std::uint64_t> nameCharacterBits(std::u16string_view text);

class WholeNameFinder {
 public:
  // Its table hashes under the engine's keyed hash (TextMap), so names made to
  // collide cannot make the look-ups slow.
  WholeNameFinder();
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

  // searchWithDecodedForms over a text given in parts, for a text too large
  // to hold whole: each part is searched with the end of the one before it
  // (as long as the longest name and one more character), so a name that
  // spans two parts is found, and one that ends a part is decided only once
  // the next character is known. Finds what the whole text would give when
  // every part ends just after a character that is not a name character and
  // no percent escape or character reference spans two parts; the memory it
  // keeps between parts is bounded by the longest name.
  class PartSearch {
   public:
    PartSearch(const WholeNameFinder& finder,
               std::function<std::u16string(std::string_view)> legacy,
               std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
               std::function<void(std::uint32_t)> found);
    // The next part; `last` for the text's last one.
    void add(std::u16string_view part, bool last);

   private:
    struct Form {
      std::u16string carry;  // the end of the form's text so far
      bool cut = false;      // true when the carry does not begin the text
      bool searchedBefore = false;
    };
    void searchForm(Form& form, std::u16string_view text, bool last, bool searched);

    const WholeNameFinder& m_finder;
    std::function<std::u16string(std::string_view)> m_legacy;
    std::vector<std::uint32_t>& m_stamps;
    std::uint32_t m_stamp;
    std::function<void(std::uint32_t)> m_found;
    std::size_t m_keep;  // carry length: the longest name and one more character
    Form m_raw, m_percent, m_references;
  };

 private:
  // Where a part of a longer text stands: matches that end before `from` were
  // found in the part before; `last` says whether the text ends here, and
  // `startCut` whether text[0] follows characters no longer at hand.
  struct Part {
    std::size_t from = 0;
    bool last = true;
    bool startCut = false;
  };
  void searchPart(std::u16string_view text, std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
                  const std::function<void(std::uint32_t)>& found, Part part) const;
  std::size_t longestName() const;

  struct Table;
  std::unique_ptr<Table> m_table;
};

}  // namespace sweepkit::site
