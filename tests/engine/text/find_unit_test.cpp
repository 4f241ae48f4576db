#include "text/find_unit.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace sweepkit
