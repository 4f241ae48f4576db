#include "sweepkit/expand.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "literal_oracle.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

// The attributes of one expanded series: ` href="<first>A<digit>.wav"` through
// ` href="Z<digit>.wav<last>"`, where `first` is the text that stood in front
// of the shorthand and `last` the text behind it.
std::u16string series(char16_t letter, std::u16string_view digit, std::u16string_view first = u"",
                      std::u16string_view last = u"") {
  std::u16string out;
  for (char16_t i = 0; i < 26; ++i) {
    out += u" href=\"";
    if (i == 0) out += first;
    out += static_cast<char16_t>(letter + i);
    out += digit;
    out += u".wav";
    if (i == 25) out += last;
    out += u"\"";
  }
  return out;
}

std::u16string repeat(std::u16string_view piece, std::size_t times) {
  std::u16string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct Case {
  std::u16string page;
  std::u16string expected;
};

void checkTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(utf16ToUtf8(KAKUTYO(c.page)), utf16ToUtf8(c.expected)) << utf16ToUtf8(c.page);
    EXPECT_EQ(utf16ToUtf8(oracle::literalKAKUTYO(c.page)), utf16ToUtf8(c.expected))
        << "oracle: " << utf16ToUtf8(c.page);
  }
}

TEST(Expand, PlainValuesAreWrapped) {
  checkTable({
      {u"<a href=\"a.html\">Top</a>", u"<a  href=\"a.html\" >Top</a>"},
      {u"<a class=\"k\" href=\"c.html\" title=\"t\">z</a>",
       u"<a class=\"k\"  href=\"c.html\"  title=\"t\">z</a>"},
      {u"<a href=\"\">E</a>", u"<a  href=\"\" >E</a>"},
      {u"<a href=\"href.html\">H</a>", u"<a  href=\"href.html\" >H</a>"},
      // "href" past the first place leaves the value bare.
      {u"<a href=\"myhref.html\">M</a>", u"<a myhref.html>M</a>"},
      // Whatever stands between "href=" and the opening quote is dropped.
      {u"<a href= x=\"a.html\">", u"<a  href=\"a.html\" >"},
      {u"<a xhref=\"a.html\">", u"<a x href=\"a.html\" >"},
      {u"<a href=\"画像.html\">", u"<a  href=\"画像.html\" >"},
  });
}

TEST(Expand, SeparatorsSplitValues) {
  checkTable({
      {u"<a href=\"one.html&&&two.html\">Z</a>", u"<a  href=\"one.html\" href=\"two.html\">Z</a>"},
      {u"<a href=\"x.html&&&\">Y</a>", u"<a  href=\"x.html\" href=\"\">Y</a>"},
      {u"<a href=\"&&&&\">", u"<a  href=\"\" href=\"&\">"},
      {u"<a href=\"&&&&&&\">", u"<a  href=\"\" href=\"\" href=\"\">"},
      // A split value is never bare, whatever "href" it holds.
      {u"<a href=\"myhref&&&b\">", u"<a  href=\"myhref\" href=\"b\">"},
  });
}

