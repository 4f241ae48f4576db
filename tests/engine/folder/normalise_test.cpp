/*
 * Pins down how BToEn turns a link text into a path under a base folder, in both path styles.
 * Tables of written-out cases run through BToEn and the literal oracle alike, so the oracle is
 * itself held to the expected results. It then acts as the reference for random texts and for
 * moderately long ones. A change of the rules has to reach the tables, BToEn and the oracle
 * together, or these comparisons fail.
 */
#include "sweepkit/normalise.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "literal_oracle.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

// The fields are views, so rows must point at storage that outlives the check; here that is string
// literals.
struct Case {
  std::u16string_view base;
  std::u16string_view text;
  std::u16string_view expected;
};

std::string show(std::u16string_view text) { return "\"" + utf16ToUtf8(text) + "\""; }

void checkTable(const std::vector<Case>& cases, PathStyle style) {
  for (const Case& c : cases) {
    const std::string where = "base " + show(c.base) + ", text " + show(c.text);
    // The text goes before the base folder, the reverse of the field order in Case, and a swap
    // would still compile.
    EXPECT_EQ(utf16ToUtf8(BToEn(c.text, c.base, style)), utf16ToUtf8(c.expected)) << where;
    EXPECT_EQ(utf16ToUtf8(oracle::literalBToEn(c.text, c.base, style)), utf16ToUtf8(c.expected))
        << "oracle: " << where;
  }
}

// A text that starts with "#", holds lower-case "http" or holds the base folder anywhere comes
// back unchanged, as subway\m.gif shows. Otherwise it is cut at "#", its slashes are turned and it
// is joined to the base folder. Each ".." with a separator after it takes one folder off the base,
// and the text before it is dropped: img/../a.gif gives C:\site\a.gif. If the result still holds
// "#" or "$", its last segment goes too, so a$b.gif leaves C:\site\sub.
TEST(Normalise, WindowsLinksUnderAFolder) {
  const std::u16string_view b = u"C:\\site\\sub";
  checkTable(
      {
          {b, u"img/a.gif", u"C:\\site\\sub\\img\\a.gif"},
          {b, u"img\\a.gif", u"C:\\site\\sub\\img\\a.gif"},
          {b, u"../b.gif", u"C:\\site\\b.gif"},
          {b, u"../../c.gif", u"C:\\c.gif"},
          {b, u"../../../d.gif", u"\\d.gif"},
          {b, u"../../../../e.gif", u"\\e.gif"},
          {b, u"../sub/a.gif", u"C:\\site\\sub\\a.gif"},
          {b, u"img/../a.gif", u"C:\\site\\a.gif"},
          {b, u"..\\..\\c.gif", u"C:\\c.gif"},
          {b, u"./a.gif", u"C:\\site\\sub\\.\\a.gif"},
          {b, u"..", u"C:\\site\\sub\\.."},
          {b, u"...\\a.gif", u"C:\\site\\a.gif"},
          {b, u"a.html#top", u"C:\\site\\sub\\a.html"},
          {b, u"../a.html#x/../y", u"C:\\site\\a.html"},
          {b, u"#top", u"#top"},
          {b, u"#", u"#"},
          {b, u"#../x$", u"#../x$"},
          {b, u"http://x/y.gif", u"http://x/y.gif"},
          {b, u"http_notes.html", u"http_notes.html"},
          {b, u"../nohttp$", u"../nohttp$"},
          {b, u"HTTP://X/Y.GIF", u"C:\\site\\sub\\HTTP:\\\\X\\Y.GIF"},
          {b, u"C:\\site\\sub\\z.gif#top", u"C:\\site\\sub\\z.gif#top"},
          {b, u"C:\\site\\subway\\m.gif", u"C:\\site\\subway\\m.gif"},
          {b, u"C:/site/sub/z.gif", u"C:\\site\\sub\\C:\\site\\sub\\z.gif"},
          {b, u"C:\\other\\z.gif", u"C:\\site\\sub\\C:\\other\\z.gif"},
          {b, u"img/$x.gif", u"C:\\site\\sub\\img"},
          {b, u"$x.gif", u"C:\\site\\sub"},
          {b, u"a$b.gif", u"C:\\site\\sub"},
          {b, u"../$", u"C:\\site"},
          {b, u"page.html#sec$1", u"C:\\site\\sub\\page.html"},
          {b, u"a.gif?v=1", u"C:\\site\\sub\\a.gif?v=1"},
          {b, u"mailto:info", u"C:\\site\\sub\\mailto:info"},
          {b, u"", u"C:\\site\\sub\\"},
          {b, u"画像/写真.jpg", u"C:\\site\\sub\\画像\\写真.jpg"},
      },
      PathStyle::Windows);
}

