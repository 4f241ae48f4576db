#include "site/near_miss.h"

#include <gtest/gtest.h>

#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

TEST(NearMiss, EachKindFindsTheFileTheLinkMeant) {
  // The unreached files of a small site, numbered in this order.
  const std::vector<std::u16string> files{
      u"Photo.JPG",
      u"img/sanda-v\uFFFDg.jpg",
      u"img/caf?.png",
      u"pics/e\u0301te\u0301.gif",  // decomposed
      u"scan.jpeg",
      u"ヨーダ.jpg",
      u"old/banner.gif",
      u"twin/a.gif",
      u"twin2/a.gif",
      u"star/ヨーダ.JPEG",
      u"city/とうきょう.gif",
      u"city/トーキョー.gif",
      u"city/東京.png",
  };
  NearMissIndex index;
  for (std::uint32_t i = 0; i < files.size(); ++i) index.add(files[i], i);
  struct Case {
    const char16_t* target;
    std::vector<std::u16string> others;
    int file;  // -1: none
    NearMissKind kind;
  };
  const Case cases[] = {
      {u"photo.jpg", {}, 0, NearMissKind::LetterCase},
      {u"img/sanda-v\u00E4g.jpg", {}, 1, NearMissKind::DamagedCharacter},
      {u"img/sanda-v\xDCE4g.jpg", {}, 1, NearMissKind::DamagedCharacter},  // a raw byte
      {u"img/caf\u00E9.png", {}, 2, NearMissKind::DamagedCharacter},
      {u"pics/\u00E9t\u00E9.gif", {}, 3, NearMissKind::Normalisation},
      {u"scan.jpg", {}, 4, NearMissKind::Extension},
      {u"SCAN.JPE", {}, 4, NearMissKind::Extension},
      {u"\uFF96\uFF70\uFF80\uFF9E.jpg", {u"ヨーダ.jpg"}, 5, NearMissKind::OtherCharset},
      {u"banner.gif", {}, 6, NearMissKind::OtherFolder},
      {u"star/Yoda.jpg", {}, 9, NearMissKind::Romanisation},
      {u"yoda.jpg", {}, 5, NearMissKind::Romanisation},
      // Two equally good candidates, or none: no suggestion.
      {u"a.gif", {}, -1, NearMissKind::OtherFolder},
      {u"img/sanda-vxg.jpg", {}, -1, NearMissKind::OtherFolder},
      {u"img/caf.png", {}, -1, NearMissKind::OtherFolder},
      {u"other.jpg", {}, -1, NearMissKind::OtherFolder},
      {u"city/tokyo.gif", {}, -1, NearMissKind::OtherFolder},  // two spell it
      {u"city/tokyo.png", {}, -1, NearMissKind::OtherFolder},  // a kanji name
      {u"pics/yoda.jpg", {}, -1, NearMissKind::OtherFolder},   // in another folder
      {u"", {}, -1, NearMissKind::OtherFolder},
  };
  auto expect = [](const Case& c, const std::optional<NearMiss>& hit, const char* how) {
    if (c.file < 0) {
      EXPECT_FALSE(hit) << utf16ToUtf8(c.target) << how;
      return;
    }
    ASSERT_TRUE(hit) << utf16ToUtf8(c.target) << how;
    EXPECT_EQ(hit->file, static_cast<std::uint32_t>(c.file)) << utf16ToUtf8(c.target) << how;
    EXPECT_EQ(hit->kind, c.kind) << utf16ToUtf8(c.target) << how;
  };
  for (const Case& c : cases) {
    expect(c, index.match(c.target, c.others), "");
    // Told its one target first, an index keeps only the files that target
    // can match, and answers the same.
    NearMissIndex told;
    told.want(c.target, c.others);
    for (std::uint32_t i = 0; i < files.size(); ++i) told.add(files[i], i);
    expect(c, told.match(c.target, c.others), " (told its target)");
  }
}

TEST(NearMiss, ADamagedNameNeedsADamagedFile) {
  // Japanese names that differ are not near misses of each other.
  NearMissIndex index;
  // Both names are three kana with the same extension, so a rule that let any non-ASCII letter
  // stand for another would pair them.
  index.add(u"ミカン.jpg", 0);
  EXPECT_FALSE(index.match(u"リンゴ.jpg"));
}

}  // namespace
}  // namespace sweepkit::site
