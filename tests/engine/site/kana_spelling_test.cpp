#include "site/kana_spelling.h"

#include <gtest/gtest.h>

#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

TEST(KanaSpelling, LatinAndKanaSpellingsOfAWordMeet) {
  struct Case {
    const char16_t* latin;
    const char16_t* kana;
  };
  const Case cases[] = {
      {u"yoda", u"ヨーダ"},                                 // the long-vowel mark
      {u"Yoda", u"よおだ"},                                 // letter case; a long vowel written out
      {u"toukyou", u"とうきょう"},                          // "ou"
      {u"tokyo", u"とうきょう"},                            // the long vowel dropped
      {u"tookyoo", u"トウキョウ"},                          // doubled, and katakana
      {u"shashin", u"しゃしん"},                            // Hepburn
      {u"syasin", u"しゃしん"},                             // Kunrei
      {u"chizu", u"ちず"},                                  // chi/ti
      {u"tizu", u"ちず"},          {u"tsuki", u"つき"},     // tsu/tu
      {u"tuki", u"つき"},          {u"fuji", u"ふじ"},      // fu/hu, ji/zi
      {u"huzi", u"ふじ"},          {u"hanadi", u"はなぢ"},  // di/zi
      {u"kitte", u"きって"},                                // small tsu doubles the consonant
      {u"matcha", u"まっちゃ"},                             // ... as "t" before ch
      {u"shinbun", u"しんぶん"},                            // syllabic n
      {u"shimbun", u"しんぶん"},                            // ... as m before b
      {u"kan'i", u"かんい"},                                // ... before a vowel
      {u"kani", u"かんい"},        {u"jazu", u"ジャズ"},
      {u"fairu", u"ファイル"},   // small vowels
      {u"yoda_2", u"ヨーダ_2"},  // ASCII kept beside the kana
      {u"uisuki", u"ウイスキー"},  {u"wisuki", u"ウィスキー"},
  };
  for (const Case& c : cases) {
    const std::u16string latin = kanaSpellingKey(c.latin, false);
    EXPECT_FALSE(latin.empty()) << utf16ToUtf8(c.latin);
    EXPECT_EQ(latin, kanaSpellingKey(c.kana, true))
        << utf16ToUtf8(c.latin) << " / " << utf16ToUtf8(c.kana);
  }
}

TEST(KanaSpelling, DifferentWordsStayApartAndOtherScriptsHaveNoSpelling) {
  EXPECT_NE(kanaSpellingKey(u"yoda", false), kanaSpellingKey(u"ヨガ", true));
  EXPECT_NE(kanaSpellingKey(u"kite", false), kanaSpellingKey(u"きって", true));
  EXPECT_NE(kanaSpellingKey(u"sakura", false), kanaSpellingKey(u"さくらんぼ", true));
  // A kanji, a symbol or half-width kana: no spelling; nor a Latin name where
  // kana are asked for.
  for (const char16_t* stem : {u"東京", u"とうきょう駅", u"ヨーダ★", u"\uFF96\uFF70\uFF80\uFF9E"}) {
    EXPECT_TRUE(kanaSpellingKey(stem, true).empty()) << utf16ToUtf8(stem);
  }
  EXPECT_TRUE(kanaSpellingKey(u"yoda", true).empty());
}

}  // namespace
}  // namespace sweepkit::site
