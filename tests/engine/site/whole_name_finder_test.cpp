/*
 * Checks that WholeNameFinder reports a name only where it stands whole in a text, not as part of
 * a longer one. Names are added first and get numbers; a search then takes a stamp array with one
 * slot per name and reports the number of each name it finds. Fixed tables cover the boundary
 * rules, while seeded random texts are compared with slower, simpler computations of the same
 * answer. The bit classification of name characters is checked against isNameCharacter over all
 * UTF-16 units.
 */
#include "site/whole_name_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sweepkit/letter_case.h"
#include "sweepkit/site_markup.h"
#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

// The names of `names` that stand whole in `text`, in the order added.
std::vector<std::u16string> found(const std::vector<std::u16string>& names,
                                  std::u16string_view text, bool decoded = false) {
  WholeNameFinder finder;
  std::vector<std::uint32_t> numbers;
  for (const auto& n : names) numbers.push_back(finder.add(n));
  // The array is sized after the last add, so that every number has a slot. Slots start at 0 and
  // the search gets 1, a value that no slot holds yet.
  std::vector<std::uint32_t> stamps(finder.names(), 0);
  std::vector<std::uint32_t> hits;
  auto report = [&](std::uint32_t n) { hits.push_back(n); };
  if (decoded) {
    finder.searchWithDecodedForms(text, {}, stamps, 1, report);
  } else {
    finder.search(text, stamps, 1, report);
  }
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (std::count(hits.begin(), hits.end(), numbers[i]) == 1) out.push_back(names[i]);
    EXPECT_LE(std::count(hits.begin(), hits.end(), numbers[i]), 1);
  }
  return out;
}

using Texts = std::vector<std::u16string>;

