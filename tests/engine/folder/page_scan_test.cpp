// The page scan of a page file's bytes gives what the scan of its decoded page
// text gives, whichever way the bytes go (scanned as bytes, or decoded first).
#include "folder/page_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sweepkit/expand.h"
#include "sweepkit/page_text.h"
#include "sweepkit/text.h"
#include "sweepkit/text_set.h"

namespace sweepkit {
namespace {

using namespace std::string_literals;

struct PageCase {
  const char* what;
  // Holds the page exactly as a file would. Cases with a NUL inside use the s literal suffix,
  // since a plain literal converted to std::string would end at the first NUL.
  std::string bytes;
};

// Appends whole pieces until the size is reached, so the result can overshoot by up to one piece
// less a byte. An empty piece with a nonzero size would never finish.
std::string flood(const std::string& piece, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

TEST(PageScan, BytesGiveWhatTheDecodedTextGives) {
  // The checks after the loops pick cases by position, pages[3] and pages[12], so new cases belong
  // at the end.
  const std::vector<PageCase> pages = {
      {"every pass, repeats",
       "<body background=\"bg.gif\"><img src=\"a.gif\"><a href=\"b.html#x\">"
       "<a href=\"a.gif\" onmouseover=\"swap('b1', 'img/on.gif')\"><img src=\"a.gif\">"},
      {"Japanese values and text",
       "<title>日記</title><img src=\"写真/夏.jpg\"><a href=\"ページ.html\">次へ</a>"},
      {"four-byte characters", "<a href=\"\xF0\x9F\x98\x80.html\">\xF0\x9F\x98\x80</a>"},
      {"line breaks inside values, one text after decoding",
       "<a href=\"a\nb.gif\"><a href=\"a\r\nb.gif\"><a href=\"a\rb.gif\"><a href=\"c\n\"><a "
       "href=\"\rd\">"},
      {"lone CR and LF between attributes", "<a\rhref=\"x.gif\"\n><img\r\nsrc=\"y.gif\">"},
      {"text ends at the first NUL", "<img src=\"a.gif\">\0<img src=\"b.gif\">"s},
      {"byte order mark", "\xEF\xBB\xBF<img src=\"写真.gif\">&&&"},
      {"byte order mark before bytes that are not UTF-8", "\xEF\xBB\xBF<img src=\"caf\xE9.gif\">"},
      {"UTF-16 with its byte order mark",
       "\xFF\xFE<\0a\0 \0h\0r\0e\0f\0=\0\"\0x\0.\0g\0i\0f\0\"\0"s},
      {"Shift_JIS with letters and a backslash as second bytes",
       "<meta charset=\"Shift_JIS\"><img src=\"\x83\x5C\x83s.gif\"><a href=\"\x95\x5C.html\">"},
      {"Shift_JIS undeclared", "<img src=\"\x8E\xCA\x90\x5E.jpg\"><a href=\"\x83h\x83\x8C.html\">"},
      {"mostly UTF-8 with one stray byte", "<img src=\"写真\xFF.gif\"><a href=\"日記.html\">"},
      {"range shorthands and separators",
       "<a href=\"snd/A-Z.wav\"><a href=\"x.wav&&&y.wav\"><a href=\"a1-z1.wav&&&q.html\">"},
      {"a value holding href", "<a href=\"go.cgi?href=1\"><img src=\"z.gif\">"},
      {"quotes missing", "<a href=x.html><img src=\"open.gif>"},
      {"empty page", ""},
      {"markers", "&&& 更新 &amp;"},
  };
  // Covers an ASCII marker, a Japanese one, the empty one, one spanning a line break, and a lone
  // surrogate, which has no valid UTF-8 form to look for in the bytes.
  const std::vector<std::u16string> markers = {u"&&&", u"更新", u"", u"a\r\nb", u"\xD800"};
  for (const PageCase& page : pages) {
    for (const std::u16string& marker : markers) {
      const PageLinks expected = scanPageText(decodePageText(page.bytes), marker);
      const PageLinks actual = scanPageFile(page.bytes, marker);
      EXPECT_EQ(actual.markerFound, expected.markerFound) << page.what;
      EXPECT_EQ(actual.links, expected.links) << page.what;
      // Stops the test on a mismatch, because the loop below indexes hashes by the positions of
      // links.
      ASSERT_EQ(actual.hashes.size(), actual.links.size()) << page.what;
      for (std::size_t i = 0; i < actual.links.size(); ++i) {
        EXPECT_EQ(actual.hashes[i], TextSet::hashOf(actual.links[i])) << page.what;
      }
    }
  }
  // The line-break case decodes to one text; the shorthand case to 26 + 2 + 27.
  EXPECT_EQ(scanPageFile(pages[3].bytes, u"").links,
            (std::vector<std::u16string>{u"a\r\nb.gif", u"c\r\n", u"\r\nd"}));
  // A-Z gives 26 names, x.wav&&&y.wav splits into 2, and a1-z1.wav&&&q.html gives 26 plus q.html:
  // 55. A fixed count also catches an error that both scans share.
  EXPECT_EQ(scanPageFile(pages[12].bytes, u"").links.size(), 26u + 2u + 26u + 1u);
}

TEST(PageScan, MarkerAcrossALineBreakIsFoundAsInTheText) {
  // Decoding turns a lone LF, and below a lone CR, into CR LF, so the two-character marker has to
  // match a single byte here.
  EXPECT_TRUE(scanPageFile("x a\nb y", u"a\r\nb").markerFound);
  EXPECT_TRUE(scanPageFile("x a\rb y", u"a\r\nb").markerFound);
  // Without a break there is no match, so the scan may not simply skip line breaks in the marker.
  EXPECT_FALSE(scanPageFile("x ab y", u"a\r\nb").markerFound);
}

TEST(PageScan, TooManyShorthandsThrowAsInTheText) {
  // The piece is 20 bytes long, so this makes 175,000 links of 26 names each, 4,550,000 names in
  // all.
  const std::string page = flood("<a href=\"a1-z1.wav\">", 3500000);
  EXPECT_THROW(scanPageText(decodePageText(page), u"&&&"), ExpansionTooLarge);
  EXPECT_THROW(scanPageFile(page, u"&&&"), ExpansionTooLarge);
}

}  // namespace
}  // namespace sweepkit
