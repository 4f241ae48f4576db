/*
 * Checks repairLink, which swaps one link in a page's raw bytes for a link to another file, and
 * relativeLink, which builds the path from a page to a target. The repair table compares whole
 * pages byte for byte, so quotes, charset, query and surrounding text must all survive. A second
 * table holds every failure to an empty result with its own failure code.
 */
#include "sweepkit/link_repair.h"

#include <gtest/gtest.h>

#include <string>

#include "sweepkit/text.h"

namespace sweepkit {
namespace {

// A Shift_JIS page: its declaration, and Japanese text (ソ's second byte is "\").
const std::string kSjisHead =
    "<meta charset=\"Shift_JIS\"><p>\x93\xFA\x96\x7B\x8C\xEA \x83\x5C</p>\r\n";
// Written as bytes so that the encoding of this source file has no say. The second and third
// characters end in 0x5B and 0x5F, which are "[" and "_" when read alone, so the name also tests
// that bytes are taken in pairs.
const std::string kYodaSjis = "\x83\x88\x81\x5B\x83\x5F";  // ヨーダ in Shift_JIS
const std::string kYodaUtf8 = utf16ToUtf8(u"ヨーダ");

TEST(LinkRepair, RewritesTheLinkInThePagesOwnCharsetAndEscaping) {
  struct Case {
    const char* name;
    std::string before;
    // page and target are plain paths from the site root. link is the value with character
    // references resolved but percent escapes kept: x.jpg?v=1&amp;w=2 in the bytes is asked for as
    // x.jpg?v=1&w=2.
    std::u16string page, link, target;
    std::string after;
    std::size_t rewritten;
  };
  // The new link is worked out from the page's folder: from a/b/p.html to img/x.jpg it climbs
  // twice, giving ../../img/x.jpg. Its spelling follows the old one: %83%88 is one Shift_JIS
  // character and stays two escapes, while é, which that charset lacks, becomes the UTF-8 escapes
  // %C3%A9. In the last row the closing quoted "a.jpeg" is text and not an attribute, so the count
  // is 2.
  const Case cases[] = {
      {"UTF-8 page, name written as it is", "<p>" + kYodaUtf8 + "</p><img src=\"yoda.jpg\">\n",
       u"index.html", u"yoda.jpg", u"ヨーダ.jpg",
       "<p>" + kYodaUtf8 + "</p><img src=\"" + kYodaUtf8 + ".jpg\">\n", 1},
      {"Shift_JIS page, name in Shift_JIS", kSjisHead + "<a href='../img/yoda.jpg'>x</a>",
       u"sub/a.html", u"../img/yoda.jpg", u"sub/img/ヨーダ.jpg",
       kSjisHead + "<a href='img/" + kYodaSjis + ".jpg'>x</a>", 1},
      {"UTF-8 escapes stay UTF-8 escapes", "<img src=\"%E3%83%A8%E3%83%BC%E3%83%80.jpeg\" alt=x>",
       u"a.html", u"%E3%83%A8%E3%83%BC%E3%83%80.jpeg", u"ヨーダ.jpg",
       "<img src=\"%E3%83%A8%E3%83%BC%E3%83%80.jpg\" alt=x>", 1},
      {"Shift_JIS escapes stay Shift_JIS escapes", kSjisHead + "<img src=%83%88.jpeg>", u"a.html",
       u"%83%88.jpeg", u"ヨ.jpg", kSjisHead + "<img src=%83%88.jpg>", 1},
      {"a name the charset lacks as UTF-8 escapes", kSjisHead + "<img src=\"cafe.png\">", u"a.html",
       u"cafe.png", u"café.png", kSjisHead + "<img src=\"caf%C3%A9.png\">", 1},
      {"query, fragment and &amp; kept, another folder", "<a href=\"x.jpg?v=1&amp;w=2#top\">",
       u"a/b/p.html", u"x.jpg?v=1&w=2#top", u"img/x.jpg",
       "<a href=\"../../img/x.jpg?v=1&amp;w=2#top\">", 1},
      {"url() in a style, and a space escaped", "<p style=\"background:url( bg.jpeg )\">",
       u"p.html", u"bg.jpeg", u"my bg.jpg", "<p style=\"background:url( my%20bg.jpg )\">", 1},
      {"every place it stands, never text or a longer name",
       "see a.jpeg <img src=a.jpeg><img src=\"aa.jpeg\"><img src='a.jpeg'>\"a.jpeg\"", u"p.html",
       u"a.jpeg", u"a.jpg",
       "see a.jpeg <img src=a.jpg><img src=\"aa.jpeg\"><img src='a.jpg'>\"a.jpeg\"", 2},
  };
  for (const Case& c : cases) {
    const LinkRepair r = repairLink(c.before, c.page, c.link, c.target);
    EXPECT_EQ(r.failure, LinkRepairFailure::None) << c.name;
    EXPECT_EQ(r.bytes, c.after) << c.name;
    EXPECT_EQ(r.rewritten, c.rewritten) << c.name;
  }
}

TEST(LinkRepair, FailsWithoutTouchingAnything) {
  struct Case {
    const char* name;
    std::string page;
    std::u16string link;
    LinkRepairFailure failure;
  };
  // &#97;.jpeg reads as a.jpeg in a browser but is not matched, unlike the &amp; in the table
  // above. The UTF-16 page needs its explicit length of 6, since the string would otherwise end at
  // its first zero byte.
  const Case cases[] = {
      {"the link is not there", "<img src=\"b.jpeg\">", u"a.jpeg", LinkRepairFailure::LinkNotFound},
      {"only in text", "a.jpeg", u"a.jpeg", LinkRepairFailure::LinkNotFound},
      {"written with a character reference", "<img src=\"&#97;.jpeg\">", u"a.jpeg",
       LinkRepairFailure::LinkNotFound},
      {"a UTF-16 page", std::string("\xFF\xFE<\0a\0", 6), u"a.jpeg", LinkRepairFailure::Utf16Page},
  };
  for (const Case& c : cases) {
    const LinkRepair r = repairLink(c.page, u"p.html", c.link, u"a.jpg");
    EXPECT_EQ(r.failure, c.failure) << c.name;
    // A failed repair returns no bytes at all, not a copy of the page, so a caller must look at
    // failure before writing the result or it would empty the file.
    EXPECT_TRUE(r.bytes.empty()) << c.name;
    EXPECT_EQ(r.rewritten, 0u) << c.name;
  }
}

TEST(LinkRepair, RelativeLinkClimbsOnlyOutOfTheFoldersNotShared) {
  struct Case {
    std::u16string page, target, link;
  };
  // From a/b/c.html to a/x/y.gif only the folder a is shared, so the link leaves b once and enters
  // x. Folders are compared by whole name: ab and a share a letter but no folder, hence
  // ../a/d.gif.
  const Case cases[] = {
      {u"index.html", u"a.gif", u"a.gif"},          {u"a/b.html", u"img/c.gif", u"../img/c.gif"},
      {u"a/b/c.html", u"a/x/y.gif", u"../x/y.gif"}, {u"a.html", u"a/b.gif", u"a/b.gif"},
      {u"ab/c.html", u"a/d.gif", u"../a/d.gif"},    {u"a/b/c.html", u"a/b/d.gif", u"d.gif"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(relativeLink(c.page, c.target), c.link) << utf16ToUtf8(c.page + u" " + c.target);
  }
}

}  // namespace
}  // namespace sweepkit
