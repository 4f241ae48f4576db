// Texts to numbers, beside TextSet (a set of texts): open addressing over a
// flat slot array under a seeded hash, so texts taken from pages cannot be
// chosen to collide. The map keeps its own copy of each text. Read-only use
// from many threads is safe; an insert needs the map to itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hash/seeded_hash.h"

namespace sweepkit {

class TextMap {
 public:
  // The value find() gives for a text the map does not hold; never a stored value.
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  explicit TextMap(const SeededHash& hash) : m_hash(hash) {}

  // The number stored for `text`, storing `value` first when it has none (a
  // text already there keeps its first number). REQUIRES: value != kNone.
  std::uint32_t insert(std::u16string_view text, std::uint32_t value) {
    if ((m_keys.size() + 1) * 4 > m_slots.size() * 3) grow();
    const std::uint64_t h = m_hash(text);
    const std::size_t s = slotOf(text, h);
    if (m_slots[s].key != kNone) return m_slots[s].value;
    m_slots[s] = Slot{h, static_cast<std::uint32_t>(m_keys.size()), value};
    m_keys.emplace_back(text);
    return value;
  }

  // The number stored for `text`, or kNone.
  std::uint32_t find(std::u16string_view text) const {
    if (m_slots.empty()) return kNone;
    const std::size_t s = slotOf(text, m_hash(text));
    return m_slots[s].key == kNone ? kNone : m_slots[s].value;
  }

  std::size_t size() const { return m_keys.size(); }

  // Makes room for `count` texts in all, so inserting up to that many does not grow the table.
  void reserve(std::size_t count) {
    m_keys.reserve(count);
    std::size_t slots = std::max<std::size_t>(16, m_slots.size());
    while (count * 4 > slots * 3) slots *= 2;
    if (slots > m_slots.size()) rehash(slots);
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t key = kNone;  // index into m_keys; kNone: empty
    std::uint32_t value = kNone;
  };
  // The slot holding `text`, or the empty slot where it would go.
  std::size_t slotOf(std::u16string_view text, std::uint64_t h) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
      const Slot& slot = m_slots[s];
      if (slot.key == kNone || (slot.hash == h && m_keys[slot.key] == text)) return s;
    }
  }
  void grow() { rehash(std::max<std::size_t>(16, m_slots.size() * 2)); }
  void rehash(std::size_t slots) {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(slots, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.key == kNone) continue;
      std::size_t s = slot.hash & mask;
      while (m_slots[s].key != kNone) s = (s + 1) & mask;
      m_slots[s] = slot;
    }
  }

  SeededHash m_hash;
  std::vector<Slot> m_slots;
  std::vector<std::u16string> m_keys;
};

}  // namespace sweepkit
