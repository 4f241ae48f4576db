// Finding one UTF-16 code unit in a text, eight units at a time where the
// processor allows: the scanners of page text look for "<", "%", "&" and
// quotation marks over every unit of every page, and the library's find for
// 16-bit characters reads one unit per step.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define SWEEPKIT_FIND_UNIT_SSE2 1
#endif

namespace sweepkit {

// The first position at or after `from` where `text` holds `unit`, or npos
// (also when `from` is past the end). Same result as text.find(unit, from).
inline std::size_t findUnit(std::u16string_view text, char16_t unit, std::size_t from = 0) {
  const std::size_t n = text.size();
  if (from >= n) return std::u16string_view::npos;
  std::size_t i = from;
#ifdef SWEEPKIT_FIND_UNIT_SSE2
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; i + 8 <= n; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted));
    if (mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
  }
#endif
  for (; i < n; ++i) {
    if (text[i] == unit) return i;
  }
  return std::u16string_view::npos;
}

// The same over bytes, so a scanner written for either kind of text calls one
// name; the library's find for bytes is already the C library's memchr.
inline std::size_t findUnit(std::string_view text, char unit, std::size_t from = 0) {
  return text.find(unit, from);
}

}  // namespace sweepkit
