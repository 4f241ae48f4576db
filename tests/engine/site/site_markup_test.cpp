/*
 * Runs page markup, links and percent escapes through the scanner, the resolver and the decoder as
 * strings in memory, with no file system behind them. Most tests are tables of input and expected
 * output; a failed row prints its input as UTF-8 and the loop goes on to the next. The scanner
 * tests go through one helper that splits a scan into plain links, script literals and anchors.
 * The resolver and decoder are called directly, so a failure points at one stage.
 */
#include "sweepkit/site_markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

using Texts = std::vector<std::u16string>;

std::string u8(std::u16string_view text) { return utf16ToUtf8(text); }

// The reference values of a page, and which of them are soft (script literals).
Texts refsOf(std::u16string_view html, Texts* soft = nullptr, Texts* anchors = nullptr) {
  MarkupScan scan;
  scanHtml(html, scan);
  Texts values;
  // Keeps the scan's order, so callers can compare whole lists. Without a soft list the script
  // literals are dropped, and a table row then checks the firm links alone.
  for (const RawRef& ref : scan.refs) {
    if (ref.kind == RefKind::Soft) {
      if (soft) soft->push_back(ref.value);
    } else {
      values.push_back(ref.value);
    }
  }
  // The anchors replace what the caller's list held, while soft values are appended to theirs; a
  // list reused across calls would mix the soft values of several pages.
  if (anchors) *anchors = scan.anchors;
  return values;
}

TEST(SiteMarkup, TagsAndAttributesFollowTheTokenizationRules) {
  struct Case {
    const char16_t* html;
    Texts links;
  };
  // Repeated names count within one tag only: the row with SRC=e.gif, src=f.gif and src=g.gif
  // keeps e.gif, yet the next img still gives h.gif.
  const Case cases[] = {
      {u"<IMG SRC=\"A.gif\">", {u"A.gif"}},
      {u"<img src='b.gif'><img src=c.gif alt=x>", {u"b.gif", u"c.gif"}},
      {u"<a href = \"p.htm?x=1&amp;y=2\">", {u"p.htm?x=1&y=2"}},
      {u"<a href=\"&#x61;&#98;.htm\">", {u"ab.htm"}},
      {u"<img/src=\"d.gif\"/>", {u"d.gif"}},
      {u"<img src=\"e.gif\" src=\"f.gif\">", {u"e.gif"}},  // the first one counts
      {u"<img SRC=e.gif alt=1 src=f.gif Alt=2 src=g.gif longdesc=d.htm><img src=h.gif>",
       {u"e.gif", u"d.htm", u"h.gif"}},
      {u"<img a1 a2 a3 a4 a5 a6 a7 a8 a9 b1 b2 b3 b4 b5 b6 b7 b8 src=m.gif b8 a1 src=n.gif "
       u"longdesc=&#x6F;.htm>",
       {u"m.gif", u"o.htm"}},  // more attributes than are compared pairwise
      {u"<!-- <img src=\"old.gif\"> --><img src=\"new.gif\">", {u"new.gif"}},
      {u"<!--> <img src=\"g.gif\">", {u"g.gif"}},  // an empty comment ends at once
      {u"<!-- a -- b --!><img src=\"h.gif\">", {u"h.gif"}},
      {u"<!DOCTYPE html><?xml x?><img src=\"i.gif\">", {u"i.gif"}},
      {u"<textarea><img src=\"no.gif\"></textarea><img src=\"j.gif\">", {u"j.gif"}},
      {u"<title><a href=\"no.htm\"></TITLE ><a href=\"k.htm\">", {u"k.htm"}},
      {u"a < b and <img src=\"l.gif\">", {u"l.gif"}},
      {u"<img src=\"cut.gif", {}},  // a tag cut off by the end is dropped
      {u"<body background=\"bg.gif\"><table background=tb.gif>", {u"bg.gif", u"tb.gif"}},
      {u"<img srcset=\"a.png 1x, b.png 2x,c.png\">", {u"a.png", u"b.png", u"c.png"}},
      {u"<video poster=p.jpg></video><img lowsrc=l.gif dynsrc=d.avi usemap=#m>",
       {u"p.jpg", u"l.gif", u"d.avi", u"#m"}},
      {u"<form action=\"/cgi-bin/x.cgi\"><img longdesc=desc.htm>",
       {u"/cgi-bin/x.cgi", u"desc.htm"}},
      {u"<frame src=f.htm><iframe src=\"i.htm\"></iframe>", {u"f.htm", u"i.htm"}},
      {u"<meta http-equiv=\"Refresh\" content=\"0; URL='next.htm'\">", {u"next.htm"}},
      {u"<meta http-equiv=refresh content=\"5;url=later.htm\">", {u"later.htm"}},
      {u"<div style=\"background: url('s.gif')\">", {u"s.gif"}},
      {u"<style>/* url(no.gif) */ body { background: URL(st.gif) } @import \"more.css\";</style>",
       {u"st.gif", u"more.css"}},
      {u"<object data=\"movie.swf\"><param name=\"movie\" value=\"movie.swf\"></object>",
       {u"movie.swf", u"movie.swf"}},
      {u"<applet code=\"pkg.Game\" archive=\"a.jar, b.jar\">", {u"a.jar", u"b.jar"}},
      {u"<applet code=\"Game.class\">", {u"Game.class"}},
  };
  // The lists must match in order and number. Equal links are not merged: the object row expects
  // movie.swf twice, once from data and once from the param.
  for (const Case& c : cases) EXPECT_EQ(refsOf(c.html), c.links) << u8(c.html);
}

