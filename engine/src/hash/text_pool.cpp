/*
 * Keeps each distinct text once, all of them back to back in one character array, with a span
 * (offset and length) for each. A text's number is the index of its span, so numbers count up from
 * 0 in the order of first insertion. A hash table with linear probing leads from a text to its
 * number; intern() and find() both go through slotOf(). seal() gives the table up, after which
 * find() scans the spans and the next intern() builds the table again.
 */
#include "sweepkit/text_pool.h"

#include <cstring>
#include <stdexcept>

#include "sweepkit/text_set.h"

namespace sweepkit {

// `check` must be what checkOf() gives for `text`: it picks the first slot, and a table built
// again after seal() takes its checks from checkOf().
std::uint32_t TextPool::intern(std::u16string_view text, std::uint32_t check) {
  if (m_slots.empty() && !m_spans.empty()) grow();  // sealed: build the table again
  // At most three quarters of the slots fill: with 64 slots the 48th text fits (192 > 192 is
  // false) and the 49th doubles the table. The empty slots are what ends the loop in slotOf().
  if ((m_spans.size() + 1) * 4 > m_slots.size() * 3) grow();
  Slot& slot = m_slots[slotOf(text, check)];
  if (slot.idPlusOne != 0) return slot.idPlusOne - 1;
  // Offsets and id + 1 are kept in 32 bits. The test comes before the span and the characters are
  // added, so a full pool keeps its texts as they were.
  if (m_chars.size() + text.size() > UINT32_MAX || m_spans.size() >= UINT32_MAX) {
    throw std::length_error("TextPool is full");
  }
  const auto id = static_cast<std::uint32_t>(m_spans.size());
  m_spans.push_back(
      Span{static_cast<std::uint32_t>(m_chars.size()), static_cast<std::uint32_t>(text.size())});
  m_chars.insert(m_chars.end(), text.begin(), text.end());
  slot = Slot{check, id + 1};
  return id;
}

// The run's keyed hash folded to 32 bits: texts taken from pages still cannot
// be chosen to collide, and a slot keeps to eight bytes.
std::uint32_t TextPool::checkOf(std::u16string_view text) {
  const std::uint64_t hash = TextSet::hashOf(text);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// The slot holding `text`, or the empty slot where it would go. REQUIRES: a table whose size is a
// power of two, with at least one empty slot.
std::size_t TextPool::slotOf(std::u16string_view text, std::uint32_t check) const {
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t at = check & mask;; at = (at + 1) & mask) {
    const Slot& s = m_slots[at];
    if (s.idPlusOne == 0) return at;
    if (s.check != check) continue;
    const Span& span = m_spans[s.idPlusOne - 1];
    if (span.length == text.size() &&
        (text.empty() || std::memcmp(m_chars.data() + span.offset, text.data(),
                                     text.size() * sizeof(char16_t)) == 0)) {
      return at;
    }
  }
}

std::uint32_t TextPool::find(std::u16string_view text) const {
  if (m_slots.empty()) return find(text, 0);  // no table: the hash goes unused
  return find(text, checkOf(text));
}

std::uint32_t TextPool::find(std::u16string_view text, std::uint32_t hash) const {
  if (m_slots.empty()) {  // new or sealed: no table to ask
    for (std::uint32_t id = 0; id < m_spans.size(); ++id) {
      if ((*this)[id] == text) return id;
    }
    return kNone;
  }
  const Slot& slot = m_slots[slotOf(text, hash)];
  return slot.idPlusOne == 0 ? kNone : slot.idPlusOne - 1;
}

void TextPool::reserve(std::size_t count) {
  m_spans.reserve(count);
  std::size_t capacity = m_slots.empty() ? 64 : m_slots.size();
  while (count * 4 > capacity * 3) capacity *= 2;
  if (capacity > m_slots.size() || (m_slots.empty() && !m_spans.empty())) rehash(capacity);
}

void TextPool::grow() {
  // One doubling is enough for a live table. After seal() the loop does the work: 1000 texts need
  // 2048 slots, as 1001 * 4 is more than 1024 * 3.
  std::size_t capacity = m_slots.empty() ? 64 : m_slots.size() * 2;
  while ((m_spans.size() + 1) * 4 > capacity * 3) capacity *= 2;
  rehash(capacity);
}

void TextPool::rehash(std::size_t capacity) {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(capacity, Slot{});
  const std::size_t mask = capacity - 1;
  auto place = [&](Slot slot) {
    std::size_t at = slot.check & mask;
    while (m_slots[at].idPlusOne != 0) at = (at + 1) & mask;
    m_slots[at] = slot;
  };
  if (old.empty()) {  // sealed, or new: every text hashed again
    for (std::uint32_t id = 0; id < m_spans.size(); ++id) {
      place(Slot{checkOf((*this)[id]), id + 1});
    }
  } else {
    // A slot carries its check, so moving it needs neither the text nor a new hash.
    for (const Slot& slot : old) {
      if (slot.idPlusOne != 0) place(slot);
    }
  }
}

void TextPool::seal() {
  m_slots = std::vector<Slot>();  // `= {}` would keep the room
  m_chars.shrink_to_fit();
  m_spans.shrink_to_fit();
}

}  // namespace sweepkit
