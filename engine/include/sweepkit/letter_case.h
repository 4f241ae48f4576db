// Letter case in names and texts. Each place that ignores letter case says
// which rule it follows:
//   Ascii  only "a" to "z" against "A" to "Z": orphan detection, Windows-style
//          paths of the in-memory file system, verbs and address schemes,
//          charset labels and the words of server settings, and in the
//          whole-site survey names, paths, tag words and the name search;
//   Names  the letters a file system folds in file names: ASCII, Latin-1
//          (except the division sign) and full-width Latin; masks and the
//          order of the file lists.
// Whether a link names an existing file is the file system's own answer and
// follows none of these.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit {

enum class CaseRule { Ascii, Names };

// `c` upper-cased by `rule`; every other character as it is.
constexpr char16_t foldLetter(char16_t c, CaseRule rule) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (rule == CaseRule::Names) {
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
  }
  return c;
}

// `c` lower-cased by the Ascii rule: how HTML writes tag and attribute names.
constexpr char16_t lowerAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
}

// The byte `c` lower-cased by the Ascii rule, for markup read as bytes.
constexpr char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

// `to` = `text` with the ASCII letters "A" to "Z" lower-cased, every other
// character as it is; in the buffer `to` had, so a scanner that folds name
// after name allocates nothing once its buffer is large enough.
inline void assignLowerAscii(std::u16string& to, std::u16string_view text) {
  to.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) to[i] = lowerAscii(text[i]);
}

// `text` with the ASCII letters "A" to "Z" lower-cased: `text` itself when it
// holds none of them, else folded into `buffer` (as assignLowerAscii) and
// viewed there, so names already in lower case are neither copied nor folded.
inline std::u16string_view lowerAsciiView(std::u16string_view text, std::u16string& buffer) {
  for (const char16_t c : text) {
    if (c >= u'A' && c <= u'Z') {
      assignLowerAscii(buffer, text);
      return buffer;
    }
  }
  return text;
}

// `text` with the ASCII letters "A" to "Z" lower-cased; every other character as it is.
inline std::u16string lowerAscii(std::u16string_view text) {
  std::u16string out;
  assignLowerAscii(out, text);
  return out;
}

// The bytes of `text` with "A" to "Z" lower-cased, every other byte as it is:
// charset labels and converter names, and markup read as bytes.
inline std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

// `text` with every letter upper-cased by `rule`.
std::u16string foldCase(std::u16string_view text, CaseRule rule);

// True when `a` and `b` are the same text but for letter case by `rule`.
bool equalIgnoringCase(std::u16string_view a, std::u16string_view b, CaseRule rule);

// True when `text` begins with `prefix` but for letter case by `rule`.
bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix, CaseRule rule);

// True when `text` ends with `suffix` but for letter case by `rule`.
bool endsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix, CaseRule rule);

}  // namespace sweepkit
