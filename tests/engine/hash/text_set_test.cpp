#include "sweepkit/text_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace sweepkit {
namespace {

TEST(TextSet, AgreesWithAnOrderedSetThroughGrowth) {
  TextSet set;
  std::set<std::u16string> reference;
  // Texts that share prefixes, differ in length only, or hold an empty text and lone surrogates.
  for (int i = 0; i < 5000; ++i) {
    std::u16string text = u"/site/img/p" + std::u16string(static_cast<std::size_t>(i % 37), u'x');
    text.push_back(static_cast<char16_t>(u'a' + i % 26));
    if (i % 11 == 0) text.push_back(static_cast<char16_t>(0xDC80 + i % 128));
    if (i % 500 == 0) text.clear();
    EXPECT_EQ(set.insert(text), reference.insert(text).second) << i;
  }
  EXPECT_EQ(set.size(), reference.size());
  for (const std::u16string& text : reference) EXPECT_TRUE(set.contains(text));
  EXPECT_FALSE(set.contains(u"/site/img/p"));
  EXPECT_FALSE(set.contains(u"not there"));
  set.clear();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_FALSE(set.contains(u""));
}

// Texts that fill the storage past its block size: one just short of a block,
// one longer than a block, empty texts where a block is full, then short ones.
TEST(TextSet, KeepsTextsAcrossBlocksOfStorage) {
  TextSet set;
  std::vector<std::u16string> texts;
  for (const std::size_t length : {65535u, 1u, 0u, 70000u, 3u, 65536u, 0u, 2u}) {
    std::u16string text(length, static_cast<char16_t>(u'a' + texts.size()));
    if (!text.empty()) text.back() = u'z';
    texts.push_back(text);
  }
  for (int i = 0; i < 30000; ++i)
    texts.push_back(u"/p/" + std::u16string(i % 50, u'q') + u"/" +
                    std::u16string(1, static_cast<char16_t>(i)));
  std::set<std::u16string> reference;
  for (const std::u16string& text : texts) {
    EXPECT_EQ(set.insert(text), reference.insert(text).second) << text.size();
  }
  for (const std::u16string& text : reference) EXPECT_TRUE(set.contains(text)) << text.size();
  EXPECT_FALSE(set.contains(std::u16string(70000, u'd')));
  EXPECT_FALSE(set.contains(std::u16string(65535, u'a')));
  EXPECT_EQ(set.size(), reference.size());
  set.clear();
  EXPECT_FALSE(set.contains(texts[3]));
  EXPECT_TRUE(set.insert(texts[3]));
  EXPECT_TRUE(set.contains(texts[3]));
}

// A hash with no key, as this set once used: a page could be written whose
// links all share one value of it.
std::uint64_t unkeyedHash(std::u16string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  const char* bytes = reinterpret_cast<const char*>(text.data());
  std::size_t left = text.size() * sizeof(char16_t);
  std::uint64_t h = 0x243F6A8885A308D3ull ^ left;
  while (left >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    h = (h ^ word) * kMultiplier;
    h = (h << 29) | (h >> 35);
    bytes += 8;
    left -= 8;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, bytes, left);
  h = (h ^ tail) * kMultiplier;
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  return h | 1;
}

// 8-unit texts that all share one unkeyed hash: the second half cancels what
// the first half did to the state.
std::vector<std::u16string> collidingTexts(std::size_t count) {
  std::vector<std::u16string> texts;
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string first = u"/a";
    first.push_back(static_cast<char16_t>(u'0' + i % 64));
    first.push_back(static_cast<char16_t>(u'0' + i / 64 % 64 + (i / 4096) * 64));
    std::uint64_t word;
    std::memcpy(&word, first.data(), 8);
    std::uint64_t h = (0x243F6A8885A308D3ull ^ 16) ^ word;
    h *= 0x9E3779B97F4A7C15ull;
    h = (h << 29) | (h >> 35);
    const std::uint64_t second = h ^ 0x0041004200430044ull;
    std::u16string text = first;
    text.resize(8);
    std::memcpy(text.data() + 4, &second, 8);
    texts.push_back(text);
  }
  return texts;
}

// Slots visited by linear probing when `hashes` go one by one into a table of
// `capacity` slots, placed as the set places them; stops counting past `limit`.
std::size_t probesToInsert(const std::vector<std::uint64_t>& hashes, std::size_t capacity,
                           std::size_t limit) {
  std::vector<bool> used(capacity);
  std::size_t probes = 0;
  for (const std::uint64_t hash : hashes) {
    std::size_t slot = static_cast<std::size_t>(hash >> 1) & (capacity - 1);
    for (++probes; used[slot]; ++probes) {
      if (probes > limit) return probes;
      slot = (slot + 1) & (capacity - 1);
    }
    used[slot] = true;
  }
  return probes;
}

// Texts a page chose to share one hash spread over the set like any others:
// inserting them costs a few probes each, not one per text already there.
TEST(TextSet, TextsChosenToCollideDoNotShareAHash) {
  constexpr std::size_t kCount = 20000;
  const std::vector<std::u16string> texts = collidingTexts(kCount);
  std::vector<std::uint64_t> unkeyed;
  std::vector<std::uint64_t> hashes;
  for (const std::u16string& text : texts) {
    unkeyed.push_back(unkeyedHash(text));
    hashes.push_back(TextSet::hashOf(text));
  }
  ASSERT_EQ(std::set<std::u16string>(texts.begin(), texts.end()).size(), kCount);
  ASSERT_EQ(std::set<std::uint64_t>(unkeyed.begin(), unkeyed.end()).size(), 1u);
  const std::size_t limit = 8 * kCount;
  EXPECT_GT(probesToInsert(unkeyed, 32768, limit), limit);  // the attack, as it was
  EXPECT_LE(probesToInsert(hashes, 32768, limit), limit);

  TextSet set;
  for (const std::u16string& text : texts) EXPECT_TRUE(set.insert(text));
  for (const std::u16string& text : texts) EXPECT_TRUE(set.contains(text));
  EXPECT_EQ(set.size(), kCount);
}

}  // namespace
}  // namespace sweepkit
