// Texts to numbers, beside TextSet (a set of texts): each text is kept once in
// a TextPool, whose table under the engine's keyed hash finds it (texts taken
// from pages cannot be chosen to collide); the map keeps the number stored
// for each. Read-only use from many threads is safe; an insert needs the map
// to itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sweepkit/text_pool.h"

namespace sweepkit {

class TextMap {
 public:
  // The value find() gives for a text the map does not hold; never a stored value.
  static constexpr std::uint32_t kNone = TextPool::kNone;

  // The number stored for `text`, storing `value` first when it has none (a
  // text already there keeps its first number). REQUIRES: value != kNone.
  std::uint32_t insert(std::u16string_view text, std::uint32_t value) {
    // Room first, so a text never enters the pool without its number.
    if (m_values.size() == m_values.capacity()) {
      m_values.reserve(std::max<std::size_t>(16, m_values.size() * 2));
    }
    const std::uint32_t key = m_keys.intern(text);
    if (key == m_values.size()) m_values.push_back(value);
    return m_values[key];
  }

  // The number stored for `text`, or kNone.
  std::uint32_t find(std::u16string_view text) const {
    const std::uint32_t key = m_keys.find(text);
    return key == TextPool::kNone ? kNone : m_values[key];
  }

  // The same with the text's hash taken beforehand (TextPool::hashOf).
  std::uint32_t find(std::u16string_view text, std::uint32_t hash) const {
    const std::uint32_t key = m_keys.find(text, hash);
    return key == TextPool::kNone ? kNone : m_values[key];
  }

  std::size_t size() const { return m_values.size(); }

  // The place of `text` among the distinct texts inserted, counting from 0, or kNone.
  std::uint32_t placeOf(std::u16string_view text) const { return m_keys.find(text); }

  // The text at place `at`. The view lives until the next insert() or the
  // map's end. REQUIRES: at < size().
  std::u16string_view text(std::uint32_t at) const { return m_keys[at]; }

  // Makes room for `count` texts in all, so inserting up to that many does not grow the table.
  void reserve(std::size_t count) {
    m_keys.reserve(count);
    m_values.reserve(count);
  }

 private:
  TextPool m_keys;                      // each text once, numbered as first inserted
  std::vector<std::uint32_t> m_values;  // by the text's number in m_keys
};

}  // namespace sweepkit
