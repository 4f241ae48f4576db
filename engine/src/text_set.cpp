/*
 * Keeps distinct UTF-16 texts in one shared buffer and finds them through an open-addressed table
 * of hash, offset and length. A caller gets a hash from hashOf and passes it with the same text to
 * contains or insert, which both probe through slotOf. The table stays at most three quarters
 * full, so a probe for an absent text ends at an empty slot.
 */
#include "sweepkit/text_set.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>

#include "sip_hash.h"

namespace sweepkit {
namespace {

// The hash is SipHash-1-3 (sip_hash.h) under a key drawn at random once per run.
struct Key {
  std::uint64_t k0;
  std::uint64_t k1;
};

Key randomKey() {
  std::uint64_t words[2] = {0x736F6D6570736575ull, 0x646F72616E646F6Dull};
  try {
    std::random_device device;
    for (std::uint64_t& word : words) {
      word ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }
  } catch (...) {
    // No random source: the clock and an address still differ from run to run.
    words[0] ^= static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    words[1] ^= reinterpret_cast<std::uintptr_t>(&words);
  }
  return {words[0], words[1]};
}

const Key& key() {
  static const Key k = randomKey();
  return k;
}

}  // namespace

std::uint64_t TextSet::hashOf(std::u16string_view text) {
  const Key& k = key();
  const std::uint64_t h = sipHash13(k.k0, k.k1, text.data(), text.size() * sizeof(char16_t));
  return h | 1;  // never 0, the mark of an empty slot
}

// Returns the slot holding the text, or the empty one where it would go. The table must have
// slots, and a power of two of them for the mask to wrap the probe.
std::size_t TextSet::slotOf(std::u16string_view text, std::uint64_t hash) const {
  const std::size_t mask = m_slots.size() - 1;
  // Bit 0 is set in each hash, so it is shifted out; kept, it would start each probe at an odd
  // slot.
  for (std::size_t slot = static_cast<std::size_t>(hash >> 1) & mask;; slot = (slot + 1) & mask) {
    const Slot& s = m_slots[slot];
    if (s.hash == 0) return slot;
    if (s.hash == hash && s.length == text.size() &&
        (text.empty() || std::memcmp(m_buffer.data() + s.offset, text.data(),
                                     text.size() * sizeof(char16_t)) == 0)) {
      return slot;
    }
  }
}

bool TextSet::contains(std::u16string_view text, std::uint64_t hash) const {
  if (m_size == 0) return false;
  return m_slots[slotOf(text, hash)].hash != 0;
}

bool TextSet::insert(std::u16string_view text, std::uint64_t hash) {
  // With 64 slots the 48th text still fits (192 > 192 is false) and the 49th doubles the table
  // first. Without slots 4 > 0 holds, so slotOf finds a table to probe.
  if ((m_size + 1) * 4 > m_slots.size() * 3) grow();
  Slot& slot = m_slots[slotOf(text, hash)];
  if (slot.hash != 0) return false;
  // Offsets are 32-bit, in char16_t units. Checked before the slot is written, so a throw leaves
  // no half-made entry.
  if (m_buffer.size() + text.size() > UINT32_MAX) throw std::length_error("TextSet is full");
  slot.hash = hash;
  slot.offset = static_cast<std::uint32_t>(m_buffer.size());
  slot.length = static_cast<std::uint32_t>(text.size());
  m_buffer.append(text);
  ++m_size;
  return true;
}

void TextSet::grow() {
  const std::size_t capacity = m_slots.empty() ? 64 : m_slots.size() * 2;
  std::vector<Slot> slots(capacity);
  const std::size_t mask = capacity - 1;
  for (const Slot& old : m_slots) {
    if (old.hash == 0) continue;
    // Stored texts are distinct, so the first empty slot will do without comparing; the buffer is
    // untouched and offsets stay valid.
    std::size_t slot = static_cast<std::size_t>(old.hash >> 1) & mask;
    while (slots[slot].hash != 0) slot = (slot + 1) & mask;
    slots[slot] = old;
  }
  m_slots.swap(slots);
}

void TextSet::clear() {
  m_slots.clear();
  m_buffer.clear();
  m_size = 0;
}

}  // namespace sweepkit
