// Texts stored once each and known by number: a list that names the same few
// paths and links many times over holds each of them once, packed one after
// another in one buffer, and refers to them by a 32-bit number.
//
// Look-ups go through a table under the engine's keyed hash, so texts taken
// from pages cannot be chosen to collide. seal() lets the table go once the
// pool is complete; the texts and their numbers stay.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sweepkit {

class TextPool {
 public:
  // What find() gives for a text the pool does not hold; never a number.
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  TextPool() = default;
  TextPool(const TextPool& other) : m_chars(other.m_chars), m_spans(other.m_spans) {}
  TextPool& operator=(const TextPool& other) {
    if (this != &other) {
      m_chars = other.m_chars;
      m_spans = other.m_spans;
      m_slots.clear();
    }
    return *this;
  }
  TextPool(TextPool&&) noexcept = default;
  TextPool& operator=(TextPool&&) noexcept = default;

  // The number of `text`, adding it first when the pool does not hold it.
  // Numbers count up from 0 in the order texts were first added. Throws
  // std::length_error past 4 Gi code units or texts in all.
  std::uint32_t intern(std::u16string_view text) { return intern(text, hashOf(text)); }

  // The same with the text's hash taken beforehand, so a caller that shares
  // the pool under a lock can take it outside. REQUIRES: hash == hashOf(text).
  std::uint32_t intern(std::u16string_view text, std::uint32_t hash);

  // The hash look-ups take: the engine's keyed hash folded to 32 bits.
  static std::uint32_t hashOf(std::u16string_view text) { return checkOf(text); }

  // The number of `text`, or kNone when the pool does not hold it. Safe from
  // many threads while no one adds. A sealed pool answers by reading every
  // text, so a pool that is still looked up is not sealed.
  std::uint32_t find(std::u16string_view text) const;

  // The same with the text's hash taken beforehand, for a caller that asks
  // several pools for one text. REQUIRES: hash == hashOf(text).
  std::uint32_t find(std::u16string_view text, std::uint32_t hash) const;

  // Makes room for `count` texts in all, so adding up to that many does not
  // grow the look-up table.
  void reserve(std::size_t count);

  // The text numbered `id`. The view lives until the next intern() or the
  // pool's end; a move of the pool takes its buffer along, so views made
  // before the move stay valid.
  // REQUIRES: id < size().
  std::u16string_view operator[](std::uint32_t id) const {
    const Span& s = m_spans[id];
    return {m_chars.data() + s.offset, s.length};
  }

  std::size_t size() const { return m_spans.size(); }

  // Lets the look-up table go and trims the buffers to their contents; a
  // later intern() builds the table again.
  void seal();

 private:
  struct Span {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  // Eight bytes a slot: 32 bits of the text's keyed hash, which also place
  // it, and its number plus one (0: an empty slot).
  struct Slot {
    std::uint32_t check = 0;
    std::uint32_t idPlusOne = 0;
  };
  static std::uint32_t checkOf(std::u16string_view text);
  std::size_t slotOf(std::u16string_view text, std::uint32_t check) const;
  // A table of at least one more slot than the pool needs, under the 3/4 load.
  void grow();
  // The look-up table at `capacity` slots (a power of two), every text in it.
  void rehash(std::size_t capacity);

  std::vector<char16_t> m_chars;
  std::vector<Span> m_spans;
  std::vector<Slot> m_slots;
};

}  // namespace sweepkit
