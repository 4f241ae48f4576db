// A set of texts for the survey's look-ups: open addressing over one flat array
// of slots (hash, place of the text) with the texts packed one after another in
// one buffer, so a miss touches one cache line, a hit two, and a probe
// allocates nothing.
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
  // std::length_error past 4 Gi code units of text in all.
  bool insert(std::u16string_view text) { return insert(text, hashOf(text)); }
  bool insert(std::u16string_view text, std::uint64_t hash);

  void clear();
  std::size_t size() const { return m_size; }

 private:
  struct Slot {                // 16 bytes: four to a cache line
    std::uint64_t hash = 0;    // 0: empty (stored hashes are never 0)
    std::uint32_t offset = 0;  // where the text starts in m_buffer
    std::uint32_t length = 0;
  };
  // Slot of `text`, or of the empty slot where it would go.
  std::size_t slotOf(std::u16string_view text, std::uint64_t hash) const;
  void grow();

  std::vector<Slot> m_slots;
  std::u16string m_buffer;  // every text, one after another
  std::size_t m_size = 0;
};

}  // namespace sweepkit
