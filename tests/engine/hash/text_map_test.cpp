#include "hash/text_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace sweepkit {
namespace {

TEST(TextMap, AgreesWithAnOrderedMapThroughGrowth) {
  TextMap map;
  std::map<std::u16string, std::uint32_t> reference;
  // Texts that share prefixes, differ in length only, hold lone surrogates or
  // are empty; some inserted twice with another value, which must not win.
  for (std::uint32_t i = 0; i < 4000; ++i) {
    std::u16string text = u"sub/p" + std::u16string(i % 29, u'x');
    text.push_back(static_cast<char16_t>(u'a' + i % 26));
    if (i % 13 == 0) text.push_back(static_cast<char16_t>(0xDC80 + i % 128));
    if (i % 700 == 0) text.clear();
    if (i == 1000) map.reserve(3000);  // rehashes what is there, then inserts without growing
    const auto [at, inserted] = reference.emplace(text, i);
    EXPECT_EQ(map.insert(text, i), at->second) << i;
    (void)inserted;
  }
  EXPECT_EQ(map.size(), reference.size());
  for (const auto& [text, value] : reference) EXPECT_EQ(map.find(text), value);
  for (const char16_t* absent : {u"sub/p", u"sub/pA", u"SUB/pa", u"not there"}) {
    EXPECT_EQ(map.find(absent), TextMap::kNone) << reinterpret_cast<const char*>(absent);
  }
}

TEST(TextMap, EmptyMapFindsNothing) {
  const TextMap map;
  EXPECT_EQ(map.find(u""), TextMap::kNone);
  EXPECT_EQ(map.find(u"a"), TextMap::kNone);
}

TEST(TextMap, CollidingHashesStillTellTextsApart) {
  // Texts whose slots collide (a small table, many texts) are compared by
  // content, not by slot.
  TextMap map;
  for (std::uint32_t i = 0; i < 12; ++i) map.insert(std::u16string(i, u'a'), i);
  for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(map.find(std::u16string(i, u'a')), i);
  EXPECT_EQ(map.find(std::u16string(12, u'a')), TextMap::kNone);
}

}  // namespace
}  // namespace sweepkit
