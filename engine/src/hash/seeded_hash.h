// The keyed hash of the engine's hash tables: SipHash-1-3 (sip_hash.h) under a
// key drawn at random. Texts come from pages, and a page could be written so
// that all its links share one hash and every look-up walks one long cluster;
// under a key no one can guess no one can choose texts that collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hash/sip_hash.h"

namespace sweepkit {

struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// A fresh key from the system's random source; where there is none, from the
// clock and an address, which still differ from run to run. Never throws.
HashKey randomHashKey();

// The hash under one key. Copies share the key; use from many threads is safe.
class SeededHash {
 public:
  explicit SeededHash(HashKey key) : m_key(key) {}
  // A hash under a key of its own, drawn by randomHashKey().
  static SeededHash random() { return SeededHash(randomHashKey()); }

  std::uint64_t operator()(const void* data, std::size_t size) const {
    return sipHash13(m_key.k0, m_key.k1, data, size);
  }
  std::uint64_t operator()(std::u16string_view text) const {
    return (*this)(text.data(), text.size() * sizeof(char16_t));
  }
  std::uint64_t operator()(std::uint64_t value) const { return (*this)(&value, sizeof value); }

 private:
  HashKey m_key;
};

}  // namespace sweepkit
