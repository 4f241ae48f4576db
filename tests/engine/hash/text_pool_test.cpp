#include "sweepkit/text_pool.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace sweepkit {
namespace {

// Numbers agree with a map from text to first-seen order through growth, a
// seal, further adding after it, a copy and a move; texts come back exactly,
// the empty text and lone surrogates included.
TEST(TextPool, NumbersEachTextOnceThroughGrowthSealCopyAndMove) {
  TextPool pool;
  std::map<std::u16string, std::uint32_t> reference;
  auto add = [&](const std::u16string& text) {
    const auto [it, added] = reference.emplace(text, static_cast<std::uint32_t>(reference.size()));
    EXPECT_EQ(pool.intern(text), it->second) << reference.size();
    (void)added;
  };
  for (int i = 0; i < 3000; ++i) {
    std::u16string text = u"img/p" + std::u16string(static_cast<std::size_t>(i % 23), u'x');
    text.push_back(static_cast<char16_t>(u'a' + i % 26));
    if (i % 7 == 0) text.push_back(static_cast<char16_t>(0xDC80 + i % 128));
    if (i % 400 == 0) text.clear();
    add(text);
    if (i == 1500) pool.seal();
  }
  ASSERT_EQ(pool.size(), reference.size());
  const TextPool copy = pool;
  const TextPool moved = std::move(pool);
  for (const auto& [text, id] : reference) {
    EXPECT_EQ(copy[id], text);
    EXPECT_EQ(moved[id], text);
  }
  TextPool again = copy;  // a copy looks texts up like the original
  EXPECT_EQ(again.intern(u"img/pa"), reference.at(u"img/pa"));
  EXPECT_EQ(again.intern(u"new"), reference.size());
}

}  // namespace
}  // namespace sweepkit