TEST(WholeNameFinder, NamesCountOnlyWhole) {
  struct Case {
    const char16_t* text;
    Texts expected;
  };
  const Texts names{u"12.jpg",      u"trans",    u"photo.jpg", u"写真.gif",
                    u"my file.jpg", u"a(1).png", u"CNAME"};
  // The neighbours decide: the hyphen in "2013-12.jpg" joins "12.jpg" to a longer name, while a
  // slash, quote or comma ends one. One trailing dot is tolerated, but "photo.jpg.bak" is another
  // name.
  const Case cases[] = {
      {u"<img src=\"2013-12.jpg\">", {}},
      {u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", {}},
      {u"see 12.jpg, and trans", {u"12.jpg", u"trans"}},
      {u"\"img/12.jpg\" and 'Trans'", {u"12.jpg", u"trans"}},
      {u"PHOTO.JPG", {u"photo.jpg"}},
      {u"photo.jpg.bak", {}},
      {u"photo.jpg.", {u"photo.jpg"}},
      {u"xphoto.jpg", {}},
      {u"photo.jpgs", {}},
      {u"dir\\photo.jpg=1", {u"photo.jpg"}},
      {u"「写真.gif」を見て", {u"写真.gif"}},
      {u"古写真.gif", {}},
      {u"写真.gifです", {}},
      {u"open my file.jpg now", {u"my file.jpg"}},
      {u"open xmy file.jpg now", {}},
      {u"[a(1).png]", {u"a(1).png"}},
      {u"a(1).png2", {}},
      {u"cname", {u"CNAME"}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(found(names, c.text), c.expected) << utf16ToUtf8(c.text);
}

TEST(WholeNameFinder, DecodedFormsOnlyWhereAnEscapeStands) {
  const Texts names{u"my pic.gif", u"a&b.gif", u"写真.jpg"};
  EXPECT_EQ(found(names, u"<img src=\"my%20pic.gif\">", true), (Texts{u"my pic.gif"}));
  EXPECT_EQ(found(names, u"<img src=\"a&amp;b.gif\">", true), (Texts{u"a&b.gif"}));
  EXPECT_EQ(found(names, u"%E5%86%99%E7%9C%9F.jpg", true), (Texts{u"写真.jpg"}));
  // The same text as in the first check finds nothing in a plain search, which shows that the hit
  // above comes from decoding %20 to a space.
  EXPECT_EQ(found(names, u"<img src=\"my%20pic.gif\">", false), Texts{});
}

// The decoded forms are searched only around their escapes and references:
// the same names as searching the text and each whole decoded form, on texts
// where escapes stand next to names, at the ends and close to each other.
TEST(WholeNameFinder, DecodedFormsFindWhatTheWholeDecodedTextsHold) {
  const Texts names{u"a",  u"b",    u"ab",    u"a b",         u"b.a", u"x a&b x", u"a/b",      u"&",
                    u"a%", u"写.a", u"aa bb", u"a a a a a b", u"b;a", u"ba.ab",   u"a.b.a.b.a"};
  WholeNameFinder finder;
  for (const auto& n : names) finder.add(n);
  // Three searches share one stamp array and the same stamp, so a name found in several forms is
  // to be reported once. Each decoder works on the original text, not on the other's output:
  // "&#37;20" becomes "%20" here and never a space.
  auto reference = [&](std::u16string_view text) {
    std::vector<std::uint32_t> stamps(finder.names(), 0), hits;
    auto report = [&](std::uint32_t n) { hits.push_back(n); };
    finder.search(text, stamps, 1, report);
    finder.search(percentDecode(text), stamps, 1, report);
    finder.search(decodeCharacterReferences(text), stamps, 1, report);
    std::sort(hits.begin(), hits.end());
    return hits;
  };
  auto windowed = [&](std::u16string_view text) {
    std::vector<std::uint32_t> stamps(finder.names(), 0), hits;
    finder.searchWithDecodedForms(text, {}, stamps, 1, [&](std::uint32_t n) { hits.push_back(n); });
    // The two ways may find names in a different order, so both lists are sorted. Sorting keeps
    // duplicates, so a name reported twice would still show as a difference.
    std::sort(hits.begin(), hits.end());
    return hits;
  };
  Texts texts{u"a%20b",   u"%20a%20b%20",   u"xa%20b",         u"a%20bx",  u"%2Fb",
              u"a%2Fb",   u"a&amp;b",       u"x a&amp;b x",    u"&amp;",   u"a&#37;",
              u"a&#x25",  u"b&#59;a",       u"%E5%86%99.a",    u"ba%2eab", u"a%2E%62.a.b.a",
              u"aa%20bb", u"a a a a a%20b", u"zz a%20a a a b", u"a%2",     u"%%41%42"};
  // The single characters can join into new escapes or break them: "%", "2" and "2" in a row make
  // "%22", while "%" before "x" stays a bare percent sign.
  const char16_t* pieces[] = {u"a",   u"b",   u" ",   u".",         u"x",     u"%20",
                              u"%2F", u"%2e", u"%41", u"%",         u"&amp;", u"&#59;",
                              u"&",   u";",   u"写",  u"%E5%86%99", u"/",     u"2"};
  // The fixed seed gives the same texts on every run, so a failure can be repeated. Lengths run
  // from 0 to 23 pieces, which includes the empty text.
  std::mt19937 random(22);
  for (int i = 0; i < 3000; ++i) {
    std::u16string text;
    const int length = static_cast<int>(random() % 24);
    for (int k = 0; k < length; ++k) text += pieces[random() % std::size(pieces)];
    texts.push_back(std::move(text));
  }
  for (const auto& text : texts) EXPECT_EQ(windowed(text), reference(text)) << utf16ToUtf8(text);
}

TEST(WholeNameFinder, ManyNamesOfOneLengthAndSharedPrefixes) {
  Texts names;
  for (int i = 0; i < 2000; ++i) names.push_back(u"f" + utf8ToUtf16(std::to_string(i)) + u".gif");
  std::u16string text;
  // Every seventh name is written, from 0 to 1995 = 7 * 285, which makes 286 names. The trailing
  // space keeps neighbours from running together.
  for (int i = 0; i < 2000; i += 7) text += u"f" + utf8ToUtf16(std::to_string(i)) + u".gif ";
  const Texts hits = found(names, text);
  ASSERT_EQ(hits.size(), 286u);
  EXPECT_EQ(hits.front(), u"f0.gif");
  EXPECT_EQ(hits.back(), u"f1995.gif");
}

// A name of name characters stands whole where it is a whole run of name
// characters, or such a run without its trailing dots: checked against the
// runs themselves on texts whose runs, short and long, cross the 64-unit
// words the search works in.
TEST(WholeNameFinder, PlainNamesAreTheRunsOfTheText) {
  const std::u16string longName(70, u'q');
  // The 63-unit name can fit inside one 64-unit word, while the 70-unit name has to span at least
  // two. All names are lower case because the expected side lowers only the text.
  const Texts names{u"ab", u"abcde", u"ab.gif", std::u16string(63, u'q'), longName, u"写真"};
  WholeNameFinder finder;
  for (const auto& n : names) finder.add(n);
  const char16_t* pieces[] = {u"ab", u"abcde", u"ab.gif", u"q",    u"qqqqqqqqqqqqqqqq",
                              u" ",  u".",     u"/",      u"写真", u"、",
                              u"x",  u"AB"};
  std::mt19937 random(64);
  for (int i = 0; i < 2000; ++i) {
    std::u16string text;
    const int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) text += pieces[random() % std::size(pieces)];
    std::vector<std::u16string> expected;
    for (std::size_t at = 0; at < text.size();) {
      if (!isNameCharacter(text[at])) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < text.size() && isNameCharacter(text[end])) ++end;
      // For the run "ab.gif." end includes the dot and trimmed does not, so "ab.gif" is expected.
      // A run of dots alone trims to nothing and matches no name.
      std::size_t trimmed = end;
      while (trimmed > at && text[trimmed - 1] == u'.') --trimmed;
      for (const auto& name : names) {
        for (const std::size_t stop : {end, trimmed}) {
          // Without trailing dots both stops are equal, and a name may recur in later runs, so the
          // second condition keeps each name in the list once.
          if (lowerAscii(std::u16string_view(text).substr(at, stop - at)) == name &&
              std::find(expected.begin(), expected.end(), name) == expected.end()) {
            expected.push_back(name);
          }
        }
      }
      at = end;
    }
    // The matches were gathered in text order, but found returns them in the order of names, so
    // they are rearranged before the comparison.
    std::vector<std::u16string> ordered;
    for (const auto& name : names) {
      if (std::find(expected.begin(), expected.end(), name) != expected.end())
        ordered.push_back(name);
    }
    EXPECT_EQ(found(names, text), ordered) << utf16ToUtf8(text);
  }
}

// The bits classify every unit as isNameCharacter does, at every place in a
// step of sixteen and in the units left over at the end.
TEST(WholeNameFinder, NameCharacterBitsAgreeWithTheCharacterTest) {
  std::u16string every;
  for (std::uint32_t c = 0; c < 0x10000; ++c) every.push_back(static_cast<char16_t>(c));
  // Cutting units from both ends moves each character to another place in a step of sixteen and
  // changes the remainder: the lengths 65536, 65526 and 65506 leave 0, 6 and 2 units over.
  for (const std::size_t shift : {0, 5, 15}) {
    const std::u16string_view text =
        std::u16string_view(every).substr(shift, every.size() - 2 * shift);
    const std::vector<std::uint64_t> bits = nameCharacterBits(text);
    ASSERT_EQ(bits.size(), text.size() / 64 + 1);
    // Unit i is bit i % 64 of word i / 64, so unit 70 is bit 6 of word 1. The loop runs past the
    // text to the end of the last word, where the bits must be zero; the length test comes first
    // so that text[i] is not read there.
    for (std::size_t i = 0; i < bits.size() * 64; ++i) {
      const bool bit = (bits[i / 64] >> (i % 64)) & 1;
      ASSERT_EQ(bit, i < text.size() && isNameCharacter(text[i])) << "unit " << i + shift;
    }
  }
}

TEST(WholeNameFinder, NamesThatDifferOnlyInCaseShareANumber) {
  WholeNameFinder finder;
  EXPECT_EQ(finder.add(u"A.GIF"), finder.add(u"a.gif"));
  EXPECT_NE(finder.add(u"a.gif"), finder.add(u"b.gif"));
  // Four calls to add leave two names, since adding a known name again returns its existing
  // number.
  EXPECT_EQ(finder.names(), 2u);
}

}  // namespace
}  // namespace sweepkit::site