TEST(Normalise, WindowsOtherBaseFolders) {
  checkTable(
      {
          {u"C:\\", u"a.gif", u"C:\\\\a.gif"},
          {u"C:\\", u"img/a.gif", u"C:\\\\img\\a.gif"},
          {u"C:\\", u"../a.gif", u"C:\\a.gif"},
          {u"C:\\", u"../../a.gif", u"\\a.gif"},
          {u"C:\\", u"C:\\a.gif", u"C:\\a.gif"},
          {u"C:\\", u"$a.gif", u"C:\\"},
          {u"C:\\web#2\\site", u"a.gif", u"C:\\web#2\\site"},
          {u"C:\\web#2\\site", u"img/a.gif", u"C:\\web#2\\site\\img"},
          {u"C:\\web#2\\site", u"../a.gif", u"C:\\web#2"},
          // Climbing out of the folder that holds "#" escapes the cut.
          {u"C:\\web#2\\site", u"../../a.gif", u"C:\\a.gif"},
          {u"C:\\web#2\\site", u"../../../a.gif", u"\\a.gif"},
          {u"D:\\w$\\site", u"a.gif", u"D:\\w$\\site"},
          {u"D:\\w$\\site", u"../a.gif", u"D:\\w$"},
          {u"D:\\w$\\site", u"D:\\w$\\site\\a.gif", u"D:\\w$\\site\\a.gif"},
          // An empty base folder is never found in a text; it joins as nothing.
          {u"", u"a.gif", u"\\a.gif"},
          {u"", u"../a/b.gif", u"\\a\\b.gif"},
          {u"", u"$", u""},
      },
      PathStyle::Windows);
}

// Here "\" is turned into "/" before climbs are counted, so ..\b.gif climbs just as ../b.gif does.
// Upper-case HTTP does not exempt a text from joining.
TEST(Normalise, PosixLinksUnderAFolder) {
  const std::u16string_view b = u"/site/sub";
  checkTable(
      {
          {b, u"img/a.gif", u"/site/sub/img/a.gif"},
          {b, u"img\\a.gif", u"/site/sub/img/a.gif"},
          {b, u"../b.gif", u"/site/b.gif"},
          {b, u"..\\b.gif", u"/site/b.gif"},
          {b, u"../../c.gif", u"/c.gif"},
          {b, u"../../../d.gif", u"/d.gif"},
          {b, u"../sub/a.gif", u"/site/sub/a.gif"},
          {b, u"img/../a.gif", u"/site/a.gif"},
          {b, u"./a.gif", u"/site/sub/./a.gif"},
          {b, u"..", u"/site/sub/.."},
          {b, u"a.html#top", u"/site/sub/a.html"},
          {b, u"#top", u"#top"},
          {b, u"#", u"#"},
          {b, u"http://x/y.gif", u"http://x/y.gif"},
          {b, u"http_notes.html", u"http_notes.html"},
          {b, u"HTTP://X/Y.GIF", u"/site/sub/HTTP://X/Y.GIF"},
          {b, u"HTTP:\\\\X\\Y.GIF", u"/site/sub/HTTP://X/Y.GIF"},
          {b, u"/site/sub/z.gif#top", u"/site/sub/z.gif#top"},
          {b, u"/site/subway/m.gif", u"/site/subway/m.gif"},
          // The base-folder test runs before "\" is turned.
          {b, u"\\site\\sub\\z.gif", u"/site/sub//site/sub/z.gif"},
          {b, u"/other/z.gif", u"/site/sub//other/z.gif"},
          {b, u"img/$x.gif", u"/site/sub/img"},
          {b, u"$x.gif", u"/site/sub"},
          {b, u"a$b.gif", u"/site/sub"},
          {b, u"page.html#sec$1", u"/site/sub/page.html"},
          {b, u"a.gif?v=1", u"/site/sub/a.gif?v=1"},
          {b, u"mailto:info", u"/site/sub/mailto:info"},
          {b, u"", u"/site/sub/"},
      },
      PathStyle::Posix);
}

// Under "/", the text ..\a.gif holds no "/" and is joined; the climb empties the base and leaves
// /a.gif. The text ../a.gif already contains the base folder and stays as it is.
TEST(Normalise, PosixOtherBaseFolders) {
  checkTable(
      {
          // At the root every text holding "/" contains the base folder, so only
          // names and links written with "\" are joined.
          {u"/", u"a.gif", u"//a.gif"},
          {u"/", u"img\\a.gif", u"//img/a.gif"},
          {u"/", u"img/a.gif", u"img/a.gif"},
          {u"/", u"..\\a.gif", u"/a.gif"},
          {u"/", u"..\\..\\a.gif", u"/a.gif"},
          {u"/", u"../a.gif", u"../a.gif"},
          {u"/", u"/a.gif", u"/a.gif"},
          {u"/", u"$a.gif", u"/"},
          {u"/web#2/site", u"a.gif", u"/web#2/site"},
          {u"/web#2/site", u"img/a.gif", u"/web#2/site/img"},
          {u"/web#2/site", u"../a.gif", u"/web#2"},
          {u"/web#2/site", u"../../a.gif", u"/a.gif"},
          {u"/w$/site", u"a.gif", u"/w$/site"},
          {u"/w$/site", u"../a.gif", u"/w$"},
          {u"", u"a.gif", u"/a.gif"},
          {u"", u"..\\a\\b.gif", u"/a/b.gif"},
      },
      PathStyle::Posix);
}

