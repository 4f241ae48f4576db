#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sweepkit/site_survey.h"

namespace sweepkit::site {
namespace {

// Links read back as they were added, in order, though their texts repeat
// and the strings they were made from are gone; the list still reads the
// same after a move and a copy.
TEST(BrokenLinks, ReadBackAsAddedAcrossMoveAndCopy) {
  struct Added {
    std::u16string page, link, suggest;
    BrokenReason reason;
  };
  std::vector<Added> added;
  BrokenLinks list;
  for (int i = 0; i < 200; ++i) {
    Added a{u"dir/page" + std::u16string(1, static_cast<char16_t>(u'a' + i / 26)),
            std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u".wav", u"",
            i % 5 ? BrokenReason::Missing : BrokenReason::Anchor};
    if (i % 3 == 0) a.suggest = u"snd/" + a.link;
    list.push_back(
        BrokenLink{a.page, a.link, a.link, a.reason, a.suggest, NearMissKind::OtherFolder});
    added.push_back(std::move(a));
  }
  const BrokenLinks moved = std::move(list);
  const BrokenLinks copy = moved;
  ASSERT_EQ(moved.size(), added.size());
  ASSERT_EQ(moved.end() - moved.begin(), 200);
  std::size_t i = 0;
  for (const BrokenLink& b : moved) {
    const Added& a = added[i];
    EXPECT_EQ(b,
              (BrokenLink{a.page, a.link, a.link, a.reason, a.suggest, NearMissKind::OtherFolder}))
        << i;
    ++i;
  }
  EXPECT_TRUE(copy == moved);
}

// Every reason with every kind of near miss reads back as added (they share
// the suggestion's 32 bits); a suggestion's number too large to share them is
// refused, not cut.
TEST(BrokenLinks, EveryReasonAndKindReadsBack) {
  const BrokenReason reasons[] = {BrokenReason::Missing, BrokenReason::Anchor, BrokenReason::Case,
                                  BrokenReason::Outside};
  const NearMissKind kinds[] = {NearMissKind::LetterCase,       NearMissKind::Normalisation,
                                NearMissKind::DamagedCharacter, NearMissKind::OtherCharset,
                                NearMissKind::Extension,        NearMissKind::OtherFolder,
                                NearMissKind::Romanisation};
  BrokenLinks list;
  std::vector<std::pair<BrokenReason, NearMissKind>> added;
  auto suggestOf = [](std::size_t i) { return u"s" + std::u16string(i + 1, u'x'); };
  for (BrokenReason reason : reasons) {
    for (NearMissKind kind : kinds) {
      list.push_back(BrokenLink{u"p.html", u"l", u"t", reason, suggestOf(added.size()), kind});
      added.emplace_back(reason, kind);
    }
  }
  ASSERT_EQ(list.size(), added.size());
  for (std::size_t i = 0; i < added.size(); ++i) {
    const std::u16string suggest = suggestOf(i);
    EXPECT_EQ(list[i],
              (BrokenLink{u"p.html", u"l", u"t", added[i].first, suggest, added[i].second}))
        << i;
  }
  BrokenLinks::Entry tooFar;
  tooFar.suggest = 1u << 27;
  EXPECT_THROW(list.push_back(tooFar), std::length_error);
  EXPECT_EQ(list.size(), added.size());
}

// What a check found stays with its link; unchecked links read as unchecked.
TEST(ExternalLinks, ChecksStayWithTheirLinks) {
  ExternalLinks list;
  list.push_back(ExternalLink{u"a.html", u"http://example.com/", std::nullopt});
  list.push_back(ExternalLink{u"b.html", u"http://example.com/", std::nullopt});
  list.push_back(ExternalLink{u"b.html", u"http://example.org/", std::nullopt});
  EXPECT_FALSE(list[1].check);
  links::LinkResult gone;
  gone.status = links::LinkStatus::Broken;
  gone.code = 404;
  list.setCheck(1, gone);
  EXPECT_FALSE(list[0].check);
  ASSERT_TRUE(list[1].check);
  EXPECT_EQ(list[1].check->code, 404);
  EXPECT_FALSE(list[2].check);
  EXPECT_EQ(list[2].page, u"b.html");
  EXPECT_EQ(list[2].link, u"http://example.org/");
}

}  // namespace
}  // namespace sweepkit::site
