#include "sweepkit/expand.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "folder/word_search.h"

namespace sweepkit {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

template <class Char>
struct Words {
  static inline const std::basic_string<Char> kValueStart = asciiWord<Char>("href=");
  static inline const std::basic_string<Char> kSeparator = asciiWord<Char>("&&&");
  static inline const std::basic_string<Char> kOpener = asciiWord<Char>(" href=\"");
  static inline const std::basic_string<Char> kWrapNeedle = asciiWord<Char>("href");
  static inline const std::basic_string<Char> kWrapCloser = asciiWord<Char>("\" ");
  static inline const std::basic_string<Char> kWav = asciiWord<Char>(".wav");
};

struct Shorthand {
  std::string_view text;   // as written in a value, e.g. "A1-Z1.wav"
  char firstLetter;        // 'A' or 'a'
  std::string_view digit;  // "", "1", "2" or "3"
};

// Searched in this order; a later one is only looked for behind the expansions
// of the earlier ones.
constexpr std::array<Shorthand, 8> kShorthands = {{
    {"A-Z.wav", 'A', ""},
    {"A1-Z1.wav", 'A', "1"},
    {"A2-Z2.wav", 'A', "2"},
    {"A3-Z3.wav", 'A', "3"},
    {"a-z.wav", 'a', ""},
    {"a1-z1.wav", 'a', "1"},
    {"a2-z2.wav", 'a', "2"},
    {"a3-z3.wav", 'a', "3"},
}};

// The 26 names of one series joined by "&&&": "A.wav&&&B.wav&&&...&&&Z.wav".
template <class Char>
std::basic_string<Char> nameList(const Shorthand& shorthand) {
  std::basic_string<Char> list;
  for (char i = 0; i < 26; ++i) {
    if (i != 0) list.append(Words<Char>::kSeparator);
    list.push_back(static_cast<Char>(shorthand.firstLetter + i));
    list.append(asciiWord<Char>(shorthand.digit));
    list.append(Words<Char>::kWav);
  }
  return list;
}

// Each shorthand as written and the name list it stands for.
template <class Char>
struct Series {
  std::array<std::basic_string<Char>, 8> texts;
  std::array<std::basic_string<Char>, 8> lists;
};

template <class Char>
const Series<Char>& series() {
  static const Series<Char> all = [] {
    Series<Char> result;
    for (std::size_t i = 0; i < kShorthands.size(); ++i) {
      result.texts[i] = asciiWord<Char>(kShorthands[i].text);
      result.lists[i] = nameList<Char>(kShorthands[i]);
    }
    return result;
  }();
  return all;
}

// The value with its shorthands replaced by their name lists. Each shorthand is
// searched only in the part of the value behind the last expansion so far, so a
// shorthand in front of an earlier one's expansion stays as written. Returns
// `value` itself when nothing was expanded, otherwise a view of `scratch`.
template <class Char>
std::basic_string_view<Char> expandShorthands(std::basic_string_view<Char> value,
                                              std::basic_string<Char>& scratch,
                                              std::size_t& growthLeft) {
  // Every shorthand holds a '-'; most values hold none.
  if (value.find(static_cast<Char>('-')) == npos) return value;
  const Series<Char>& all = series<Char>();
  scratch.clear();
  std::size_t rest = 0;  // start of the part still to be searched
  bool expanded = false;
  for (std::size_t i = 0; i < kShorthands.size(); ++i) {
    const std::basic_string_view<Char> shorthand = all.texts[i];
    for (std::size_t at; (at = findWord(value, shorthand, rest)) != npos;) {
      const std::size_t growth = all.lists[i].size() - shorthand.size();
      if (growth > growthLeft) throw ExpansionTooLarge();
      growthLeft -= growth;
      scratch.append(value.substr(rest, at - rest));
      scratch.append(all.lists[i]);
      rest = at + shorthand.size();
      expanded = true;
    }
  }
  if (!expanded) return value;
  scratch.append(value.substr(rest));
  return scratch;
}

// Appends the rewritten form of one (expanded) value: one attribute per name
// where it holds "&&&"; otherwise the value wrapped in one attribute, or bare
// when "href" occurs in it at any place but the very start.
template <class Char>
void appendRewritten(std::basic_string_view<Char> value, std::basic_string<Char>& out) {
  using W = Words<Char>;
  std::size_t at = value.find(W::kSeparator);
  if (at == npos) {
    const std::size_t inner = value.find(W::kWrapNeedle);
    if (inner == npos || inner == 0) {
      out.append(W::kOpener);
      out.append(value);
      out.append(W::kWrapCloser);
    } else {
      out.append(value);
    }
    return;
  }
  std::size_t name = 0;
  do {
    out.append(W::kOpener);
    out.append(value.substr(name, at - name));
    out.push_back(static_cast<Char>('"'));
    name = at + W::kSeparator.size();
  } while ((at = value.find(W::kSeparator, name)) != npos);
  out.append(W::kOpener);
  out.append(value.substr(name));
  out.push_back(static_cast<Char>('"'));
}

// The text is consumed from the front: `pos` is where the unconsumed part
// begins. Every search starts at `pos` and whatever it passes over is consumed
// by the same step, except a search for a double quote that finds none; such a
// search is answered from the position of the text's last double quote, so a
// text full of "href=" without quotes is not rescanned at every value.
template <class Char>
void expandInto(std::basic_string_view<Char> S, std::size_t maxGrowth,
                std::basic_string<Char>& out) {
  using View = std::basic_string_view<Char>;
  constexpr Char kQuote = static_cast<Char>('"');
  const View valueStart = Words<Char>::kValueStart;
  const std::size_t lastQuote = S.rfind(kQuote);
  UnitFinder<Char> quotes(S, kQuote);
  auto findQuote = [&](std::size_t from) {
    return (lastQuote == npos || from > lastQuote) ? npos : quotes.find(from);
  };

  out.clear();
  // Wrapping adds a few characters per value and shorthands add many; growth
  // beyond this estimate is amortised by the string.
  out.reserve(S.size() + S.size() / 8 + 16);
  std::basic_string<Char> scratch;

  std::size_t pos = 0;
  WordFinder<Char> valueStarts(S, valueStart);
  for (std::size_t start; (start = valueStarts.find(pos)) != npos;) {
    out.append(S.substr(pos, start - pos));
    pos = start + valueStart.size();
    // Everything up to and including the opening quote is dropped.
    if (const std::size_t open = findQuote(pos); open != npos) pos = open + 1;
    // The value runs to the next quote; without one it is empty and nothing more
    // is consumed.
    View value;
    if (const std::size_t close = findQuote(pos); close != npos) {
      value = S.substr(pos, close - pos);
      pos = close + 1;
    }
    // Most values hold no "-" (of every shorthand), "&" (of "&&&") or "r"
    // (of "href"): wrapped as they are, without a search for any of them.
    bool plain = true;
    for (const Char c : value) {
      plain &=
          c != static_cast<Char>('-') && c != static_cast<Char>('&') && c != static_cast<Char>('r');
    }
    if (plain) {
      out.append(Words<Char>::kOpener);
      out.append(value);
      out.append(Words<Char>::kWrapCloser);
      continue;
    }
    appendRewritten(expandShorthands(value, scratch, maxGrowth), out);
  }
  out.append(S.substr(pos));
}

template <class Char>
std::basic_string<Char> expand(std::basic_string_view<Char> S, std::size_t maxGrowth) {
  std::basic_string<Char> out;
  expandInto(S, maxGrowth, out);
  return out;
}

}  // namespace

std::u16string KAKUTYO(std::u16string_view S) { return expand(S, SIZE_MAX); }

std::u16string KAKUTYO(std::u16string_view S, std::size_t maxGrowth) {
  return expand(S, maxGrowth);
}

std::string KAKUTYO(std::string_view S, std::size_t maxGrowth) { return expand(S, maxGrowth); }

void KAKUTYO(std::string_view S, std::size_t maxGrowth, std::string& out) {
  expandInto(S, maxGrowth, out);
}

}  // namespace sweepkit
