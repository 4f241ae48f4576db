// Decoding a page file's bytes into its page text.
//
// Most pages are UTF-8, so that route is one pass that validates, converts and
// applies the line rules together, widening runs of plain ASCII 16 (or 8) bytes
// at a time. Only when the bytes turn out not to be UTF-8 does the page go the
// slower way: the charset page_charset.h chooses, through the host's
// converters (charset.h) or UTF-8 with its stray bytes replaced; then the line
// rules.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SWEEPKIT_DECODE_SSE2 1
#endif

#include "sweepkit/file_system.h"
#include "sweepkit/page_text.h"
#include "sweepkit/text.h"
#include "sweepkit/utf8.h"
#include "text/charset.h"
#include "text/page_charset.h"

namespace sweepkit {
namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// The UTF-8 route keeps room in its output for as many units as there are bytes
// left to decode, plus kSlack for the CR LF after the last line.
constexpr std::size_t kSlack = 2;

#ifdef SWEEPKIT_DECODE_SSE2

constexpr std::size_t kBlock = 16;

// Widens the run of plain ASCII text (no NUL, CR, LF or byte of 0x80 and more) at
// the start of [p, end) into `o` and returns its length. Works in whole blocks and
// so writes past the run, but never past as many units as there are bytes left.
inline std::size_t widenPlainAscii(const unsigned char* p, const unsigned char* end, char16_t* o) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::size_t done = 0;
  while (static_cast<std::size_t>(end - p) - done >= kBlock) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + done));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + done), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + done + 8), _mm_unpackhi_epi8(v, zero));
    const __m128i special = _mm_or_si128(
        _mm_cmpeq_epi8(v, zero), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    // The sign bit of each byte flags it: set for 0x80 and more, and for the specials.
    const auto care = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(special, v)));
    if (care != 0) return done + static_cast<std::size_t>(std::countr_zero(care));
    done += kBlock;
  }
  return done;
}

#else

// The high bit of each byte of a 64-bit word: set in bytes that are not ASCII.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// Nonzero when some byte of `w` is zero; the flag of the first zero byte in
// memory order is exact on little-endian hosts.
constexpr std::uint64_t zeroByteIn(std::uint64_t w) { return (w - kOnes) & ~w & kHighBits; }

// As above, eight bytes at a time in a 64-bit word.
inline std::size_t widenPlainAscii(const unsigned char* p, const unsigned char* end, char16_t* o) {
  std::size_t done = 0;
  while (static_cast<std::size_t>(end - p) - done >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p + done, 8);
    for (std::size_t k = 0; k < 8; ++k) o[done + k] = p[done + k];
    const std::uint64_t care = (w & kHighBits) | zeroByteIn(w) | zeroByteIn(w ^ (kOnes * '\n')) |
                               zeroByteIn(w ^ (kOnes * '\r'));
    if (care != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return done + static_cast<std::size_t>(std::countr_zero(care)) / 8;
      }
      return done;  // the per-byte route sorts the word out
    }
    done += 8;
  }
  return done;
}

#endif

// How far the UTF-8 route checks a page before it sets up the page's output: far
// enough for the title of a page that is not UTF-8 to turn it away cheaply.
constexpr std::size_t kCheckFirst = 4096;

