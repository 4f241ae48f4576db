// Well-formed UTF-8, the one rule every reader of UTF-8 bytes in the engine
// follows: a sequence is the shortest form of its code point (no C0 80 or
// E0 80 80), names no surrogate (no ED A0 80 to ED BF BF), stays at or below
// U+10FFFF, and is whole: one cut short by the end of the bytes is not
// well-formed.
#pragma once

#include <cstddef>
#include <string_view>

namespace sweepkit {

// Length of the well-formed UTF-8 sequence that starts at p (p < end), or 0
// when there is none; stores its code point in *cp. An ASCII byte is a
// sequence of one.
inline std::size_t utf8SequenceAt(const unsigned char* p, const unsigned char* end, char32_t* cp) {
  const unsigned char c = p[0];
  const std::size_t left = static_cast<std::size_t>(end - p);
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  if (c >= 0xC2 && c <= 0xDF) {
    if (left < 2 || (p[1] & 0xC0) != 0x80) return 0;
    *cp = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3) return 0;
    const unsigned char lo = (c == 0xE0) ? 0xA0 : 0x80;  // no overlong forms
    const unsigned char hi = (c == 0xED) ? 0x9F : 0xBF;  // no surrogates
    if (p[1] < lo || p[1] > hi || (p[2] & 0xC0) != 0x80) return 0;
    *cp = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4) return 0;
    const unsigned char lo = (c == 0xF0) ? 0x90 : 0x80;  // no overlong forms
    const unsigned char hi = (c == 0xF4) ? 0x8F : 0xBF;  // nothing past U+10FFFF
    if (p[1] < lo || p[1] > hi || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) return 0;
    *cp = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return 4;
  }
  return 0;
}

// Writes code point `cp` as UTF-16 at `out` (one unit, or a surrogate pair
// above U+FFFF) and returns the position after it. REQUIRES: `cp` is at most
// U+10FFFF and no surrogate, as every code point utf8SequenceAt gives.
template <class Out>
Out writeUtf16(char32_t cp, Out out) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
  return out;
}

// True when every sequence of `bytes` that starts in its first `limit` bytes is
// well-formed; the last of them may run on past that point, and is checked
// whole. Without a limit: when all of `bytes` is well-formed UTF-8.
bool isWellFormedUtf8(std::string_view bytes, std::size_t limit = std::string_view::npos);

}  // namespace sweepkit
