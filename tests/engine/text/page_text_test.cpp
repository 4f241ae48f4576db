#include "sweepkit/page_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "sweepkit/memory_file_system.h"
#include "sweepkit/page_marker.h"
#include "sweepkit/path_style.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

// `text` as UTF-16 bytes after a byte order mark.
std::string utf16WithBom(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : text) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

std::string bytesOf(const char* literal, std::size_t size) { return std::string(literal, size); }

// --- The decoding routes -----------------------------------------------------------------

TEST(DecodePageText, Utf8ByteOrderMarkIsSkipped) {
  EXPECT_EQ(decodePageText("\xEF\xBB\xBF<a href=\"\xE3\x82\xB4\xE3\x83\x9F.gif\">"),
            u"<a href=\"ゴミ.gif\">\r\n");
}

TEST(DecodePageText, Utf16ByteOrderMarkSelectsThatByteOrder) {
  const std::u16string page = u"<img src=\"ヨーダ.jpg\">\n<p>ok";
  const std::u16string expected = u"<img src=\"ヨーダ.jpg\">\r\n<p>ok\r\n";
  EXPECT_EQ(decodePageText(utf16WithBom(page, false)), expected);
  EXPECT_EQ(decodePageText(utf16WithBom(page, true)), expected);
  // A supplementary character keeps its surrogate pair.
  EXPECT_EQ(decodePageText(bytesOf("\xFF\xFE\x3D\xD8\x00\xDE", 6)), u"\U0001F600\r\n");
}

TEST(DecodePageText, WellFormedUtf8IsDecodedExactly) {
  EXPECT_EQ(decodePageText("<a href=\"\xE3\x82\xAE\xE3\x83\xA3\xE3\x82\xB0.jpg\">\xF0\x9F\x98\x80"),
            u"<a href=\"ギャグ.jpg\">\U0001F600\r\n");
  // A declared charset does not override bytes that are UTF-8.
  EXPECT_EQ(decodePageText("<meta charset=shift_jis>caf\xC3\xA9"),
            u"<meta charset=shift_jis>café\r\n");
}

// Pages that are not UTF-8: the bytes 82 A0 read as "あ" in Shift_JIS, as "‚" and a no-break
// space in windows-1252, and as two replacement characters in UTF-8.
TEST(DecodePageText, NonUtf8PageUsesTheCharsetItDeclares) {
  struct Case {
    std::string head;
    std::u16string probe;
  };
  const std::u16string kShiftJis = u"あ", kWindows1252 = u"\u201A\u00A0", kUtf8 = u"\uFFFD\uFFFD";
  const Case cases[] = {
      {"<meta charset=\"windows-1252\">", kWindows1252},
      {"<META CHARSET = 'ISO-8859-1' >", kWindows1252},
      {"<meta charset=latin1 />", kWindows1252},
      {"<meta charset=us-ascii>", kWindows1252},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=x-sjis\">", kShiftJis},
      {"<META HTTP-EQUIV=content-type CONTENT='text/html;CHARSET = \"Windows-1252\"'>",
       kWindows1252},
      {"<meta content=\"text/html; charset=iso-8859-1\" http-equiv=\"Content-Type\">",
       kWindows1252},
      {"<meta charset=utf-8>", kUtf8},
      {"<meta charset=UTF-16LE>", kUtf8},          // a UTF-16 label in a <meta> means UTF-8
      {"<meta charset=koi8-r>", u"\u250C\u2550"},  // a label outside the table
      // No usable declaration: the Shift_JIS fallback.
      {"", kShiftJis},
      {"<meta charset=no-such-charset>", kShiftJis},
      {"<meta charset=\"windows-1252,swaplfnl\">", kShiftJis},
      {"<meta charset=utf-32>", kShiftJis},                               // not ASCII-compatible
      {"<meta content=\"text/html; charset=windows-1252\">", kShiftJis},  // no http-equiv
      {"<!-- <meta charset=windows-1252> -->", kShiftJis},
      {"<a title='<meta charset=windows-1252>'>", kShiftJis},
      {"<metadata charset=windows-1252>", kShiftJis},
      {std::string(1024, ' ') + "<meta charset=windows-1252>", kShiftJis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodePageText(c.head + "<p>\x82\xA0</p>"),
              utf8ToUtf16(c.head) + u"<p>" + c.probe + u"</p>\r\n")
        << c.head;
  }
}

TEST(DecodePageText, DeclaredEucJp) {
  EXPECT_EQ(
      decodePageText("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">"
                     "\n<title>\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xDA\xA1\xBC\xA5\xB8"
                     "</title>"),
      u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\r\n"
      u"<title>日本語のページ</title>\r\n");
}

