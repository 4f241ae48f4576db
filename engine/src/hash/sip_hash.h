// SipHash-1-3, the keyed hash of the engine's hash tables. Texts come from
// pages, and a page could be written so that all its links share one hash and
// every look-up walks one long cluster; under a key drawn at random no one can
// choose texts that collide.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The rounds are inlined, so the four state words stay in registers.
#if defined(__GNUC__) || defined(__clang__)
#define SWEEPKIT_SIP_INLINE __attribute__((always_inline))
#else
#define SWEEPKIT_SIP_INLINE
#endif

namespace sweepkit {

// The SipHash-1-3 of `size` bytes at `data` under the key (k0, k1). `data` may
// be null when `size` is 0.
inline std::uint64_t sipHash13(std::uint64_t k0, std::uint64_t k1, const void* data,
                               std::size_t size) {
  std::uint64_t v0 = k0 ^ 0x736f6d6570736575ull, v1 = k1 ^ 0x646f72616e646f6dull;
  std::uint64_t v2 = k0 ^ 0x6c7967656e657261ull, v3 = k1 ^ 0x7465646279746573ull;
  const auto round = [&]() SWEEPKIT_SIP_INLINE {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  };
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t left = size;
  while (left >= 8) {
    std::uint64_t m;
    std::memcpy(&m, p, 8);
    v3 ^= m;
    round();
    v0 ^= m;
    p += 8;
    left -= 8;
  }
  std::uint64_t b = std::uint64_t{size} << 56;
  for (std::size_t i = 0; i < left; ++i) b |= std::uint64_t{p[i]} << (8 * i);
  v3 ^= b;
  round();
  v0 ^= b;
  v2 ^= 0xff;
  round();
  round();
  round();
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace sweepkit
