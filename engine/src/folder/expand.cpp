#include "sweepkit/expand.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace sweepkit {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

constexpr View kValueStart = u"href=";
constexpr View kSeparator = u"&&&";
constexpr View kOpener = u" href=\"";
constexpr View kWrapNeedle = u"href";
constexpr View kWrapCloser = u"\" ";

struct Shorthand {
  View text;             // as written in a value, e.g. "A1-Z1.wav"
  char16_t firstLetter;  // 'A' or 'a'
  View digit;            // "", "1", "2" or "3"
};

// Searched in this order; a later one is only looked for behind the expansions
// of the earlier ones.
constexpr std::array<Shorthand, 8> kShorthands = {{
    {u"A-Z.wav", u'A', u""},
    {u"A1-Z1.wav", u'A', u"1"},
    {u"A2-Z2.wav", u'A', u"2"},
    {u"A3-Z3.wav", u'A', u"3"},
    {u"a-z.wav", u'a', u""},
    {u"a1-z1.wav", u'a', u"1"},
    {u"a2-z2.wav", u'a', u"2"},
    {u"a3-z3.wav", u'a', u"3"},
}};

// The 26 names of one series joined by "&&&": "A.wav&&&B.wav&&&...&&&Z.wav".
std::u16string nameList(const Shorthand& shorthand) {
  std::u16string list;
  for (char16_t i = 0; i < 26; ++i) {
    if (i != 0) list.append(kSeparator);
    list.push_back(static_cast<char16_t>(shorthand.firstLetter + i));
    list.append(shorthand.digit);
    list.append(u".wav");
  }
  return list;
}

const std::array<std::u16string, 8>& nameLists() {
  static const std::array<std::u16string, 8> lists = [] {
    std::array<std::u16string, 8> result;
    for (std::size_t i = 0; i < kShorthands.size(); ++i) result[i] = nameList(kShorthands[i]);
    return result;
  }();
  return lists;
}

// The value with its shorthands replaced by their name lists. Each shorthand is
// searched only in the part of the value behind the last expansion so far, so a
// shorthand in front of an earlier one's expansion stays as written. Returns
// `value` itself when nothing was expanded, otherwise a view of `scratch`.
View expandShorthands(View value, std::u16string& scratch, std::size_t& growthLeft) {
  // Every shorthand holds a '-'; most values hold none.
  if (value.find(u'-') == npos) return value;
  const auto& lists = nameLists();
  scratch.clear();
  std::size_t rest = 0;  // start of the part still to be searched
  bool expanded = false;
  for (std::size_t i = 0; i < kShorthands.size(); ++i) {
    const View shorthand = kShorthands[i].text;
    for (std::size_t at; (at = value.find(shorthand, rest)) != npos;) {
      const std::size_t growth = lists[i].size() - shorthand.size();
      if (growth > growthLeft) throw ExpansionTooLarge();
      growthLeft -= growth;
      scratch.append(value.substr(rest, at - rest));
      scratch.append(lists[i]);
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
void appendRewritten(View value, std::u16string& out) {
  std::size_t at = value.find(kSeparator);
  if (at == npos) {
    const std::size_t inner = value.find(kWrapNeedle);
    if (inner == npos || inner == 0) {
      out.append(kOpener);
      out.append(value);
      out.append(kWrapCloser);
    } else {
      out.append(value);
    }
    return;
  }
  std::size_t name = 0;
  do {
    out.append(kOpener);
    out.append(value.substr(name, at - name));
    out.push_back(u'"');
    name = at + kSeparator.size();
  } while ((at = value.find(kSeparator, name)) != npos);
  out.append(kOpener);
  out.append(value.substr(name));
  out.push_back(u'"');
}

}  // namespace

// The text is consumed from the front: `pos` is where the unconsumed part
// begins. Every search starts at `pos` and whatever it passes over is consumed
// by the same step, except a search for a double quote that finds none; such a
// search is answered from the position of the text's last double quote, so a
// text full of "href=" without quotes is not rescanned at every value.
std::u16string KAKUTYO(std::u16string_view S) { return KAKUTYO(S, SIZE_MAX); }

std::u16string KAKUTYO(std::u16string_view S, std::size_t maxGrowth) {
  const std::size_t lastQuote = S.rfind(u'"');
  auto findQuote = [&](std::size_t from) {
    return (lastQuote == npos || from > lastQuote) ? npos : S.find(u'"', from);
  };

  std::u16string out;
  // Wrapping adds a few characters per value and shorthands add many; growth
  // beyond this estimate is amortised by the string.
  out.reserve(S.size() + S.size() / 8 + 16);
  std::u16string scratch;

  std::size_t pos = 0;
  for (std::size_t start; (start = S.find(kValueStart, pos)) != npos;) {
    out.append(S.substr(pos, start - pos));
    pos = start + kValueStart.size();
    // Everything up to and including the opening quote is dropped.
    if (const std::size_t open = findQuote(pos); open != npos) pos = open + 1;
    // The value runs to the next quote; without one it is empty and nothing more
    // is consumed.
    View value;
    if (const std::size_t close = findQuote(pos); close != npos) {
      value = S.substr(pos, close - pos);
      pos = close + 1;
    }
    appendRewritten(expandShorthands(value, scratch, maxGrowth), out);
  }
  out.append(S.substr(pos));
  return out;
}

}  // namespace sweepkit