TEST(Expand, ShorthandsBecomeTheirSeries) {
  checkTable({
      {u"<a href=\"snd/A-Z.wav\">x</a>", u"<a " + series(u'A', u"", u"snd/") + u">x</a>"},
      {u"<a href=\"snd/A1-Z1.wav?x\">x</a>",
       u"<a " + series(u'A', u"1", u"snd/", u"?x") + u">x</a>"},
      {u"<a href=\"A-Z.wav&&&a-z.wav\">x</a>",
       u"<a " + series(u'A', u"") + series(u'a', u"") + u">x</a>"},
      {u"<a href=\"a-z.wav&&&A-Z.wav\">x</a>",
       u"<a  href=\"a-z.wav\"" + series(u'A', u"") + u">x</a>"},
      {u"<a href=\"A-Z.wav&&&A-Z.wav\">x</a>",
       u"<a " + series(u'A', u"") + series(u'A', u"") + u">x</a>"},
      {u"<a href=\"A-Z.wav\">x</a><a href=\"b.html\">y</a>",
       u"<a " + series(u'A', u"") + u">x</a><a  href=\"b.html\" >y</a>"},
      // A later shorthand behind an earlier one's expansion joins its last name.
      {u"<a href=\"A-Z.wavxa-z.wav\">",
       u"<a " + series(u'A', u"", u"", u"xa.wav") +
           series(u'a', u"").substr(std::u16string_view(u" href=\"a.wav\"").size()) + u">"},
      // In front of an earlier one's expansion it stays as written.
      {u"<a href=\"a-z.wav/A-Z.wav\">", u"<a " + series(u'A', u"", u"a-z.wav/") + u">"},
      // Other ranges, digits, file types and mixed cases are ordinary text.
      {u"<a href=\"A-z.wav&&&B-Z.wav&&&A4-Z4.wav&&&A-Z.mp3&&&A1-Z2.wav\">",
       u"<a  href=\"A-z.wav\" href=\"B-Z.wav\" href=\"A4-Z4.wav\" href=\"A-Z.mp3\""
       u" href=\"A1-Z2.wav\">"},
  });

  // Each of the eight, on its own.
  const std::vector<std::pair<std::u16string_view, std::u16string>> eight = {
      {u"A-Z.wav", series(u'A', u"")},    {u"A1-Z1.wav", series(u'A', u"1")},
      {u"A2-Z2.wav", series(u'A', u"2")}, {u"A3-Z3.wav", series(u'A', u"3")},
      {u"a-z.wav", series(u'a', u"")},    {u"a1-z1.wav", series(u'a', u"1")},
      {u"a2-z2.wav", series(u'a', u"2")}, {u"a3-z3.wav", series(u'a', u"3")},
  };
  for (const auto& [shorthand, attributes] : eight) {
    const std::u16string page = u"href=\"" + std::u16string(shorthand) + u"\"";
    EXPECT_EQ(KAKUTYO(page), attributes) << utf16ToUtf8(shorthand);
  }
}

// The bounded expansion is the expansion while the shorthands' names add no
// more than the bound, and throws past it.
TEST(Expand, BoundedExpansionThrowsPastItsBound) {
  const std::u16string page = u"<a href=\"A-Z.wav\"><a href=\"x-A1-Z1.wav&&&a-z.wav\">";
  const std::u16string expanded = KAKUTYO(page);
  // Three shorthands, each replaced by 26 names and 25 separators.
  std::size_t growth = 0;
  for (const std::u16string_view s : {u"A-Z.wav", u"A1-Z1.wav", u"a-z.wav"}) {
    const std::size_t digits = s.size() == 9 ? 1 : 0;
    growth += 26 * (5 + digits) + 25 * 3 - s.size();
  }
  EXPECT_EQ(KAKUTYO(page, growth), expanded);
  EXPECT_THROW(KAKUTYO(page, growth - 1), ExpansionTooLarge);
  EXPECT_EQ(KAKUTYO(u"<a href=\"plain.gif\">", 0), KAKUTYO(u"<a href=\"plain.gif\">"));
}

TEST(Expand, MissingOrUnusualQuotes) {
  checkTable({
      {u"<a href=page.html>P</a> <img src=\"b.gif\">", u"<a  href=\"b.gif\" >"},
      {u"<a href=page.html>P</a>", u"<a  href=\"\" page.html>P</a>"},
      // An opening quote but no closing one: the value is empty, the rest kept.
      {u"<a href=\"a.html>", u"<a  href=\"\" a.html>"},
      // A single-quoted value is lost up to the next double quote.
      {u"<a href='a.html'>A</a><img src=\"b.gif\">", u"<a  href=\"b.gif\" >"},
      {u"href=href=", u" href=\"\"  href=\"\" "},
      {u"href=\"href=\"", u" href=\"href=\" "},
  });
}

TEST(Expand, TextWithoutValuesComesBackUnchanged) {
  for (const std::u16string page :
       {u"", u"<p>no links</p>", u"<A HREF=\"a.html\">A</A>", u"href", u"href =\"a\"",
        u"<img src=\"A-Z.wav\"> A-Z.wav &&& <body background=\"a-z.wav\">"}) {
    EXPECT_EQ(KAKUTYO(page), page) << utf16ToUtf8(page);
  }
}