TEST(DecodePageText, UndeclaredNonUtf8IsShiftJis) {
  EXPECT_EQ(
      decodePageText("<TITLE>\x8B\x67\x93\x63\x81\x40\x8C\x63\x82\xCC\x95\x94\x89\xAE</TITLE>\n"
                     "<IMG src=\"\x83\x81\x83\x43\x83\x58.jpg\">"),
      u"<TITLE>吉田　慶の部屋</TITLE>\r\n<IMG src=\"メイス.jpg\">\r\n");
}

// A page that declares nothing and is UTF-8 but for a stray byte from another
// encoding is still UTF-8; a page whose non-ASCII bytes only here and there
// happen to form UTF-8 sequences stays Shift_JIS.
TEST(DecodePageText, UndeclaredPageThatIsNearlyAllUtf8IsUtf8) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"<html><head><title>\xE6\x97\x85\xE3\x81\xAE\xE5\x86\x99\xE7\x9C\x9F</title></head>\n"
       "<p>Copyright \xA9 2003</p>\n<img src=\"\xE5\x86\x99\xE7\x9C\x9F.jpg\">",
       u"<html><head><title>旅の写真</title></head>\r\n<p>Copyright \uFFFD 2003</p>\r\n"
       u"<img src=\"写真.jpg\">\r\n"},
      // Four in five: 写, 真 and é (eight bytes) beside a stray 0xA9 and 0xFF;
      // without the é (and 0xB1 for 0xFF, a byte every Shift_JIS decoder reads
      // alike), under four in five.
      {"\xE5\x86\x99\xA9\xE7\x9C\x9F\xC3\xA9\xFF", u"写\uFFFD真é\uFFFD\r\n"},
      {"\xE5\x86\x99\xA9\xE7\x9C\x9F\xB1", u"\u8700\u52E6\u9035\u6D64\r\n"},
      // Under four in five: ﾃ｡ (C3 A1) reads as UTF-8 "á", but あ (82 A0) does not.
      {"\xC3\xA1\x82\xA0.gif", u"ﾃ｡あ.gif\r\n"},
      // A declared charset still decides.
      {"<meta charset=\"shift_jis\">\xE5\x86\x99\xE7\x9C\x9F\xA9",
       u"<meta charset=\"shift_jis\">蜀咏悄ｩ\r\n"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(decodePageText(bytes), expected) << bytes;
  }
}

// Shift_JIS as Windows writes it: 5C is a backslash (not a yen sign), 7E a tilde, and the NEC
// and IBM extension characters decode.
TEST(DecodePageText, ShiftJisIsTheWindowsCodePage) {
  EXPECT_EQ(
      decodePageText("\x82\xA0 ..\\img\\a.gif ~user \x81\x60 \x87\x40 \xFA\x40 \xED\x40 \xB1"),
      u"あ ..\\img\\a.gif ~user ～ ① ⅰ 纊 ｱ\r\n");
}

