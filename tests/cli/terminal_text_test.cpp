/*
 * Checks that control characters and bytes that are not UTF-8 come out as visible escapes, while
 * all other text stays as it is in UTF-8.
 */
#include "terminal_text.h"

#include <gtest/gtest.h>

#include "sweepkit/text.h"

namespace sweepkit::report {
namespace {

TEST(TerminalText, WritesOutWhatATerminalWouldActOn) {
  // The length 5 keeps the text behind the zero character, and the "csi" literal is split so that
  // "2" is not read as a hex digit.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"ゴミ a-b_c.gif", "ゴミ a-b_c.gif"},
      {u"a\nb\rc\td", "a\\nb\\rc\\td"},
      {u"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {std::u16string(u"nul\0x", 5), "nul\\x00x"},
      {u"del\x7F", "del\\x7f"},
      {u"csi\x9B"
       u"2J",
       "csi\\u009b2J"},
      {fromNativeName("caf\xE9\xFF.htm"), "caf\\xe9\\xff.htm"},  // bytes that are not UTF-8
      {u"C:\\site\\a.gif", "C:\\site\\a.gif"},                   // backslashes stay
      {u"\U0001F600\u00A0", "\xF0\x9F\x98\x80\xC2\xA0"},         // not controls
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(terminalText(text), shown) << shown;
  }
}

}  // namespace
}  // namespace sweepkit::report