// The page text of `bytes` when they are well-formed UTF-8; false, with *out
// unchanged, when they are not. Bytes after a NUL add no text but are still
// checked, since they decide whether the page is UTF-8 at all.
bool utf8PageText(std::string_view bytes, std::u16string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  if (!isWellFormedUtf8(bytes, kCheckFirst)) return false;
  // UTF-8 never takes fewer bytes than UTF-16 units; only a lone CR or LF
  // (one byte, two units) makes the text outgrow the bytes, so room is checked
  // there and the text grows when a page has many of them.
  std::u16string text(bytes.size() + bytes.size() / 16 + kSlack, u'\0');
  char16_t* o = text.data();
  const auto ensureRoom = [&] {
    const std::size_t left = static_cast<std::size_t>(end - p);
    const std::size_t used = static_cast<std::size_t>(o - text.data());
    if (text.size() - used < left + kSlack + 2) {
      text.resize(used + left + left / 8 + kSlack + 2);
      o = text.data() + used;
    }
  };
  while (p < end) {
    const std::size_t plain = widenPlainAscii(p, end, o);
    o += plain;
    p += plain;
    if (p == end) break;
    const unsigned char c = *p;
    if (c >= 0x80) {
      // The sequences beyond ASCII that follow one another (a word of Japanese
      // text) in one loop, without a look for plain ASCII between them.
      do {
        char32_t cp;
        const std::size_t len = utf8SequenceAt(p, end, &cp);
        if (len == 0) return false;
        o = writeUtf16(cp, o);
        p += len;
      } while (p < end && *p >= 0x80);
    } else if (c == '\r' || c == '\n') {
      ensureRoom();
      *o++ = kCr;
      *o++ = kLf;
      p += (c == '\r' && end - p >= 2 && p[1] == '\n') ? 2 : 1;
    } else if (c == 0) {
      const std::string_view rest(reinterpret_cast<const char*>(p),
                                  static_cast<std::size_t>(end - p));
      if (!isWellFormedUtf8(rest)) return false;
      break;
    } else {
      *o++ = c;
      ++p;
    }
  }
  // Every LF written ends a CR LF pair, so a last line without a break is one
  // whose last unit is not LF.
  if (o != text.data() && o[-1] != kLf) {
    *o++ = kCr;
    *o++ = kLf;
  }
  text.resize(static_cast<std::size_t>(o - text.data()));
  *out = std::move(text);
  return true;
}

// The page text of an already decoded text: cut at its first NUL, every CR LF,
// lone CR and lone LF made CR LF, and a last line without a break given one.
// Works in place: one pass finds the NUL and counts the breaks that grow, and
// only when some do is the text widened, back to front.
std::u16string applyLineRules(std::u16string text) {
  std::size_t length = 0, growth = 0;
  for (; length < text.size(); ++length) {
    const char16_t c = text[length];
    if (c == u'\0') break;
    if (c == kLf) {
      growth += length == 0 || text[length - 1] != kCr;
    } else if (c == kCr) {
      growth += length + 1 == text.size() || text[length + 1] != kLf;
    }
  }
  if (length > 0 && text[length - 1] != kCr && text[length - 1] != kLf) growth += 2;
  text.resize(length + growth);
  std::size_t from = length, to = length + growth;
  if (to > from && text[from - 1] != kCr && text[from - 1] != kLf) {
    text[--to] = kLf;
    text[--to] = kCr;
  }
  while (to > from) {
    const char16_t c = text[--from];
    if (c == kCr || c == kLf) {
      text[--to] = kLf;
      text[--to] = kCr;
      if (c == kLf && from > 0 && text[from - 1] == kCr) --from;
    } else {
      text[--to] = c;
    }
  }
  return text;
}

// `text` without the spare room a decoding route left it when that is more than
// the text itself, as when a NUL cut a large page short.
std::u16string fitted(std::u16string text) {
  if (text.capacity() > 2 * text.size() + 4096) text.shrink_to_fit();
  return text;
}

}  // namespace

std::u16string decodePageText(std::string_view bytes, PageCharset* chosen) {
  std::u16string text;
  PageCharset mark = byteOrderMarkOf(bytes);
  bytes.remove_prefix(mark.markLength);
  if (mark.converter.empty() || mark.converter == kUtf8Converter) {
    if (utf8PageText(bytes, &text)) {
      mark.converter = kUtf8Converter;
      *chosen = std::move(mark);
      return fitted(std::move(text));
    }
  }
  if (mark.converter.empty()) mark.converter = converterForMalformedUtf8(bytes);
  *chosen = mark;
  if (mark.converter == kUtf8Converter) return fitted(applyLineRules(utf8ToUtf16(bytes)));
  return fitted(applyLineRules(decodeWithConverter(bytes, mark.converter.c_str())));
}

std::u16string decodePageText(std::string_view bytes) {
  PageCharset ignored;
  return decodePageText(bytes, &ignored);
}

std::u16string loadPageText(FileSystem& fs, std::u16string_view path) {
  return decodePageText(fs.readFile(path));
}

}  // namespace sweepkit
