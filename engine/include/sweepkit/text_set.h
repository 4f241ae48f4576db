// A set of texts for the survey's look-ups: open addressing over one flat array
// of slots (hash, place of the text) with the texts packed one after another in
// blocks, so a miss touches one cache line, a hit two, and a probe allocates
// nothing. The blocks are of a fixed size past the first, so a set that grows
// large never copies its texts nor holds them twice while it grows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sweepkit {

class TextSet {
 public:
  // The hash that look-ups take, so a caller that probes two sets hashes once.
  static std::uint64_t hashOf(std::u16string_view text);

  bool contains(std::u16string_view text) const { return contains(text, hashOf(text)); }
  bool contains(std::u16string_view text, std::uint64_t hash) const;

  // Adds `text`; returns false when it was there already. Throws
  // std::length_error past 65,536 blocks of text (4 Gi code units of texts
  // shorter than a block; each longer text takes a block of its own).
  bool insert(std::u16string_view text) { return insert(text, hashOf(text)); }
  bool insert(std::u16string_view text, std::uint64_t hash);

  // Starts loading the slot where a look-up of `hash` begins, so a caller that
  // knows its next texts' hashes overlaps their look-ups' memory waits.
  void prefetch(std::uint64_t hash) const {
    if (m_slots.empty()) return;
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&m_slots[static_cast<std::size_t>(hash >> 1) & (m_slots.size() - 1)]);
#endif
  }

  void clear();
  std::size_t size() const { return m_size; }

 private:
  struct Slot {                // 16 bytes: four to a cache line
    std::uint64_t hash = 0;    // 0: empty (stored hashes are never 0)
    std::uint32_t offset = 0;  // block << kBlockBits | where the text starts in it
    std::uint32_t length = 0;
  };
  static constexpr unsigned kBlockBits = 16;
  static constexpr std::size_t kBlockUnits = std::size_t{1} << kBlockBits;
  const char16_t* textAt(std::uint32_t offset) const {
    return m_blocks[offset >> kBlockBits].data() + (offset & (kBlockUnits - 1));
  }
  // Slot of `text`, or of the empty slot where it would go.
  std::size_t slotOf(std::u16string_view text, std::uint64_t hash) const;
  void grow();

  std::vector<Slot> m_slots;
  // Every text, one after another: the first block grows to kBlockUnits, each
  // later one is reserved at that size (or at its one longer text) and filled.
  std::vector<std::u16string> m_blocks;
  std::size_t m_size = 0;
};

}  // namespace sweepkit