// Random texts made of the pieces the rules react to, under base folders of
// every kind, in both styles: the fast version must agree with the literal one.
TEST(NormaliseOracle, AgreesOnRandomTexts) {
  // Some pieces matter only side by side: "htt" and "p" make "http", and "." before "../" makes
  // three dots. Base folders written with either slash make the base-folder test succeed or
  // narrowly miss.
  const std::vector<std::u16string> pieces = {
      u"..",         u"../", u"..\\",      u"/",           u"\\",
      u".",          u"#",   u"$",         u"http",        u"htt",
      u"p",          u"a",   u"b.gif",     u"img",         u"C:",
      u"site",       u"sub", u"~",         u"ab",          u" ",
      u"?v=1",       u"写",  u"/site/sub", u"\\site\\sub", u"C:\\site\\sub",
      u"C:/site/sub"};
  const std::vector<std::u16string> windowsBases = {u"C:\\site\\sub",
                                                    u"C:\\",
                                                    u"C:\\web#2\\site",
                                                    u"D:\\w$\\site",
                                                    u"C:\\a\\b\\c\\d",
                                                    u"",
                                                    u"a",
                                                    u"site\\sub",
                                                    u"C:\\a\\a\\ab"};
  const std::vector<std::u16string> posixBases = {u"/site/sub", u"/",        u"/web#2/site",
                                                  u"/w$/site",  u"/a/b/c/d", u"",
                                                  u"a",         u"/x\\y/z",  u"/a/a/ab"};
  // The fixed seed and plain remainders repeat the same texts on each run, whereas standard
  // distributions may differ between libraries. Both styles draw from one sequence, so adding a
  // piece or a base changes later rounds.
  std::mt19937 rng(20240611);
  for (const PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
    const auto& bases = style == PathStyle::Windows ? windowsBases : posixBases;
    for (int round = 0; round < 4000; ++round) {
      std::u16string text;
      // Gives 0 to 8 pieces, so the empty text can come up too.
      const int count = static_cast<int>(rng() % 9);
      for (int i = 0; i < count; ++i) text += pieces[rng() % pieces.size()];
      const std::u16string& base = bases[rng() % bases.size()];
      // The assertion ends the test at the first mismatch; its message holds what is needed to add
      // the case to a table.
      ASSERT_EQ(utf16ToUtf8(BToEn(text, base, style)),
                utf16ToUtf8(oracle::literalBToEn(text, base, style)))
          << "style " << (style == PathStyle::Windows ? "Windows" : "POSIX") << ", base "
          << show(base) << ", text " << show(text);
    }
  }
}

// A base folder that nearly matches everywhere in a long text: the base-folder
// test must stay linear, and still find the folder at the very end.
TEST(NormaliseOracle, LongNearMatches) {
  for (const PathStyle style : {PathStyle::Windows, PathStyle::Posix}) {
    // Within a run of "a" the first 1000 characters match and the "b" fails. Starting over at each
    // position would cost about 1000 times 2^20, or a billion, comparisons on the large text.
    const std::u16string base = std::u16string(1000, u'a') + u"b";
    const auto text = [](std::size_t n, std::u16string_view tail) {
      return std::u16string(n, u'a') + std::u16string(tail);
    };
    // Only the tail "b" completes the base folder, together with the last 1000 "a"s.
    for (const std::u16string_view tail : {u"", u"b", u"/x"}) {
      const std::u16string small = text(3000, tail);
      EXPECT_EQ(BToEn(small, base, style), oracle::literalBToEn(small, base, style));
      const std::u16string large = text(std::size_t{1} << 20, tail);
      const std::u16string result = BToEn(large, base, style);
      // When the base folder is found, the text returns unchanged. Otherwise base, separator and
      // text are joined: for the empty tail 1001 + 1 + 1048576 = 1049578 characters. Turning "/"
      // swaps one character for another and adds no length.
      if (tail == u"b")
        EXPECT_EQ(result, large);
      else
        EXPECT_EQ(result.size(), base.size() + 1 + large.size());
    }
  }
}

}  // namespace
}  // namespace sweepkit
