#include "site/kana_spelling.h"

#include <iterator>

#include "sweepkit/letter_case.h"

namespace sweepkit::site {
namespace {

constexpr char16_t kFirstKana = 0x3041;  // ぁ
constexpr char16_t kLastKana = 0x3096;   // ゖ
constexpr char16_t kSmallTsu = 0x3063;   // っ
constexpr char16_t kLongMark = 0x30FC;   // ー
// Katakana ァ..ヶ stand 0x60 above the hiragana of the same sound.
constexpr char16_t kKatakanaShift = 0x60;

// Hepburn romaji of U+3041..U+3096, small kana as their full-size sound (the
// small tsu is handled on its own).
constexpr const char* kRomaji[] = {
    "a",  "a",  "i",   "i",  "u",  "u",   "e",  "e",  "o",  "o",                     // ぁ..お
    "ka", "ga", "ki",  "gi", "ku", "gu",  "ke", "ge", "ko", "go",                    // か..ご
    "sa", "za", "shi", "ji", "su", "zu",  "se", "ze", "so", "zo",                    // さ..ぞ
    "ta", "da", "chi", "ji", "",   "tsu", "zu", "te", "de", "to", "do",              // た..ど
    "na", "ni", "nu",  "ne", "no",                                                   // な..の
    "ha", "ba", "pa",  "hi", "bi", "pi",  "fu", "bu", "pu", "he", "be", "pe", "ho",  // は..ほ
    "bo", "po",                                                                      // ぼ, ぽ
    "ma", "mi", "mu",  "me", "mo",                                                   // ま..も
    "ya", "ya", "yu",  "yu", "yo", "yo",                                             // ゃ..よ
    "ra", "ri", "ru",  "re", "ro",                                                   // ら..ろ
    "wa", "wa", "i",   "e",  "o",  "n",   "vu", "ka", "ke",                          // ゎ..ゖ
};
static_assert(std::size(kRomaji) == kLastKana - kFirstKana + 1);

bool smallVowel(char16_t h) {
  return h == 0x3041 || h == 0x3043 || h == 0x3045 || h == 0x3047 || h == 0x3049;
}
bool smallY(char16_t h) { return h == 0x3083 || h == 0x3085 || h == 0x3087; }
bool vowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }
bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && std::string_view(s).substr(s.size() - tail.size()) == tail;
}

// Romaji of `stem`, or false when it holds something that is neither kana
// nor ASCII.
bool romanise(std::u16string_view stem, std::string& out, bool& anyKana) {
  bool doubleNext = false;     // after a small tsu
  std::size_t syllableAt = 0;  // where the last kana's romaji starts in `out`
  bool afterKana = false;
  for (char16_t c : stem) {
    char16_t h = c;
    if (c >= kFirstKana + kKatakanaShift && c <= kLastKana + kKatakanaShift) h = c - kKatakanaShift;
    if (h >= kFirstKana && h <= kLastKana) {
      anyKana = true;
      if (h == kSmallTsu) {
        doubleNext = true;
        continue;
      }
      std::string syllable = kRomaji[h - kFirstKana];
      const std::string last = afterKana ? out.substr(syllableAt) : std::string();
      if (smallY(h) && last.size() >= 2 && last.back() == 'i') {
        // きゃ kya, しゃ sha, ちゃ cha, じゃ ja.
        out.pop_back();
        if (endsWith(out, "sh") || endsWith(out, "ch") || endsWith(out, "j")) {
          out.push_back(syllable.back());
        } else {
          out += syllable;
        }
        continue;
      }
      if (smallVowel(h) && !last.empty() && vowel(last.back())) {
        // ファ fa, ティ ti, シェ she, ウィ wi, ヴァ va.
        if (last == "u") {
          out.back() = 'w';
          out += syllable;
        } else {
          out.back() = syllable.front();
        }
        continue;
      }
      if (doubleNext && !vowel(syllable.front())) {
        out.push_back(syllable.compare(0, 2, "ch") == 0 ? 't' : syllable.front());
      }
      doubleNext = false;
      syllableAt = out.size();
      out += syllable;
      afterKana = true;
      continue;
    }
    doubleNext = false;
    afterKana = false;
    if (c == kLongMark) continue;  // a long vowel is one vowel once folded
    if (c >= 0x80) return false;
    out.push_back(static_cast<char>(lowerAscii(c)));
  }
  return true;
}

// The ways of writing a sound that are folded into one, longest first where
// one starts another.
struct Fold {
  std::string_view from;
  std::string_view to;
};
constexpr Fold kFolds[] = {
    {"shi", "si"}, {"sh", "sy"}, {"chi", "ti"}, {"ch", "ty"}, {"tsu", "tu"},
    {"fu", "hu"},  {"ji", "zi"}, {"j", "zy"},   {"di", "zi"}, {"du", "zu"},
    {"mb", "nb"},  {"mp", "np"}, {"mm", "nm"},  {"n'", "n"},
};

std::string fold(std::string_view latin) {
  std::string consonants;
  for (std::size_t i = 0; i < latin.size();) {
    bool folded = false;
    for (const Fold& f : kFolds) {
      if (latin.substr(i, f.from.size()) == f.from) {
        consonants += f.to;
        i += f.from.size();
        folded = true;
        break;
      }
    }
    if (!folded) consonants.push_back(latin[i++]);
  }
  // A long vowel: the same vowel twice, or "ou", as one.
  std::string out;
  for (char c : consonants) {
    if (vowel(c) && !out.empty() && (out.back() == c || (out.back() == 'o' && c == 'u'))) continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::u16string kanaSpellingKey(std::u16string_view stem, bool needKana) {
  std::string latin;
  bool anyKana = false;
  if (!romanise(stem, latin, anyKana) || (needKana && !anyKana)) return {};
  const std::string key = fold(latin);
  return std::u16string(key.begin(), key.end());
}

}  // namespace sweepkit::site
