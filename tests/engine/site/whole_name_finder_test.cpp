#include "site/whole_name_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

// The names of `names` that stand whole in `text`, in the order added.
std::vector<std::u16string> found(const std::vector<std::u16string>& names,
                                  std::u16string_view text, bool decoded = false) {
  WholeNameFinder finder(SeededHash::random());
  std::vector<std::uint32_t> numbers;
  for (const auto& n : names) numbers.push_back(finder.add(n));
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
  EXPECT_EQ(found(names, u"<img src=\"my%20pic.gif\">", false), Texts{});
}

TEST(WholeNameFinder, ManyNamesOfOneLengthAndSharedPrefixes) {
  Texts names;
  for (int i = 0; i < 2000; ++i) names.push_back(u"f" + utf8ToUtf16(std::to_string(i)) + u".gif");
  std::u16string text;
  for (int i = 0; i < 2000; i += 7) text += u"f" + utf8ToUtf16(std::to_string(i)) + u".gif ";
  const Texts hits = found(names, text);
  ASSERT_EQ(hits.size(), 286u);
  EXPECT_EQ(hits.front(), u"f0.gif");
  EXPECT_EQ(hits.back(), u"f1995.gif");
}

TEST(WholeNameFinder, NamesThatDifferOnlyInCaseShareANumber) {
  WholeNameFinder finder(SeededHash(HashKey{1, 2}));
  EXPECT_EQ(finder.add(u"A.GIF"), finder.add(u"a.gif"));
  EXPECT_NE(finder.add(u"a.gif"), finder.add(u"b.gif"));
  EXPECT_EQ(finder.names(), 2u);
}

}  // namespace
}  // namespace sweepkit::site
