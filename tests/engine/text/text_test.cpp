#include "sweepkit/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sweepkit/utf8.h"
#include "text/utf8_validators.h"

namespace sweepkit {
namespace {

TEST(NativeName, EveryByteStringRoundTrips) {
  const std::string cases[] = {
      "plain.gif",
      "\xE3\x82\xAE\xE3\x83\xA3\xE3\x82\xB0.jpg",  // UTF-8 Japanese
      "\x83\x5A\x83\x43\x83\x6F\x81\x5B.jpg",      // Shift_JIS bytes: not UTF-8
      "cut\xE3\x82",                               // a sequence cut short
      "\xED\xA0\x80surrogate",                     // an encoded surrogate is not UTF-8
      "\xC0\xAFoverlong",
      "\xFF\xFE",
      std::string("nul\0inside", 10),
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(toNativeName(fromNativeName(bytes)), bytes) << bytes;
  }
  std::mt19937 rng(7);
  for (int n = 0; n < 2000; ++n) {
    std::string bytes(rng() % 12, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() % 256);
    ASSERT_EQ(toNativeName(fromNativeName(bytes)), bytes);
  }
}

TEST(NativeName, ValidUtf8DecodesAsTextAndBadBytesAsLoneSurrogates) {
  EXPECT_EQ(fromNativeName("\xE3\x82\xAE"), u"ギ");
  EXPECT_FALSE(hasLoneSurrogate(fromNativeName("\xE3\x82\xAE")));
  const std::u16string bad = fromNativeName("a\x83z");
  EXPECT_EQ(bad, std::u16string(u"a\xDC83z"));
  EXPECT_TRUE(hasLoneSurrogate(bad));
  EXPECT_EQ(fromNativeName("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"x\xD800y")), "x\xEF\xBF\xBDy");
  EXPECT_EQ(utf16ToUtf8(u"ゴミ"), "\xE3\x82\xB4\xE3\x83\x9F");
  // Pairs and lone halves between ASCII runs, at the ends and reversed.
  const std::string smile = "\xF0\x9F\x98\x80", replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(utf16ToUtf8(u"a\U0001F600b\U0001F600"), "a" + smile + "b" + smile);
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xDE00\xD83D")), replacement + replacement);
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xD83D"
                                       u"a"
                                       u"\xDE00")),
            replacement + "a" + replacement);
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xD83D")), replacement);
}

// The validator and the converters follow one rule: the converters replace
// exactly the bytes the validator turns away.
TEST(Utf8, WellFormedSequencesAtTheirBoundaries) {
  const struct {
    std::string bytes;
    bool wellFormed;
  } cases[] = {
      {"", true},
      {"plain ascii, longer than one word", true},
      {"\xC2\x80", true},   // lowest two-byte form
      {"\xC1\xBF", false},  // overlong
      {"\xDF\xBF", true},
      {"\xE0\xA0\x80", true},
      {"\xE0\x9F\xBF", false},  // overlong
      {"\xED\x9F\xBF", true},   // last before the surrogates
      {"\xED\xA0\x80", false},  // a surrogate
      {"\xEF\xBF\xBF", true},
      {"\xF0\x90\x80\x80", true},
      {"\xF0\x8F\xBF\xBF", false},  // overlong
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\x80", false},              // a lone continuation byte
      {"12345678\xE3\x82", false},  // cut short by the end
      {"12345678\xE3\x82\xAE", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isWellFormedUtf8(c.bytes), c.wellFormed) << testing::PrintToString(c.bytes);
    EXPECT_EQ(utf8ToUtf16(c.bytes).find(u'\uFFFD') == std::u16string::npos, c.wellFormed)
        << testing::PrintToString(c.bytes);
  }
}

// The whole-text validators check 16 or 32 bytes at a time where they can: every
// sequence of up to three bytes at the edges of the byte classes, and longer
// ones from the leads of four, placed across a block boundary and at the very
// end, is judged as the converter judges it (it replaces what is ill-formed).
TEST(Utf8, BlockValidatorAgreesWithTheConverterAcrossBlockBoundaries) {
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};
  std::vector<std::string> pieces;
  for (const unsigned char a : edges) {
    pieces.push_back(std::string(1, static_cast<char>(a)));
    for (const unsigned char b : edges) {
      pieces.push_back({static_cast<char>(a), static_cast<char>(b)});
      for (const unsigned char c : edges) {
        pieces.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
      }
    }
  }
  const unsigned char leads[] = {0xF0, 0xF1, 0xF4, 0xF5, 0xE0, 0xED, 0xC2};
  const unsigned char follows[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0x41, 0xC2};
  for (const unsigned char a : leads) {
    for (const unsigned char b : follows) {
      for (const unsigned char c : follows) {
        for (const unsigned char d : follows) {
          pieces.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                            static_cast<char>(d)});
        }
      }
    }
  }
  const std::string pad(40, 'x');
  for (const std::string& piece : pieces) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{13}, std::size_t{14}, std::size_t{15},
                                 std::size_t{29}, std::size_t{30}, std::size_t{31}}) {
      for (const bool atEnd : {false, true}) {
        const std::string bytes = pad.substr(0, at) + piece + (atEnd ? "" : pad);
        const bool expected = utf8ToUtf16(bytes).find(u'\uFFFD') == std::u16string::npos;
        ASSERT_EQ(isWellFormedUtf8(bytes), expected) << testing::PrintToString(bytes);
        // Every validator the processor runs, not only the one chosen.
        for (const Utf8Validator validator :
             {Utf8Validator::Scalar, Utf8Validator::Ssse3, Utf8Validator::Avx2}) {
          const std::optional<bool> answer = isWellFormedUtf8By(validator, bytes);
          if (answer) {
            ASSERT_EQ(*answer, expected)
                << static_cast<int>(validator) << " " << testing::PrintToString(bytes);
          }
        }
      }
    }
  }
}

