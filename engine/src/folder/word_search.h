// Searching a text for a word made of a few ASCII characters, alike over UTF-16
// text and over the bytes of UTF-8 text: an ASCII byte of UTF-8 is always that
// character, so a search of the bytes finds what a search of the text finds.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/find_unit.h"

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define SWEEPKIT_BYTE_FINDER_SSE2 1
#endif

namespace sweepkit {

// `ascii` as a text of `Char`s. REQUIRES: `ascii` holds only ASCII.
template <class Char>
std::basic_string<Char> asciiWord(std::string_view ascii) {
  return std::basic_string<Char>(ascii.begin(), ascii.end());
}

// The first occurrence of `word` in `text` at or after `from`, or npos. Looks
// for the word's last character first: the words searched for end in one
// that is rare in pages ("=", "&", a quote), where their first letters are
// common, so few candidates are compared. REQUIRES: `word` is not empty.
template <class Char>
std::size_t findWord(std::basic_string_view<Char> text, std::basic_string_view<Char> word,
                     std::size_t from) {
  const std::size_t n = word.size();
  if (n == 1) return findUnit(text, word[0], from);
  if (from > text.size() || text.size() - from < n) return std::basic_string_view<Char>::npos;
  const Char last = word[n - 1];
  for (std::size_t at = findUnit(text, last, from + n - 1);
       at != std::basic_string_view<Char>::npos; at = findUnit(text, last, at + 1)) {
    const std::size_t start = at + 1 - n;
    std::size_t i = 0;
    while (i + 1 < n && text[start + i] == word[i]) ++i;
    if (i + 1 == n) return start;
  }
  return std::basic_string_view<Char>::npos;
}

// The places of one byte in a text, found 64 bytes at a time as a bit mask
// (four 16-byte compares) that later searches in the same block reuse: a page
// holds a few hundred "=" and quotes a few dozen bytes apart, where a library
// call per search costs more than the search itself. Searches from growing
// positions cost a few instructions per block passed and per place found.
class ByteFinder {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  ByteFinder(std::string_view text, char byte) : m_text(text), m_byte(byte) {}

  // The first place at or after `from`, or npos. Same result as text.find(byte, from).
  std::size_t find(std::size_t from) {
    // Most searches end in the block of the one before.
    if (m_base != npos && from >= m_base && from - m_base < kBlock) {
      const std::uint64_t mask = m_mask & (~std::uint64_t{0} << (from - m_base));
      if (mask != 0) return m_base + static_cast<std::size_t>(std::countr_zero(mask));
    }
    return findInLaterBlocks(from);
  }

  static constexpr std::size_t kBlock = 64;

  // Bit i set: the byte at base + i of `text` is `byte`. REQUIRES: base < text.size().
  static std::uint64_t maskAt(std::string_view text, std::size_t base, char byte) {
    const char* at = text.data() + base;
    const std::size_t left = text.size() - base;
#ifdef SWEEPKIT_BYTE_FINDER_SSE2
    if (left >= kBlock) {
      const __m128i wanted = _mm_set1_epi8(byte);
      auto part = [&](int k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
        return static_cast<std::uint64_t>(
                   static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
               << (16 * k);
      };
      return part(0) | part(1) | part(2) | part(3);
    }
#endif
    std::uint64_t mask = 0;
    const std::size_t n = left < kBlock ? left : kBlock;
    for (std::size_t i = 0; i < n; ++i) {
      if (at[i] == byte) mask |= std::uint64_t{1} << i;
    }
    return mask;
  }

 private:
  std::size_t findInLaterBlocks(std::size_t from) {
    if (from >= m_text.size()) return npos;
    if (m_base == npos || from < m_base || from - m_base >= kBlock) {
      m_base = from - from % kBlock;
      m_mask = blockMask(m_base);
    }
    std::uint64_t mask = m_mask & (~std::uint64_t{0} << (from - m_base));
    while (mask == 0) {
      if (m_text.size() - m_base <= kBlock) return npos;
      m_base += kBlock;
      m_mask = mask = blockMask(m_base);
    }
    return m_base + static_cast<std::size_t>(std::countr_zero(mask));
  }

  std::uint64_t blockMask(std::size_t base) const { return maskAt(m_text, base, m_byte); }

  std::string_view m_text;
  char m_byte;
  std::size_t m_base = npos;  // where the block of m_mask starts
  std::uint64_t m_mask = 0;
};

// Calls visit(at) for each place of `unit` in `text`, in order: over bytes a
// block of 64 at a time, each place taken from the block's bit mask.
template <typename Visit>
void forEachUnit(std::string_view text, char unit, Visit visit) {
  for (std::size_t base = 0; base < text.size(); base += ByteFinder::kBlock) {
    for (std::uint64_t mask = ByteFinder::maskAt(text, base, unit); mask != 0; mask &= mask - 1) {
      visit(base + static_cast<std::size_t>(std::countr_zero(mask)));
    }
  }
}

template <typename Visit>
void forEachUnit(std::u16string_view text, char16_t unit, Visit visit) {
  for (std::size_t at = findUnit(text, unit, 0); at != std::u16string_view::npos;
       at = findUnit(text, unit, at + 1)) {
    visit(at);
  }
}

// One code unit's places in a text, for searches from growing positions:
// ByteFinder over bytes, findUnit over UTF-16 text.
template <class Char>
class UnitFinder;

template <>
class UnitFinder<char> {
 public:
  UnitFinder(std::string_view text, char unit) : m_finder(text, unit) {}
  std::size_t find(std::size_t from) { return m_finder.find(from); }

 private:
  ByteFinder m_finder;
};

template <>
class UnitFinder<char16_t> {
 public:
  UnitFinder(std::u16string_view text, char16_t unit) : m_text(text), m_unit(unit) {}
  std::size_t find(std::size_t from) { return findUnit(m_text, m_unit, from); }

 private:
  std::u16string_view m_text;
  char16_t m_unit;
};

// findWord(text, word, from), for searches from positions that only grow, its
// last character found by a UnitFinder. REQUIRES: `word` is not empty.
template <class Char>
class WordFinder {
 public:
  using View = std::basic_string_view<Char>;
  WordFinder(View text, View word) : m_text(text), m_word(word), m_last(text, word.back()) {}

  // The first occurrence at or after `from`, or npos.
  std::size_t find(std::size_t from) {
    const std::size_t n = m_word.size();
    if (from > m_text.size() || m_text.size() - from < n) return View::npos;
    for (std::size_t at = m_last.find(from + n - 1); at != View::npos; at = m_last.find(at + 1)) {
      const std::size_t start = at + 1 - n;
      std::size_t i = 0;
      while (i + 1 < n && m_text[start + i] == m_word[i]) ++i;
      if (i + 1 == n) return start;
    }
    return View::npos;
  }

 private:
  View m_text;
  View m_word;
  UnitFinder<Char> m_last;
};

}  // namespace sweepkit
