#include "sweepkit/text_set.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "hash/seeded_hash.h"

namespace sweepkit {
namespace {

// One key for the whole run, so hashOf() gives the same value for every set.
const SeededHash& runHash() {
  static const SeededHash h = SeededHash::random();
  return h;
}

}  // namespace

std::uint64_t TextSet::hashOf(std::u16string_view text) {
  return runHash()(text) | 1;  // never 0, the mark of an empty slot
}

std::size_t TextSet::slotOf(std::u16string_view text, std::uint64_t hash) const {
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(hash >> 1) & mask;; slot = (slot + 1) & mask) {
    const Slot& s = m_slots[slot];
    if (s.hash == 0) return slot;
    if (s.hash == hash && s.length == text.size() &&
        (text.empty() ||
         std::memcmp(textAt(s.offset), text.data(), text.size() * sizeof(char16_t)) == 0)) {
      return slot;
    }
  }
}

bool TextSet::contains(std::u16string_view text, std::uint64_t hash) const {
  // A new or cleared set may have no slots, and slotOf() needs at least one.
  if (m_size == 0) return false;
  return m_slots[slotOf(text, hash)].hash != 0;
}

bool TextSet::insert(std::u16string_view text, std::uint64_t hash) {
  if ((m_size + 1) * 4 > m_slots.size() * 3) grow();
  Slot& slot = m_slots[slotOf(text, hash)];
  if (slot.hash != 0) return false;
  // A text starts inside its block's first kBlockUnits units (an empty one too).
  if (m_blocks.empty() ||
      m_blocks.back().size() + std::max<std::size_t>(text.size(), 1) > kBlockUnits) {
    if (m_blocks.size() == kBlockUnits || text.size() > UINT32_MAX) {
      throw std::length_error("TextSet is full");
    }
    std::u16string block;
    // The first block grows as texts come, so a small set stays small.
    if (!m_blocks.empty()) block.reserve(std::max(text.size(), kBlockUnits));
    m_blocks.push_back(std::move(block));
  }
  std::u16string& block = m_blocks.back();
  if (block.size() + text.size() > block.capacity()) {
    block.reserve(
        std::max(block.size() + text.size(), std::min(2 * block.capacity(), kBlockUnits)));
  }
  slot.hash = hash;
  slot.offset = static_cast<std::uint32_t>(((m_blocks.size() - 1) << kBlockBits) | block.size());
  slot.length = static_cast<std::uint32_t>(text.size());
  block.append(text);
  ++m_size;
  return true;
}

void TextSet::grow() {
  const std::size_t capacity = m_slots.empty() ? 64 : m_slots.size() * 2;
  std::vector<Slot> slots(capacity);
  const std::size_t mask = capacity - 1;
  for (const Slot& old : m_slots) {
    if (old.hash == 0) continue;
    std::size_t slot = static_cast<std::size_t>(old.hash >> 1) & mask;
    while (slots[slot].hash != 0) slot = (slot + 1) & mask;
    slots[slot] = old;
  }
  m_slots.swap(slots);
}

void TextSet::clear() {
  m_slots.clear();
  // The first block keeps its room for the texts of the next round.
  if (!m_blocks.empty()) {
    m_blocks.resize(1);
    m_blocks.front().clear();
  }
  m_size = 0;
}

}  // namespace sweepkit