// Random pages made of the pieces the rewriting reacts to: the fast version
// must agree with the literal one to the character.
TEST(ExpandOracle, AgreesOnRandomPages) {
  const std::vector<std::u16string> pieces = {
      u"\"",        u"\"",        u"'",         u"href",    u"href=",     u"href=\"",
      u"hre",       u"f=",        u"&&&",       u"&",       u"&&",        u"A-Z.wav",
      u"A1-Z1.wav", u"A2-Z2.wav", u"A3-Z3.wav", u"a-z.wav", u"a1-z1.wav", u"a2-z2.wav",
      u"a3-z3.wav", u"A-Z",       u".wav",      u"A1-",     u"-Z1.wav",   u"a-z.w",
      u"-",         u"#",         u"$",         u"..",      u"/",         u"\\",
      u"http",      u"a",         u"b",         u"Z",       u" ",         u"<a ",
      u">",         u"=",         u"写"};
  std::mt19937 rng(7041);
  for (int round = 0; round < 4000; ++round) {
    std::u16string page;
    const int count = static_cast<int>(rng() % 40);
    for (int i = 0; i < count; ++i) page += pieces[rng() % pieces.size()];
    ASSERT_EQ(utf16ToUtf8(KAKUTYO(page)), utf16ToUtf8(oracle::literalKAKUTYO(page)))
        << utf16ToUtf8(page);
  }
}

// Inputs that make a careless rewriting quadratic. The fast version must get
// through megabytes of them; its result is checked against the known form and
// against the literal version on a smaller copy.
TEST(ExpandOracle, LargeRepetitiveInputs) {
  struct Big {
    std::u16string_view piece;  // repeated to make the page
    std::u16string_view head;   // written once in front
    std::u16string_view tail;   // written once behind
    std::size_t largeChars;     // size of the large page's repeated part
    std::size_t smallTimes;     // repetitions for the literal version, slow on long results
  };
  const std::size_t mega = std::size_t{1} << 20;  // 2 MB of UTF-16
  const std::vector<Big> bigs = {
      {u"href=", u"", u"", mega, 500},                 // no quote anywhere
      {u"href=", u"", u"\"", mega, 500},               // one quote at the very end
      {u"href=\"", u"", u"", mega, 500},               // quotes, but every value empty
      {u"&&&", u"", u"", mega, 500},                   // separators outside any value
      {u"&&&", u"href=\"", u"\"", mega, 500},          // one value of separators
      {u"x-", u"href=\"", u"\"", mega, 500},           // a value full of near-shorthands
      {u"A-Z.wav", u"href=\"", u"\"", mega / 32, 20},  // one value of shorthands
      {u"a3-z3.wav", u"href=\"", u"\"", mega / 32, 20},
      {u"href=\"A-Z.wav&&&b\"", u"", u"", mega / 32, 20},
  };
  for (const Big& big : bigs) {
    const auto page = [&](std::size_t times) {
      return std::u16string(big.head) + repeat(big.piece, times) + std::u16string(big.tail);
    };
    const std::u16string small = page(big.smallTimes);
    ASSERT_EQ(utf16ToUtf8(KAKUTYO(small)), utf16ToUtf8(oracle::literalKAKUTYO(small)))
        << utf16ToUtf8(big.piece);
    const std::size_t times = big.largeChars / big.piece.size();
    EXPECT_FALSE(KAKUTYO(page(times)).empty()) << utf16ToUtf8(big.piece);
  }

  EXPECT_EQ(KAKUTYO(repeat(u"href=", mega / 5)), repeat(u" href=\"\" ", mega / 5));
  EXPECT_EQ(KAKUTYO(repeat(u"&&&", mega / 3)), repeat(u"&&&", mega / 3));
  EXPECT_EQ(KAKUTYO(u"href=\"" + repeat(u"&&&", mega / 3) + u"\""),
            repeat(u" href=\"\"", mega / 3 + 1));
  EXPECT_EQ(KAKUTYO(u"href=\"" + repeat(u"A-Z.wav&&&", 4096) + u"\""),
            repeat(series(u'A', u""), 4096) + u" href=\"\"");
}

}  // namespace
}  // namespace sweepkit
