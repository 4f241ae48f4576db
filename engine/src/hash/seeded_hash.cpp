/*
 * Draws a two-word hash key from std::random_device, falling back on clock and stack address when
 * that throws.
 */
#include "hash/seeded_hash.h"

#include <chrono>
#include <random>

namespace sweepkit {

HashKey randomHashKey() {
  std::uint64_t words[2] = {0x736F6D6570736575ull, 0x646F72616E646F6Dull};
  try {
    std::random_device device;
    for (std::uint64_t& word : words) {
      // Each call yields 32 bits, so two fill one word.
      word ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
  } catch (...) {
    words[0] ^= static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    words[1] ^= reinterpret_cast<std::uintptr_t>(&words);
  }
  return {words[0], words[1]};
}

}  // namespace sweepkit