TEST(DecodePageText, MalformedSequencesBecomeReplacementCharacters) {
  const std::pair<std::string, std::u16string> cases[] = {
      // UTF-8 after its byte order mark.
      {"\xEF\xBB\xBF"
       "a\xFF"
       "b\n<a href=x.gif>",
       u"a\uFFFDb\r\n<a href=x.gif>\r\n"},
      {"\xEF\xBB\xBF"
       "ok\xE3\x82",
       u"ok\uFFFD\uFFFD\r\n"},
  // Shift_JIS: bytes that map to no character (code page 932 has its own
  // characters for them), a lead byte before ASCII, a lead byte cut off at the end.
#ifdef _WIN32
      {"\x82\xA0\xFF<a href=x.gif>", u"あ\uF8F3<a href=x.gif>\r\n"},
      {"\x80\xA0\xFD z", u"\u0080\uF8F0\uF8F1 z\r\n"},
#else
      {"\x82\xA0\xFF<a href=x.gif>", u"あ\uFFFD<a href=x.gif>\r\n"},
      {"\x80\xA0\xFD z", u"\uFFFD\uFFFD\uFFFD z\r\n"},
#endif
      {"\x82<a href=x.gif>\n\x82\xA0", u"\uFFFD<a href=x.gif>\r\nあ\r\n"},
      {"\x82\xA0\x82", u"あ\uFFFD\r\n"},
      // UTF-16: a lone surrogate and an odd last byte.
      {bytesOf("\xFF\xFE"
               "a\0\x00\xD8"
               "b\0",
               8),
       u"a\uFFFDb\r\n"},
      {bytesOf("\xFE\xFF\0a\0", 5), u"a\uFFFD\r\n"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(decodePageText(bytes), expected) << bytes;
  }
}

// --- Line rules ----------------------------------------------------------------------------

struct LineCase {
  std::string bytes;
  std::u16string text;
};

const LineCase kLineCases[] = {
    {"", u""},
    {"a", u"a\r\n"},
    {"a\nb\n", u"a\r\nb\r\n"},
    {"a\rb\r", u"a\r\nb\r\n"},
    {"a\r\nb\r\n", u"a\r\nb\r\n"},
    {"a\n\r\r\n\nb", u"a\r\n\r\n\r\n\r\nb\r\n"},
    {"\n", u"\r\n"},
    {"\r", u"\r\n"},
    {"line one is long\r\nline two is longer still\rno break",
     u"line one is long\r\n"
     u"line two is longer still\r\n"
     u"no break\r\n"},
    {"\t<a href=\"x.htm\">\r\n\t\t<img\tsrc=y.gif>",
     u"\t<a href=\"x.htm\">\r\n\t\t<img\tsrc=y.gif>\r\n"},
    // The first NUL ends the text.
    {std::string("ab\0cd\n", 6), u"ab\r\n"},
    {std::string("a\nb\0", 4), u"a\r\nb\r\n"},
    {std::string("a\r\0\n", 4), u"a\r\n"},
    {std::string("0123456789abcdef\0\0\0\0\0\0\0\0\0", 25), u"0123456789abcdef\r\n"},
    {std::string("\0abc\n", 5), u""},
    {std::string(64, '\0'), u""},
};

TEST(PageLines, EveryLineEndsInCrLfAndNulEndsTheText) {
  for (const LineCase& c : kLineCases) {
    EXPECT_EQ(decodePageText(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(decodePageText("\xEF\xBB\xBF" + c.bytes), c.text) << "after BOM: " << c.bytes;
  }
}

// The same rules on text that reached them through a converter rather than the UTF-8 route.
TEST(PageLines, SameRulesAfterEveryDecoding) {
  for (const LineCase& c : kLineCases) {
    EXPECT_EQ(decodePageText(utf16WithBom(utf8ToUtf16(c.bytes), false)), c.text) << c.bytes;
    // A Shift_JIS page: the leading "あ" makes the bytes not UTF-8.
    const std::u16string sjisText = decodePageText("\x82\xA0" + c.bytes);
    const std::u16string expected = c.text.empty() ? u"あ\r\n" : u"あ" + c.text;
    EXPECT_EQ(sjisText, expected) << c.bytes;
  }
}

TEST(PageLines, NulCutAppliesToTheDecodedText) {
  // The bytes after the NUL are not UTF-8, so the whole page is read as Shift_JIS, then cut.
  EXPECT_EQ(decodePageText(bytesOf("\x82\xA0\n\0\x82\xA0", 6)), u"あ\r\n");
  EXPECT_EQ(decodePageText(bytesOf("caf\xC3\xA9\0\xFF", 7)), u"caf\uFF83\uFF69\r\n");
  EXPECT_EQ(decodePageText(bytesOf("\xFF\xFEx\0\0\0y\0", 8)), u"x\r\n");  // a UTF-16 NUL
  // A lead byte before the NUL is malformed on its own; the NUL still ends the text.
  EXPECT_EQ(decodePageText(bytesOf("\x82\0z", 3)), u"\uFFFD\r\n");
}

TEST(PageLines, EmptyFileOrByteOrderMarkAloneIsEmpty) {
  for (const std::string bytes : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
    EXPECT_EQ(decodePageText(bytes), u"") << bytes;
  }
}

// The fast UTF-8 route against the general one, on random pages mixing ASCII, breaks, NULs
// and multi-byte characters at every alignment.
TEST(PageLines, Utf8RouteAgreesWithTheGeneralRoute) {
  const std::string pieces[] = {
      "a",         "<a href=",           "\r",       "\n",           "\r\n",
      "\t",        std::string(1, '\0'), "\xC3\xA9", "\xE3\x82\xB4", "\xF0\x9F\x98\x80",
      "0123456789"};
  std::mt19937 rng(42);
  for (int n = 0; n < 3000; ++n) {
    std::string bytes;
    const int count = static_cast<int>(rng() % 40);
    for (int k = 0; k < count; ++k) bytes += pieces[rng() % std::size(pieces)];
    const std::u16string viaUtf16 = decodePageText(utf16WithBom(utf8ToUtf16(bytes), true));
    ASSERT_EQ(decodePageText(bytes), viaUtf16) << n;
  }
}

TEST(DecodePageText, AnyBytesDecodeWithoutLosingTheRest) {
  std::mt19937 rng(3);
  for (int n = 0; n < 2000; ++n) {
    std::string bytes(rng() % 64, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() % 256 == 0 ? 0 : 1 + rng() % 255);
    // The leading "x" keeps random bytes from starting with a byte order mark.
    const std::u16string text = decodePageText("x" + bytes + "\n<end>");
    ASSERT_EQ(text.find(u'\0'), std::u16string::npos);
    if (bytes.find('\0') == std::string::npos) {
      ASSERT_TRUE(text.ends_with(u"<end>\r\n")) << n;
    }
  }
}

TEST(DecodePageText, LargePages) {
  const std::string line =
      "<td><a href=\"page.htm\">\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8</a></td>\n";
  std::string page;
  while (page.size() < (8u << 20)) page += line;
  const std::u16string text = decodePageText(page);
  EXPECT_EQ(text.size(), page.size() / line.size() * (line.size() - 6 + 1));
  // One 8 MB line, cut mid-character, in Shift_JIS.
  std::string sjis;
  for (int k = 0; k < (4 << 20); ++k) sjis += "\x82\xA0";
  sjis.pop_back();
  const std::u16string sjisText = decodePageText(sjis);
  ASSERT_EQ(sjisText.size(), (4u << 20) + 2);
  EXPECT_EQ(sjisText.substr(sjisText.size() - 4), u"あ\uFFFD\r\n");
}

// --- A real Shift_JIS site -----------------------------------------------------------------

const std::filesystem::path kSite = std::filesystem::path(SWEEPKIT_CORPUS_DIR) / "k_J-com";

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DecodePageText, RealShiftJisPageReadsAsItsAuthorWroteIt) {
  if (!std::filesystem::exists(kSite / "index_org.htm")) GTEST_SKIP() << "no corpus at " << kSite;
  const std::u16string text = decodePageText(readBytes(kSite / "index_org.htm"));
  EXPECT_NE(text.find(u"<TITLE>吉田　慶の部屋</TITLE>\r\n"), std::u16string::npos);
  EXPECT_NE(text.find(u"background=\"bla3b.gif\""), std::u16string::npos);
}

TEST(DecodePageText, EveryRealPageDecodesCleanly) {
  if (!std::filesystem::exists(kSite)) GTEST_SKIP() << "no corpus at " << kSite;
  int pages = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSite)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".htm" && ext != ".html") continue;
    ++pages;
    const std::u16string text = decodePageText(readBytes(entry.path()));
    EXPECT_FALSE(text.empty()) << entry.path();
    EXPECT_EQ(text.find(u'\uFFFD'), std::u16string::npos) << entry.path();
  }
  EXPECT_GT(pages, 0);
}

