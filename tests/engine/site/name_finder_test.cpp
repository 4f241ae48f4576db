/*
 * Checks NameFinder, which looks for many names in a text at once. Names go in through add, finish
 * closes the set, and search then reports the number of each name it meets. The caller owns an
 * array with one stamp per node, and the stamp value stands for one document, within which a name
 * is reported once. The table test searches all pieces under one stamp, while the last test raises
 * the stamp for each search.
 */
#include "site/name_finder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sweepkit/text.h"

namespace sweepkit {
namespace {

// The names found in each text, by name, in a fresh finder of `names`.
std::set<std::u16string> found(const std::vector<std::u16string>& names,
                               const std::vector<std::u16string_view>& texts) {
  NameFinder finder(SeededHash::random());
  std::vector<std::u16string> byNumber;
  for (const std::u16string& name : names) {
    const std::uint32_t number = finder.add(name);
    // Numbers count up from 0, and a name equal to an earlier one but for ASCII case gets the
    // earlier number back. Only a number equal to the current size is new, which keeps byNumber in
    // step with the finder.
    if (number == byNumber.size()) byNumber.push_back(name);
  }
  finder.finish();
  // Sized once all names are in, as the array needs an entry for every node. The zeros differ from
  // the stamp 1 used below, so no node counts as already seen.
  std::vector<std::uint32_t> stamps(finder.nodes(), 0);
  std::set<std::u16string> out;
  for (std::u16string_view text : texts) {
    // The pieces share stamp 1, so a name met in "aaa" and again in "a" must come only once; a
    // second report makes insert return false. at throws on a number that add never gave.
    finder.search(text, stamps, 1, [&](std::uint32_t number) {
      EXPECT_TRUE(out.insert(byNumber.at(number)).second) << "found twice: " << number;
    });
  }
  return out;
}

// In "aaab" with the names aab and ab, the third a has no edge after aa, so the search falls back
// to the suffix a and goes on from there. The b then completes aab and, as its suffix, ab.
TEST(NameFinder, FindsEachNameOnceByTable) {
  struct Case {
    const char* what;
    std::vector<std::u16string> names;
    std::vector<std::u16string_view> texts;  // one document, searched in pieces
    std::set<std::u16string> want;
  } cases[] = {
      {"plain", {u"a.gif", u"b.gif"}, {u"<img src=a.gif>"}, {u"a.gif"}},
      {"inside a longer name", {u"12.jpg"}, {u"2013-12.jpg"}, {u"12.jpg"}},
      {"nested names both",
       {u"b.gif", u"ab.gif", u"gif"},
       {u"xab.gif"},
       {u"b.gif", u"ab.gif", u"gif"}},
      {"overlapping names both", {u"abc", u"bcd"}, {u"abcd"}, {u"abc", u"bcd"}},
      {"fail link past a dead end", {u"aab", u"ab"}, {u"aaab"}, {u"aab", u"ab"}},
      {"any ASCII letter case", {u"Pic.GIF"}, {u"PIC.gif"}, {u"Pic.GIF"}},
      {"other letters keep their case", {u"é.gif"}, {u"É.gif"}, {}},
      {"Japanese names", {u"写真.jpg", u"真.jpg"}, {u"の写真.jpg"}, {u"写真.jpg", u"真.jpg"}},
      {"repeats found once", {u"a"}, {u"aaa", u"a"}, {u"a"}},
      {"cut between pieces is not a match", {u"ab"}, {u"a", u"b"}, {}},
      {"nothing", {u"x.gif"}, {u""}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.names, c.texts), c.want) << c.what;
}

TEST(NameFinder, NamesSameButForCaseShareANumber) {
  NameFinder finder(SeededHash::random());
  EXPECT_EQ(finder.add(u"a.gif"), 0u);
  EXPECT_EQ(finder.add(u"b.gif"), 1u);
  EXPECT_EQ(finder.add(u"A.GIF"), 0u);
  EXPECT_EQ(finder.names(), 2u);
}

TEST(NameFinder, ManyNamesThatShareEdgesUnderOneKey) {
  // Hundreds of names below one node, all hashed under a key of zeros: the
  // edge table fills and grows; every name is still told from the others.
  NameFinder finder(SeededHash(HashKey{0, 0}));
  std::vector<std::u16string> names;
  // The second characters run from U+4E00 to U+5057 and have no letter case, so no two names merge
  // and names[i] gets the number i.
  for (char16_t c = 0x4E00; c < 0x4E00 + 600; ++c) names.push_back(std::u16string(u"p") + c);
  for (const std::u16string& name : names) finder.add(name);
  finder.finish();
  std::vector<std::uint32_t> stamps(finder.nodes(), 0);
  std::uint32_t stamp = 0;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    std::vector<std::uint32_t> hits;
    // Raising the stamp makes all marks of earlier searches stale without clearing the array. It
    // starts at 1, because 0 is what unvisited nodes hold.
    finder.search(u"x" + names[i] + u"y", stamps, ++stamp,
                  [&](std::uint32_t n) { hits.push_back(n); });
    EXPECT_EQ(hits, std::vector<std::uint32_t>{i});
  }
}

}  // namespace
}  // namespace sweepkit
