/*
 * Checks which converter and byte order mark length are chosen for a page's raw bytes, and that
 * decodePageText reports the same choice. A table covers marks, declarations, stray bytes and
 * empty input; a second test follows one nearly UTF-8 page through to its decoded text.
 */
#include "text/page_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "sweepkit/page_text.h"
#include "sweepkit/text.h"
#include "text/charset.h"

namespace sweepkit {
namespace {

using namespace std::string_literals;

// Rows with an embedded NUL use the s suffix, since a string built from a plain literal would stop
// at the first NUL. In the undeclared stray-byte row, 9 of the 10 non-ASCII bytes form valid
// UTF-8, enough to keep UTF-8.
TEST(PageCharset, ChoiceByTable) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string converter;
    // Bytes the mark occupies at the front: 3 for UTF-8, 2 for UTF-16, 0 without one.
    std::size_t mark;
  } cases[] = {
      {"ASCII", "<p>plain</p>", kUtf8Converter, 0},
      {"UTF-8", "<p>\xE3\x81\x82</p>", kUtf8Converter, 0},
      {"UTF-8 mark", "\xEF\xBB\xBF<p>\x82\xA0</p>", kUtf8Converter, 3},
      {"UTF-16LE mark", "\xFF\xFE<\0p\0"s, kUtf16LeConverter, 2},
      {"UTF-16BE mark", "\xFE\xFF\0<\0p"s, kUtf16BeConverter, 2},
      {"Shift_JIS, nothing declared", "<p>\x82\xA0\x82\xA2\x82\xA4</p>", kShiftJisConverter, 0},
      {"declared EUC-JP", "<meta charset=euc-jp><p>\xA4\xA2</p>", "euc-jp", 0},
      {"UTF-8 with one stray byte", "<p>\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86 caf\xE9</p>",
       kUtf8Converter, 0},
      {"stray byte but declared Shift_JIS", "<meta charset=shift_jis><p>\xE3\x81\x82 \xE9</p>",
       kShiftJisConverter, 0},
      {"UTF-8 mark then stray bytes", "\xEF\xBB\xBF<p>caf\xE9</p>", kUtf8Converter, 3},
      {"stray byte after a NUL", "<p>a</p>\0\xE9"s, kShiftJisConverter, 0},
      {"empty", "", kUtf8Converter, 0},
  };
  for (const Case& c : cases) {
    const PageCharset chosen = choosePageCharset(c.bytes);
    // The decoding reports the same choice, and the same text as without it.
    PageCharset decodedAs;
    // Asking for the choice through the optional pointer must not alter the text.
    EXPECT_EQ(decodePageText(c.bytes, &decodedAs), decodePageText(c.bytes)) << c.what;
    EXPECT_EQ(decodedAs.converter, chosen.converter) << c.what;
    EXPECT_EQ(decodedAs.markLength, chosen.markLength) << c.what;
    EXPECT_EQ(chosen.converter, c.converter) << c.what;
    EXPECT_EQ(chosen.markLength, c.mark) << c.what;
    // Legacy means any converter outside the three Unicode ones, here the Shift_JIS and euc-jp
    // rows.
    EXPECT_EQ(chosen.isLegacy(), c.converter != kUtf8Converter &&
                                     c.converter != kUtf16LeConverter &&
                                     c.converter != kUtf16BeConverter)
        << c.what;
  }
}

TEST(PageCharset, StrayBytePageReadsAsUtf8InTheChoiceAndTheDecoding) {
  // Nothing declared, mostly UTF-8, one byte of Latin-1: the text is UTF-8's
  // with U+FFFD for the stray byte, and the choice both surveys make says UTF-8.
  const std::string page = "<p>\xE3\x81\x82\xE3\x81\x84 caf\xE9</p>\n";
  // Six of the seven non-ASCII bytes are valid UTF-8. The lone line feed also becomes CR LF.
  EXPECT_EQ(decodePageText(page), u"<p>あい caf\uFFFD</p>\r\n");
  const PageCharset chosen = choosePageCharset(page);
  EXPECT_EQ(chosen.converter, kUtf8Converter);
  EXPECT_FALSE(chosen.isLegacy());
}

}  // namespace
}  // namespace sweepkit
