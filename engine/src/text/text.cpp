/*
 * Converts between UTF-8 and UTF-16 without failing on malformed input. Both decoders run
 * decodeUtf8 and differ only in the unit a bad byte becomes; the encoders and the lone surrogate
 * test share walkUtf16. utf8ToUtf16 and utf16ToUtf8 put U+FFFD for what is malformed, which loses
 * it, while fromNativeName keeps each bad byte as a lone low surrogate, from which toNativeName
 * restores it.
 */
#include "sweepkit/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "sweepkit/utf8.h"

namespace sweepkit {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// `bytes` as UTF-16: each well-formed UTF-8 sequence (see utf8.h) as its code
// point, each other byte as the unit onBad(byte) gives it.
template <typename Bad>
std::u16string decodeUtf8(std::string_view bytes, Bad onBad) {
  std::u16string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    char32_t cp = 0;
    const std::size_t len = utf8SequenceAt(p, end, &cp);
    if (len == 0) {
      out.push_back(onBad(*p));
      // Only one byte is given up, so a good sequence right after it is still read: E3 81 41 gives
      // two bad units, then A.
      ++p;
    } else {
      writeUtf16(cp, std::back_inserter(out));
      p += len;
    }
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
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
      // In hex, the pair D83D DE00 gives 10000 + F400 + 200 = 1F600.
      onScalar(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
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
  return decodeUtf8(bytes, [](unsigned char) { return kReplacement; });
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  // ASCII runs are copied unit by unit; the rest is walked up to the next
  // ASCII unit, which never belongs to a surrogate pair.
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t end = i;
    while (end < n && text[end] < 0x80) ++end;
    if (end > i) {
      const std::size_t at = out.size();
      out.resize(at + (end - i));
      for (std::size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(text[k]);
      i = end;
    }
    while (end < n && text[end] >= 0x80) ++end;
    // This run never splits a pair, since it ends only at an ASCII unit or the end of the text.
    // After a final ASCII run it is empty and adds nothing.
    walkUtf16(
        text.substr(i, end - i), [&](char32_t cp) { appendUtf8(out, cp); },
        [&](char16_t) { appendUtf8(out, kReplacement); });
    i = end;
  }
  return out;
}

std::u16string fromNativeName(std::string_view bytes) {
  // A bad byte is 0x80 or more, so its unit lies in DC80..DCFF, which well-formed UTF-8 never
  // yields alone: E9 becomes DCE9.
  return decodeUtf8(bytes, [](unsigned char b) { return static_cast<char16_t>(0xDC00 + b); });
}

std::string toNativeName(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  walkUtf16(
      text, [&](char32_t cp) { appendUtf8(out, cp); },
      [&](char16_t u) {
        // DC00..DC7F stay out of the range: they would become ASCII bytes, DC2F a slash, and
        // fromNativeName makes no such units.
        if (u >= 0xDC80 && u <= 0xDCFF) {
          out.push_back(static_cast<char>(u - 0xDC00));
        } else {
          appendUtf8(out, kReplacement);
        }
      });
  return out;
}

bool hasLoneSurrogate(std::u16string_view text) {
  bool found = false;
  // A name in which fromNativeName kept a bad byte counts too, as that unit has no high surrogate
  // before it.
  walkUtf16(
      text, [](char32_t) {}, [&](char16_t) { found = true; });
  return found;
}

}  // namespace sweepkit
