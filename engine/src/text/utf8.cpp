// Validating UTF-8. A whole text is checked 16 bytes at a time where the
// processor can look bytes up in a table of 16 (SSSE3): each byte is classified
// by its high nibble, the high and low nibbles of the byte before it, and
// whether a byte two or three back leads a longer sequence, which together
// tell every way a sequence can be ill-formed (the table method of Keiser and
// Lemire, "Validating UTF-8 in less than one instruction per byte", 2021).
// Where it has AVX2, 32 bytes at a time, the same way in two lanes of 16.
// Elsewhere, and for a check with a limit, one sequence at a time.
#include "sweepkit/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/utf8_validators.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SWEEPKIT_UTF8_SSSE3 1
#endif

namespace sweepkit {
namespace {

bool scalarWellFormed(const unsigned char* p, const unsigned char* end, const unsigned char* stop) {
  while (p < stop) {
    // Eight ASCII bytes at a time: most of a page is markup.
    if (stop - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & 0x8080808080808080ULL) == 0) {
        p += 8;
        continue;
      }
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    char32_t cp;
    const std::size_t len = utf8SequenceAt(p, end, &cp);
    if (len == 0) return false;
    p += len;
  }
  return true;
}

#ifdef SWEEPKIT_UTF8_SSSE3

// What a pair of bytes (the one before, this one) may be wrong in; a pair is
// ill-formed when all three of its nibble tables share a flag.
constexpr std::uint8_t kTooShort = 1 << 0;      // lead, then no continuation
constexpr std::uint8_t kTooLong = 1 << 1;       // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;     // E0 then 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;      // F4 then 90..BF, or F5 and above
constexpr std::uint8_t kSurrogate = 1 << 4;     // ED then A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;     // C0 or C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;  // F5 and above then 80..8F
constexpr std::uint8_t kOverlong4 = 1 << 6;     // F0 then 80..8F
// Two continuations in a row, right only where a longer sequence needs them (see below).
constexpr std::uint8_t kTwoConts = 1 << 7;
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

// The three nibble tables: what the high and low nibbles of the byte before,
// and the high nibble of this one, allow to be wrong.
alignas(16) constexpr std::uint8_t kByte1High[16] = {
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTooLong,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTwoConts,
    kTooShort | kOverlong2,                             // C_
    kTooShort,                                          // D_
    kTooShort | kOverlong3 | kSurrogate,                // E_
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4  // F_
};
alignas(16) constexpr std::uint8_t kByte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // _0
    kCarry | kOverlong2,                            // _1
    kCarry,
    kCarry,
    kCarry | kTooLarge,                  // _4
    kCarry | kTooLarge | kTooLarge1000,  // _5
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,  // _D
    kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000,
};
alignas(16) constexpr std::uint8_t kByte2High[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,  // 8_
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                   // 9_
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                   // A_
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                   // B_
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
};
__attribute__((target("ssse3"))) inline __m128i lookup(__m128i nibbles, const std::uint8_t* t) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)), nibbles);
}

__attribute__((target("ssse3"))) inline __m128i highNibbles(__m128i v) {
  return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

// The ill-formed pairs and the continuations in the wrong places of block
// `input` given the block before it: zero when it is well-formed so far.
__attribute__((target("ssse3"))) inline __m128i blockErrors(__m128i input, __m128i previous) {
  const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
  const __m128i special =
      _mm_and_si128(_mm_and_si128(lookup(highNibbles(prev1), kByte1High),
                                  lookup(_mm_and_si128(prev1, _mm_set1_epi8(0x0F)), kByte1Low)),
                    lookup(highNibbles(input), kByte2High));
  // A continuation that follows a continuation is right only as the third
  // byte of a sequence of three or four, or the fourth of four.
  const __m128i prev2 = _mm_alignr_epi8(input, previous, 14);
  const __m128i prev3 = _mm_alignr_epi8(input, previous, 13);
  const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m128i mustContinue =
      _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
  return _mm_xor_si128(mustContinue, special);
}

__attribute__((target("ssse3"))) bool ssse3WellFormed(const unsigned char* p, std::size_t size) {
  __m128i previous = _mm_setzero_si128();
  __m128i errors = _mm_setzero_si128();
  std::size_t at = 0;
  for (; at + 16 <= size; at += 16) {
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    // A block of ASCII after a block that ended no sequence needs no look-up.
    if (_mm_movemask_epi8(input) == 0 && _mm_movemask_epi8(previous) == 0) {
      previous = input;
      continue;
    }
    errors = _mm_or_si128(errors, blockErrors(input, previous));
    previous = input;
  }
  // The rest, then a block of NULs: a sequence cut short by the end meets
  // ASCII where it needs a continuation.
  alignas(16) unsigned char tail[16] = {};
  std::memcpy(tail, p + at, size - at);
  __m128i input = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
  errors = _mm_or_si128(errors, blockErrors(input, previous));
  errors = _mm_or_si128(errors, blockErrors(_mm_setzero_si128(), input));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) == 0xFFFF;
}

