// One spelling for a word written in kana and for the same word written in
// Latin letters, so a link "yoda.jpg" meets the file "ヨーダ.jpg". Kana are
// read as Hepburn romaji, and then both sides are folded so the common ways
// of spelling a sound meet: "shi"/"si", "chi"/"ti", "tsu"/"tu", "fu"/"hu",
// "ji"/"zi"/"di", "sha"/"sya", "m"/"n" before b, m and p, and a long vowel
// (written doubled, as "ou", or with the long-vowel mark) as one vowel. The
// table is our own, so every build folds the same way.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit::site {

// The folded spelling of `stem` (a file name without its extension), in
// lowercase ASCII. A stem of ASCII only is folded as it stands; a stem that
// holds kana is read as romaji first (hiragana and katakana alike, a small
// "tsu" doubling the next consonant, "n" for the syllabic n). Empty when the
// stem holds anything else outside ASCII (a kanji, a symbol, half-width
// kana), or when `needKana` and it holds no kana.
// REQUIRES: `stem` in Unicode normalisation form C.
std::u16string kanaSpellingKey(std::u16string_view stem, bool needKana);

}  // namespace sweepkit::site
