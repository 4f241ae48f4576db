/*
 * Converts between UTF-8 and UTF-16 without ever failing. One decoder and one surrogate walker
 * serve two pairs of functions that differ only in how they treat malformed input: the text pair
 * replaces it with U+FFFD, while the native name pair hides each bad byte in a lone low surrogate
 * so that the original bytes can be restored.
 */
#include "sweepkit/text.h"

#include <cstdint>

namespace sweepkit {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Length of the well-formed UTF-8 sequence at bytes[i], or 0 when it is not one.
// Decodes it into *cp.
std::size_t decodeUtf8At(std::string_view bytes, std::size_t i, char32_t* cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const std::size_t n = bytes.size();
  const unsigned char c = b(i);
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    if (i + 1 < n && (b(i + 1) & 0xC0) == 0x80) {
      *cp = ((c & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu);
      return 2;
    }
    return 0;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    // A sequence cut short is malformed as a whole, and the callers then step one byte: E3 81 at
    // the end of the input gives two replacements, not one.
    if (i + 2 >= n) return 0;
    const unsigned char c1 = b(i + 1), c2 = b(i + 2);
    // After E0 a second byte below A0 would be overlong, and after ED one above 9F would encode a
    // surrogate. Refusing those keeps lone surrogates out of decoded text, which fromNativeName
    // relies on.
    const unsigned char lo = (c == 0xE0) ? 0xA0 : 0x80;
    const unsigned char hi = (c == 0xED) ? 0x9F : 0xBF;
    if (c1 < lo || c1 > hi || (c2 & 0xC0) != 0x80) return 0;
    *cp = ((c & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (i + 3 >= n) return 0;
    const unsigned char c1 = b(i + 1), c2 = b(i + 2), c3 = b(i + 3);
    // The same narrowing for four bytes: F0 needs at least 90 to avoid an overlong form, and F4 at
    // most 8F to stay within U+10FFFF.
    const unsigned char lo = (c == 0xF0) ? 0x90 : 0x80;
    const unsigned char hi = (c == 0xF4) ? 0x8F : 0xBF;
    if (c1 < lo || c1 > hi || (c2 & 0xC0) != 0x80 || (c3 & 0xC0) != 0x80) return 0;
    *cp = ((c & 0x07u) << 18) | ((c1 & 0x3Fu) << 12) | ((c2 & 0x3Fu) << 6) | (c3 & 0x3Fu);
    return 4;
  }
  return 0;
}

void appendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // The remaining 20 bits are split in two halves of ten: U+1F600 leaves 0xF600, which gives
    // D83D and DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Six bits go into each trailing byte: U+3042 becomes E3 81 82.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Walks `text`, calling onScalar(cp) for each well-formed code point and
// onLone(unit) for each lone surrogate.
template <typename Scalar, typename Lone>
void walkUtf16(std::u16string_view text, Scalar onScalar, Lone onLone) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      onScalar(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      // The low half was used with the high one; without this step it would be reported again as
      // lone.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      onLone(u);
    } else {
      onScalar(u);
    }
  }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    const std::size_t len = decodeUtf8At(bytes, i, &cp);
    if (len == 0) {
      out.push_back(kReplacement);
      // Only one byte is skipped, so a valid character right after a bad byte survives: E3 41
      // gives U+FFFD and then A.
      ++i;
    } else {
      appendCodePoint(out, cp);
      i += len;
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  walkUtf16(
      text, [&](char32_t cp) { appendUtf8(out, cp); },
      [&](char16_t) { appendUtf8(out, kReplacement); });
  return out;
}

std::u16string fromNativeName(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    const std::size_t len = decodeUtf8At(bytes, i, &cp);
    if (len == 0) {
      // Bytes below 0x80 always decode, so the result lies in DC80 to DCFF; a stray FF becomes
      // U+DCFF.
      out.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i])));
      ++i;
    } else {
      appendCodePoint(out, cp);
      i += len;
    }
  }
  return out;
}

std::string toNativeName(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  walkUtf16(
      text, [&](char32_t cp) { appendUtf8(out, cp); },
      [&](char16_t u) {
        // Undoes the escape of fromNativeName, U+DCFF becoming the byte FF again. Other lone
        // surrogates never come from there and have no byte to return to.
        if (u >= 0xDC80 && u <= 0xDCFF) {
          out.push_back(static_cast<char>(u - 0xDC00));
        } else {
          appendUtf8(out, kReplacement);
        }
      });
  return out;
}

// Also true for a name in which fromNativeName had to escape a byte. The charset encoders use it
// to refuse such text.
bool hasLoneSurrogate(std::u16string_view text) {
  bool found = false;
  walkUtf16(text, [](char32_t) {}, [&](char16_t) { found = true; });
  return found;
}

}  // namespace sweepkit