// The same as blockErrors over 32 bytes (two lanes of 16), where the
// processor has AVX2: the bytes before each lane come from the lane before.
__attribute__((target("avx2"))) inline __m256i lookup32(__m256i nibbles, const std::uint8_t* t) {
  const __m256i table =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
  return _mm256_shuffle_epi8(table, nibbles);
}

__attribute__((target("avx2"))) inline __m256i highNibbles32(__m256i v) {
  return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

__attribute__((target("avx2"))) inline __m256i blockErrors32(__m256i input, __m256i previous) {
  // The 16 bytes before each lane: the upper lane of `previous`, then the lower of `input`.
  const __m256i before = _mm256_permute2x128_si256(previous, input, 0x21);
  const __m256i prev1 = _mm256_alignr_epi8(input, before, 15);
  const __m256i special = _mm256_and_si256(
      _mm256_and_si256(lookup32(highNibbles32(prev1), kByte1High),
                       lookup32(_mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)), kByte1Low)),
      lookup32(highNibbles32(input), kByte2High));
  const __m256i prev2 = _mm256_alignr_epi8(input, before, 14);
  const __m256i prev3 = _mm256_alignr_epi8(input, before, 13);
  const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  const __m256i mustContinue =
      _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(mustContinue, special);
}

__attribute__((target("avx2"))) bool avx2WellFormed(const unsigned char* p, std::size_t size) {
  __m256i previous = _mm256_setzero_si256();
  __m256i errors = _mm256_setzero_si256();
  std::size_t at = 0;
  for (; at + 32 <= size; at += 32) {
    const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    if (_mm256_movemask_epi8(input) == 0 && _mm256_movemask_epi8(previous) == 0) {
      previous = input;
      continue;
    }
    errors = _mm256_or_si256(errors, blockErrors32(input, previous));
    previous = input;
  }
  alignas(32) unsigned char tail[32] = {};
  std::memcpy(tail, p + at, size - at);
  const __m256i input = _mm256_load_si256(reinterpret_cast<const __m256i*>(tail));
  errors = _mm256_or_si256(errors, blockErrors32(input, previous));
  errors = _mm256_or_si256(errors, blockErrors32(_mm256_setzero_si256(), input));
  return _mm256_testz_si256(errors, errors) != 0;
}

bool haveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

bool haveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}

#endif

}  // namespace

bool isWellFormedUtf8(std::string_view bytes, std::size_t limit) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
#ifdef SWEEPKIT_UTF8_SSSE3
  if (haveSsse3()) {
    std::size_t length = bytes.size();
    if (limit < bytes.size()) {
      if (limit == 0) return true;
      // The first `limit` bytes and the rest of the sequence that starts last
      // among them, as one whole text: the lead of that sequence is the last
      // byte before `limit` that is no continuation (a run of more than three
      // is wrong within the first bytes already, and found there).
      std::size_t lead = limit - 1;
      while (lead > 0 && limit - lead < 4 && (p[lead] & 0xC0) == 0x80) --lead;
      const unsigned char c = p[lead];
      const std::size_t sequence = c >= 0xF0 && c <= 0xF4  ? 4
                                   : c >= 0xE0 && c < 0xF0 ? 3
                                   : c >= 0xC2 && c < 0xE0 ? 2
                                                           : 1;
      length = std::min(bytes.size(), std::max(limit, lead + sequence));
    }
    return haveAvx2() ? avx2WellFormed(p, length) : ssse3WellFormed(p, length);
  }
#endif
  return scalarWellFormed(p, end, p + std::min(limit, bytes.size()));
}

std::optional<bool> isWellFormedUtf8By(Utf8Validator validator, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  switch (validator) {
    case Utf8Validator::Scalar:
      return scalarWellFormed(p, p + bytes.size(), p + bytes.size());
    case Utf8Validator::Ssse3:
#ifdef SWEEPKIT_UTF8_SSSE3
      if (haveSsse3()) return ssse3WellFormed(p, bytes.size());
#endif
      return std::nullopt;
    case Utf8Validator::Avx2:
#ifdef SWEEPKIT_UTF8_SSSE3
      if (haveAvx2()) return avx2WellFormed(p, bytes.size());
#endif
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace sweepkit
