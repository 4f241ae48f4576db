/*
 * Checks the NUL-separated path list in both directions. makePathList writes it, splitPathList
 * reads it, and the first test requires the round trip to return the same paths. The second test
 * gives the reader lists that are cut short or go on after their end.
 */
#include "sweepkit/shell/path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sweepkit/text.h"

namespace sweepkit::shell {
namespace {

using namespace std::string_literals;

// Makes a list readable in failure messages, where a raw NUL would be invisible.
std::string shown(std::u16string_view list) {
  std::string out;
  for (const char16_t c : list) out += c == u'\0' ? std::string("<NUL>") : utf16ToUtf8({&c, 1});
  return out;
}

TEST(PathList, EachPathEndsInOneNulAndTheListInOneMore) {
  struct Case {
    std::vector<std::u16string> paths;
    std::u16string list;
  };
  // The s suffix keeps the NULs inside the literals; without it the string would stop at the first
  // one.
  const Case cases[] = {
      {{u"C:\\site\\a.htm", u"C:\\site\\b b.htm"}, u"C:\\site\\a.htm\0C:\\site\\b b.htm\0\0"s},
      {{}, u"\0"s},
      // At a drive's root the join holds two separators; the list carries them as they are.
      {{u"C:\\" + std::u16string(u"\\") + u"sub"}, u"C:\\\\sub\0\0"s},
      {{u"/site/\xDC83\x30AE.gif"}, u"/site/\xDC83\x30AE.gif\0\0"s},
  };
  for (const Case& c : cases) {
    const std::u16string list = makePathList(c.paths);
    EXPECT_EQ(list, c.list) << shown(c.list);
    EXPECT_EQ(splitPathList(list), c.paths) << shown(c.list);
  }
}

TEST(PathList, SplitReadsUpToTheFirstNulPair) {
  struct Case {
    std::u16string list;
    std::vector<std::u16string> items;
  };
  // An empty item ends the list, so a leading NUL hides the "a" behind it.
  const Case cases[] = {
      {u"a\0\0b\0\0"s, {u"a"}},
      {u"a\0b"s, {u"a", u"b"}},  // no final NUL: read to the end
      {u""s, {}},
      {u"\0"s, {}},
      {u"\0a\0\0"s, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitPathList(c.list), c.items) << shown(c.list);
}

}  // namespace
}  // namespace sweepkit::shell
