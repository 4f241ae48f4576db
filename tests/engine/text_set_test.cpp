#include "sweepkit/text_set.h"

#include <gtest/gtest.h>

#include <set>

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

}  // namespace
}  // namespace sweepkit