TEST(SiteMarkup, ScriptsGiveTheirLiteralsAndAnchorsAreKept) {
  Texts soft, anchors;
  // The returned links are ignored here. In the input, "</scrip" must not end the script, the line
  // break must end the // comment so that y.gif is read, and &quot; must be decoded before the
  // handler's literals are looked for.
  refsOf(
      u"<script>var a = \"img/x.gif\"; // 'no.gif'\n/* \"no2.gif\" */ b='y.gif';"
      u" if (1 < 2) c = `z.gif`; d = \"</scrip\";</script>"
      u"<img onmouseover=\"this.src='over.gif'\" onMouseOut=\"swap(&quot;out.gif&quot;)\">"
      u"<a name=\"n1\"></a><p id=\"i1\"><map name=\"m1\"><div name=\"notanchor\">",
      &soft, &anchors);
  EXPECT_EQ(soft, (Texts{u"img/x.gif", u"y.gif", u"z.gif", u"</scrip", u"over.gif", u"out.gif"}));
  // A name makes an anchor on a and map but not on div, while the id on p does.
  EXPECT_EQ(anchors, (Texts{u"n1", u"i1", u"m1"}));
}

TEST(SiteMarkup, ResolvesAsABrowserDoes) {
  struct Case {
    const char16_t* link;
    const char16_t* base;
    Resolved::Kind kind;
    const char16_t* path;
    const char16_t* fragment;
  };
  using K = Resolved::Kind;
  // The base is the page's folder from the site's root, and so is the resulting path. From "sub",
  // "../../x.gif" uses one ".." to reach the root and has one left over, hence Outside with
  // "../x.gif".
  const Case cases[] = {
      {u"a.gif", u"", K::Local, u"a.gif", u""},
      {u"../img/a.gif", u"sub", K::Local, u"img/a.gif", u""},
      {u"./x/../b.gif", u"sub", K::Local, u"sub/b.gif", u""},
      {u"/img/c.gif", u"sub/deeper", K::Local, u"img/c.gif", u""},
      {u"img\\d.gif", u"sub", K::Local, u"sub/img/d.gif", u""},
      {u"my%20pic.gif", u"", K::Local, u"my pic.gif", u""},
      {u"%E7%94%BB.gif", u"", K::Local, u"\u753B.gif", u""},
      {u"p.htm?q=1#sec", u"", K::Local, u"p.htm", u"sec"},
      {u"  \tp.htm\n ", u"", K::Local, u"p.htm", u""},
      {u"#top", u"sub", K::Empty, u"", u"top"},
      {u"?only=query", u"sub", K::Empty, u"", u""},
      {u"../../x.gif", u"sub", K::Outside, u"../x.gif", u""},
      {u"http://example.com/a.gif", u"", K::External, u"", u""},
      {u"MAILTO:me@example.com", u"", K::External, u"", u""},
      {u"javascript:void(0)", u"", K::External, u"", u""},
      {u"//cdn.example.com/x.js", u"", K::External, u"", u""},
      {u"HTTP://WWW.Example.com/~me/img/e.gif", u"sub", K::Local, u"img/e.gif", u""},
      {u"http://www.example.com/~me", u"sub", K::Local, u"", u""},
      {u"http://www.example.com/~mekk/x.gif", u"", K::External, u"", u""},
      // From the server's root into the site's own path: from the site's root.
      {u"/~me/img/f.gif", u"sub", K::Local, u"img/f.gif", u""},
      {u"/~ME/", u"sub", K::Local, u"", u""},
      {u"/~me#top", u"sub", K::Local, u"", u"top"},
      {u"/~me/../x.gif", u"", K::Outside, u"../x.gif", u""},
      {u"/~mekk/x.gif", u"", K::Local, u"~mekk/x.gif", u""},
  };
  // The address matches in any letter case, with or without its last slash, but only up to a whole
  // path segment: "~me" is the site and "~mekk" is not.
  const std::vector<std::u16string> siteUrls{u"http://www.example.com/~me/"};
  for (const Case& c : cases) {
    const Resolved r = resolveReference(c.link, c.base, siteUrls);
    // The kind matters where the path is empty: Local then means the site's root, Empty the page
    // itself, External no path in the site.
    EXPECT_EQ(r.kind, c.kind) << u8(c.link);
    EXPECT_EQ(r.path, c.path) << u8(c.link);
    EXPECT_EQ(r.fragment, c.fragment) << u8(c.link);
  }
  // Only the link's closing slash sets the folder flag; there are no files here to ask.
  EXPECT_TRUE(resolveReference(u"dir/", u"", {}).folder);
  EXPECT_FALSE(resolveReference(u"dir", u"", {}).folder);
}

