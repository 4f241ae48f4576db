#include "text/find_unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folder/word_search.h"

namespace sweepkit {
namespace {

// The unit at every place and start in texts shorter and longer than one
// block of eight, with look-alike units (same low or high byte) around it.
TEST(FindUnit, AgreesWithFindAtEveryPlaceAndStart) {
  for (std::size_t length = 0; length <= 35; ++length) {
    for (std::size_t place = 0; place <= length; ++place) {
      std::u16string text(length, u'\u3C00');                           // "<" as the high byte
      for (std::size_t i = 0; i < length; i += 3) text[i] = u'\u013C';  // and as the low byte
      if (place < length) text[place] = u'<';
      if (place + 5 < length) text[place + 5] = u'<';
      for (std::size_t from = 0; from <= length + 1; ++from) {
        EXPECT_EQ(findUnit(text, u'<', from), text.find(u'<', from))
            << length << " " << place << " " << from;
      }
      EXPECT_EQ(findUnit(text, u'<', std::u16string::npos), std::u16string::npos);
    }
  }
}

// One finder asked from growing starts (as the scans ask) and then from
// earlier ones, over texts around one and two blocks of 64, so the last
// partial block and the places at block edges are reached both ways.
TEST(ByteFinder, AgreesWithFindFromGrowingAndFallingStartsAndInOneSweep) {
  for (std::size_t length : {0u, 1u, 15u, 63u, 64u, 65u, 127u, 128u, 129u, 200u}) {
    std::string text(length, 'x');
    for (std::size_t i = 0; i < length; ++i) {
      if (i % 64 == 0 || i % 64 == 63 || i % 17 == 5 || i + 1 == length) text[i] = '=';
    }
    ByteFinder finder(text, '=');
    for (std::size_t from = 0; from <= length + 1; ++from) {
      EXPECT_EQ(finder.find(from), text.find('=', from)) << length << " up " << from;
    }
    for (std::size_t from = length + 1; from-- > 0;) {
      EXPECT_EQ(finder.find(from), text.find('=', from)) << length << " down " << from;
    }
    std::vector<std::size_t> visited, expected;
    forEachUnit(text, '=', [&](std::size_t at) { visited.push_back(at); });
    for (std::size_t at = text.find('='); at != std::string::npos; at = text.find('=', at + 1)) {
      expected.push_back(at);
    }
    EXPECT_EQ(visited, expected) << length;
    const std::string plain(length, 'x');
    ByteFinder none(plain, '=');
    EXPECT_EQ(none.find(0), std::string::npos);
  }
}

}  // namespace
}  // namespace sweepkit