// --- Page path, loading and the marker test -----------------------------------------------

TEST(PagePath, JoinsFolderSeparatorAndName) {
  EXPECT_EQ(pagePath(u"C:\\site", u"index.htm", PathStyle::Windows), u"C:\\site\\index.htm");
  EXPECT_EQ(pagePath(u"/home/k/site", u"ゲーム.htm", PathStyle::Posix), u"/home/k/site/ゲーム.htm");
  // At a root the folder already ends in its separator: two in a row, kept as written.
  EXPECT_EQ(pagePath(u"C:\\", u"index.htm", PathStyle::Windows), u"C:\\\\index.htm");
  EXPECT_EQ(pagePath(u"/", u"index.htm", PathStyle::Posix), u"//index.htm");
}

TEST(LoadPageText, DecodesTheFileThroughTheFileSystem) {
  MemoryFileSystem fs(PathStyle::Windows, u"C:\\site");
  fs.addFile(u"C:\\site\\old.htm", "<img src=\"\x83\x81\x83\x43\x83\x58.jpg\">\n");
  EXPECT_EQ(loadPageText(fs, pagePath(u"C:\\site", u"old.htm", PathStyle::Windows)),
            u"<img src=\"メイス.jpg\">\r\n");
}

TEST(MarkerTest, ExactCaseSensitiveAndNeverEmpty) {
  const std::u16string page = u"<p>更新中 &&& Under Construction</p>\r\n";
  const std::tuple<std::u16string, std::u16string, bool> cases[] = {
      {page, u"&&&", true},
      {page, u"更新中", true},
      {page, u"Construction</p>\r\n", true},
      {page, u"under construction", false},  // letter case counts
      {page, u"更新済", false},
      {page, u"", false},  // an empty marker is never found
      {u"", u"", false},
      {u"", u"&&&", false},
  };
  for (const auto& [text, marker, found] : cases) {
    EXPECT_EQ(containsMarker(text, marker), found) << utf16ToUtf8(marker);
    EXPECT_EQ(markerResult(text, marker), found ? u"found" : u"-") << utf16ToUtf8(marker);
  }
}

}  // namespace
}  // namespace sweepkit