TEST(Utf8, ALimitChecksOnlySequencesThatStartBeforeIt) {
  const std::string bytes = "ab\xE3\x82\xAE\xFF";
  EXPECT_TRUE(isWellFormedUtf8(bytes, 2));
  EXPECT_TRUE(isWellFormedUtf8(bytes, 3));  // the sequence at 2 runs on past the limit
  EXPECT_TRUE(isWellFormedUtf8(bytes, 5));
  EXPECT_FALSE(isWellFormedUtf8(bytes, 6));
  EXPECT_FALSE(isWellFormedUtf8("ab\xE3\x82", 3));  // cut short by the end, not the limit
}

// With a limit the block validator checks the first bytes and the rest of the
// sequence that runs past them: at every limit it agrees with reading the
// sequences one by one up to it, for runs of continuations, cut sequences and
// stray bytes on either side of the limit.
TEST(Utf8, ALimitAgreesWithReadingSequenceBySequence) {
  const std::string pieces[] = {"\xE3\x82\xAE", "\xF0\x9F\x98\x80", "\xC3\xA9", "\x80",
                                "\xE3\x82",     "\xF0\x9F\x98",     "\xFF",     "a",
                                "\xED\xA0\x80"};
  auto bySequence = [](const std::string& bytes, std::size_t limit) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    const auto* const stop = p + std::min(limit, bytes.size());
    char32_t cp;
    for (std::size_t len = 0; p < stop; p += len) {
      if ((len = utf8SequenceAt(p, end, &cp)) == 0) return false;
    }
    return true;
  };
  const std::string pad(20, 'x');
  for (const std::string& a : pieces) {
    for (const std::string& b : pieces) {
      for (const std::string& c : pieces) {
        const std::string bytes = pad + a + b + c;
        for (std::size_t limit = pad.size(); limit <= bytes.size() + 1; ++limit) {
          ASSERT_EQ(isWellFormedUtf8(bytes, limit), bySequence(bytes, limit))
              << testing::PrintToString(bytes) << " " << limit;
        }
      }
    }
  }
}

}  // namespace
}  // namespace sweepkit