TEST(SiteMarkup, PercentDecodingFallsBackToThePagesCharsetThenToRawBytes) {
  // Shift_JIS bytes of U+753B: not UTF-8.
  EXPECT_EQ(percentDecode(u"%89%E6.gif"), fromNativeName("\x89\xE6.gif"));
  // Knows just the two escaped bytes and answers "?" to anything else, so the next check passes
  // only if the decoder hands over that run without the ".gif" after it.
  const auto legacy = [](std::string_view bytes) {
    return bytes == "\x89\xE6" ? std::u16string(u"\u753B") : std::u16string(u"?");
  };
  EXPECT_EQ(percentDecode(u"%89%E6.gif", legacy), u"\u753B.gif");
  // A "%" before "." and a "%4" cut off by the end are no escapes and stay as written.
  EXPECT_EQ(percentDecode(u"100%.gif %4"), u"100%.gif %4");
}

// Only a "%" and two hex digits is an escape: a text without one decodes to
// itself, so its decoded form needs no second look.
TEST(SiteMarkup, PercentEscapeIsAPercentAndTwoHexDigits) {
  const struct {
    std::u16string_view text;
    bool escape;
  } cases[] = {
      {u"", false},           {u"width=\"100%\"", false},
      {u"%4", false},         {u"a%4g%", false},
      {u"%%4x", false},       {u"%41", true},
      {u"x%2f", true},        {u"%%41", true},
      {u"100% %E5%86", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hasPercentEscape(c.text), c.escape) << u8(c.text);
    // Ties both functions together. In "%%41" the first "%" is plain text and the second starts an
    // escape; "%E5%86" is an unfinished UTF-8 sequence, yet decoding must still change the text.
    EXPECT_EQ(percentDecode(c.text) != c.text, c.escape) << u8(c.text);
  }
}

}  // namespace
}  // namespace sweepkit::site
