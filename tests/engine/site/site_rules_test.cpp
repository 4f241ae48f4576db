// The whole-site survey's rules for what a site needs, each on a small site
// in memory: server pages and settings, entry points, editor files, whole
// names, near misses, javascript: URLs and the site's own address.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "sweepkit/memory_file_system.h"
#include "sweepkit/site_survey.h"
#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

using Texts = std::vector<std::u16string>;
using namespace std::string_literals;

// Narrow text is needed in two places: gtest's failure messages, and the joined strings that
// brokenOf compares with plain literals.
std::string u8(std::u16string_view text) { return utf16ToUtf8(text); }

// Builds a new in-memory tree for each call, so no test sees another's files. Keys are non-empty
// paths relative to /site, with "/" between folders. Contents that hold a NUL are written as ""s
// literals, because a conversion from a plain literal would stop at the first NUL.
SiteResult survey(const std::map<std::u16string, std::string>& files, SiteOptions options = {}) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  // The root is added on its own, so that it exists even when the map is empty.
  fs.addFolder(u"/site");
  for (const auto& [path, content] : files) {
    // The flag is true when any part of the path starts with a dot: "sub/.hidden.gif" matches by
    // its "/.", ".htaccess" by its first character, which has no slash before it.
    fs.addFile(u"/site/" + path, content,
               path.find(u"/.") != std::u16string::npos || path.front() == u'.');
  }
  return surveySite(fs, u"/site", options, nullptr);
}

bool has(const Texts& list, std::u16string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Keyed by path, so a test can compare the whole kept list at once without depending on its order.
// An unexpected kept file then fails the comparison just as a missing one does.
std::map<std::u16string, KeptReason> keptOf(const SiteResult& r) {
  std::map<std::u16string, KeptReason> out;
  for (const KeptFile& k : r.kept) out[k.path] = k.reason;
  return out;
}

// One line per broken link, "page|link|reason", with "|suggestion|kind" added when a file is
// suggested: "index.html|Logo.GIF|case|logo.gif|case" against
// "index.html|really-gone.gif|missing". The order of r.broken is kept, so the tests that compare
// the whole list also pin its sorting.
std::vector<std::string> brokenOf(const SiteResult& r) {
  std::vector<std::string> out;
  for (const BrokenLink& b : r.broken) {
    out.push_back(
        u8(b.page) + "|" + u8(b.link) + "|" + u8(reasonName(b.reason)) +
        (b.suggest.empty() ? "" : "|" + u8(b.suggest) + "|" + u8(nearMissCode(b.suggestKind))));
  }
  return out;
}

// Follows a chain through server-side files: index.shtml includes inc/menu.inc, whose "about.php"
// means the root's about.php and not inc/about.php, and that page in turn links guest.asp. The
// link to "./articles/" has to open articles/index.shtml for part.ssi and pic.gif to be found.
TEST(SiteRules, ServerParsedPagesAndTheirIncludes) {
  const SiteResult r = survey({
      {u"index.shtml",
       "<!--#include virtual=\"/inc/menu.inc\" --><!--#exec cgi=\"/cgi-bin/count.cgi\" -->"
       "<a href=\"./articles/\">articles</a>"},
      {u"inc/menu.inc", "<a href=\"about.php\">about</a><img src=\"img/logo.gif\">"},
      {u"articles/index.shtml", "<!--#include file=\"part.ssi\" --><a href=\"a1.html\">"},
      {u"articles/part.ssi", "<img src=\"pic.gif\">"},
      {u"articles/a1.html", ""},
      {u"articles/pic.gif", "GIF89a\0"s},
      {u"about.php", "<?php echo 1; ?><a href=\"guest.asp\">"},
      {u"guest.asp", ""},
      {u"img/logo.gif", "GIF89a\0"s},
      {u"cgi-bin/count.cgi", "#!/usr/bin/perl\0"s},
      {u"docs/timetable.pl", "#!/usr/bin/perl\0"s},
      {u"docs/index.html", ""},
      {u"tools/convert.py", "print(1)\0"s},
  });
  // The streamed message is evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(r.broken.empty()) << brokenOf(r).front();
  // Pages are counted whether linked or not, as docs/index.html shows. The .inc and .ssi fragments
  // are read for links but are not pages themselves.
  EXPECT_EQ(r.pages, (Texts{u"about.php", u"articles/a1.html", u"articles/index.shtml",
                            u"docs/index.html", u"guest.asp", u"index.shtml"}));
  // The included fragment's links resolve against the including page's folder.
  for (const char16_t* file : {u"inc/menu.inc", u"img/logo.gif", u"articles/part.ssi",
                               u"articles/pic.gif", u"cgi-bin/count.cgi", u"guest.asp"}) {
    EXPECT_TRUE(has(r.reached, file)) << u8(file);
  }
  // A program in a page folder is the server's, reached or not; one in a
  // folder without pages is just a file.
  ASSERT_EQ(r.serverPrograms.size(), 2u);
  EXPECT_EQ(r.serverPrograms[0].path, u"cgi-bin/count.cgi");
  // Reached through the exec directive in index.shtml, not through a link.
  EXPECT_TRUE(r.serverPrograms[0].reached);
  EXPECT_EQ(r.serverPrograms[1].path, u"docs/timetable.pl");
  EXPECT_FALSE(r.serverPrograms[1].reached);
  EXPECT_EQ(r.garbage, (Texts{u"tools/convert.py"}));
  // Nothing links docs/index.html, yet it is absent here because of its index name.
  EXPECT_TRUE(r.unreached.empty());
}

// A directive is found wherever it stands, as the page's first or last
// characters, in UTF-8, in a legacy charset and in UTF-16.
TEST(SiteRules, DirectivesAtEitherEndOfPagesInEachEncoding) {
  std::string utf16 = "\xFF\xFE";
  for (const char16_t c : std::u16string_view(u"x<!--#include virtual=\"/inc/d.inc\" -->")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  const SiteResult r = survey({
      {u"a.shtml", "<!--#include virtual=\"/inc/a.inc\" -->"},
      {u"b.shtml", "<p>b</p><!--#include file=\"inc/b.inc\" -->"},
      {u"c.shtml",
       "<meta charset=\"Shift_JIS\">\x93\xfa\x96\x7b<!--#include file=\"inc/c.inc\" -->"},
      {u"d.shtml", utf16},
      {u"inc/a.inc", ""},
      {u"inc/b.inc", ""},
      {u"inc/c.inc", ""},
      {u"inc/d.inc", ""},
  });
  for (const char16_t* file : {u"inc/a.inc", u"inc/b.inc", u"inc/c.inc", u"inc/d.inc"}) {
    EXPECT_TRUE(has(r.reached, file)) << u8(file);
  }
}

// The fragment is read once from the root and once from deep/sub. "top.html" works from the root,
// while "../../top.html" climbs out of the site there but finds the same file from deep/sub.
// "about.html#team" finds its anchor in deep/sub/about.html alone, which is enough. "gone.html"
// and "faq.html#x" fail from both places.
TEST(SiteRules, AFragmentIsReadFromEveryPageThatIncludesIt) {
  const SiteResult r = survey({
      {u"index.shtml", "<!--#include virtual=\"/inc/nav.inc\" --><a href=\"deep/sub/page.shtml\">"},
      {u"deep/sub/page.shtml", "<!--#include virtual=\"/inc/nav.inc\" -->"},
      // Written for pages at two depths: each link works from one of them.
      {u"inc/nav.inc",
       "<a href=\"top.html\"><a href=\"../../top.html\"><img src=\"logo.gif\">"
       "<img src=\"../../deep/only-deep.gif\"><a href=\"about.html#team\">"
       "<a href=\"gone.html\"><a href=\"faq.html#x\">"},
      {u"top.html", ""},
      {u"about.html", ""},
      {u"deep/sub/about.html", "<h2 id=\"team\">"},
      {u"faq.html", ""},
      {u"deep/sub/faq.html", ""},
      {u"logo.gif", "GIF89a\0"s},
      {u"deep/sub/logo.gif", "GIF89a\0"s},
      {u"deep/only-deep.gif", "GIF89a\0"s},
      // Included by nothing: a file like any other.
      {u"inc/unused.inc", "<img src=\"logo.gif\"><a href=\"nowhere.html\">"},
  });
  // Broken only from every includer, and named on the fragment, the file to
  // mend, with the target as the first includer reads it.
  EXPECT_EQ(brokenOf(r), (std::vector<std::string>{"inc/nav.inc|faq.html#x|anchor",
                                                   "inc/nav.inc|gone.html|missing"}));
  // Stops the test here if the count is off, since the next lines index the list.
  ASSERT_EQ(r.broken.size(), 2u);
  // Resolved from index.shtml in the root; read from deep/sub the target would have been
  // deep/sub/faq.html#x.
  EXPECT_EQ(r.broken[0].target, u"faq.html#x");
  EXPECT_EQ(r.broken[1].target, u"gone.html");
  for (const char16_t* file : {u"inc/nav.inc", u"top.html", u"logo.gif", u"deep/sub/logo.gif",
                               u"deep/only-deep.gif", u"about.html", u"deep/sub/about.html"}) {
    // Every file that some includer's reading finds is in use, so both copies of logo.gif count,
    // and so does the root's about.html although it lacks the anchor.
    EXPECT_TRUE(has(r.reached, file)) << u8(file);
  }
  // Its link to nowhere.html is missing from the broken list above, so a fragment that no page
  // includes is not checked for links.
  EXPECT_EQ(r.garbage, (Texts{u"inc/unused.inc"}));
}

// Each directive plays a different part: the targets of Redirect, ErrorDocument and RewriteRule
// are checked like links, while DirectoryIndex changes which file a folder link opens.
TEST(SiteRules, ServerSettingsAreReferencesAndNameTheIndexPages) {
  const SiteResult r = survey({
      {u".htaccess",
       "Redirect 301 /old.html /docs/timetable.cgi\n"
       "ErrorDocument 404 /errors/nf.html\n"
       "DirectoryIndex top.html\n"
       "AddHandler server-parsed .htm\n"
       "RewriteRule ^gone$ /missing.html [L]\n"},
      {u"top.html", "<a href=\"sub/\">sub</a>"},
      {u"index.html", "an index the server never opens"},
      {u"sub/top.html", ""},
      {u"docs/timetable.cgi", ""},
      {u"docs/page.html", ""},
      {u"errors/nf.html", ""},
      {u"sub/.hidden.gif", ""},
  });
  // The link is reported as the settings file spells it, leading slash included. /old.html does
  // not exist either, but it is the address being redirected and not a reference, so it is not
  // reported.
  EXPECT_EQ(brokenOf(r), (std::vector<std::string>{".htaccess|/missing.html|missing"}));
  EXPECT_TRUE(has(r.reached, u"docs/timetable.cgi"));
  EXPECT_TRUE(has(r.reached, u"errors/nf.html"));
  // The link to "sub/" opens sub/top.html because DirectoryIndex names top.html as the index page.
  EXPECT_TRUE(has(r.reached, u"sub/top.html"));
  EXPECT_EQ(keptOf(r),
            (std::map<std::u16string, KeptReason>{{u".htaccess", KeptReason::ServerSettings}}));
  // Other hidden files stay out of every list.
  EXPECT_FALSE(has(r.garbage, u"sub/.hidden.gif"));
  // A page by an index name is never listed as unreached.
  EXPECT_EQ(r.unreached, (Texts{u"docs/page.html"}));
}

// Nothing links any of these files, so each one has to be recognised by its name. unused.png is
// the counterexample that must still come out as garbage.
TEST(SiteRules, EntryPointsAreKeptWithTheirReason) {
  const SiteResult r = survey({
      {u"index.html", ""},
      {u"index.xml", "<rss/>"},
      {u"blog/atom.xml", "<feed/>"},
      {u"apple-touch-icon-precomposed.png", "\x89PNG\0"s},
      {u"manifest.json", "{}"},
      {u"humans.txt", "me"},
      {u".well-known/security.txt", "Contact: me"},
      {u"unused.png", "\x89PNG\0"s},
  });
  // Compared as a whole map, so .well-known/security.txt must not appear among the kept files; the
  // check below keeps it out of the garbage as well.
  EXPECT_EQ(keptOf(r), (std::map<std::u16string, KeptReason>{
                           {u"apple-touch-icon-precomposed.png", KeptReason::TouchIcon},
                           {u"blog/atom.xml", KeptReason::Feed},
                           {u"humans.txt", KeptReason::HumansTxt},
                           {u"index.xml", KeptReason::Feed},
                           {u"manifest.json", KeptReason::Manifest}}));
  EXPECT_EQ(r.garbage, (Texts{u"unused.png"}));
}

// old.gif is named in both the _vti_cnf record and WS_FTP.LOG. If either were read as text, it
// would move from garbage to mentioned.
TEST(SiteRules, EditorFilesAreNeverReadAndNameNothing) {
  const SiteResult r = survey({
      {u"index.html", "<a href=\"a.html\">see a.html"},
      {u"a.html", ""},
      {u"_vti_cnf/index.html", "vti_encoding:SR|utf8-nl\n<a href=\"nowhere.html\"> old.gif"},
      // The editor's record of a.html: the page's name in a text is no use of it.
      {u"_vti_cnf/a.html", "vti_encoding:SR|utf8-nl\n"},
      {u"WS_FTP.LOG", "2003.01.01 12:00 B C:\\site\\old.gif --> ftp /old.gif\n"},
      {u"old.gif", "GIF89a\0"s},
      {u"a.html.LCK", ""},
      {u"img/Thumbs.db", "\0"s},
  });
  // The metadata is no page: no broken link, no unreached page.
  EXPECT_TRUE(r.broken.empty());
  EXPECT_EQ(r.pages, (Texts{u"a.html", u"index.html"}));
  EXPECT_TRUE(r.unreached.empty());
  // The expected order ignores letter case and puts "_" after the letters: old.gif, WS_FTP.LOG,
  // _vti_cnf. A plain comparison of character codes would put WS_FTP.LOG first.
  EXPECT_EQ(r.garbage, (Texts{u"a.html.LCK", u"img/Thumbs.db", u"old.gif", u"WS_FTP.LOG",
                              u"_vti_cnf/a.html", u"_vti_cnf/index.html"}));
  // Editor files are a subset of the garbage, listed again so they can be grouped; old.gif is
  // ordinary garbage and stays out.
  EXPECT_EQ(r.editorFiles, (Texts{u"a.html.LCK", u"img/Thumbs.db", u"WS_FTP.LOG",
                                  u"_vti_cnf/a.html", u"_vti_cnf/index.html"}));
  EXPECT_TRUE(r.mentioned.empty());
}

// readme.txt is linked, so it stays and the names in it count; the ";" and the brackets around
// them end a name. "12.jpg" stands just inside "2013-12.jpg", and "trans" inside "Transitional".
// orphan.txt is itself garbage, so lost.gif gains nothing from it, and the two ring files cannot
// keep each other.
TEST(SiteRules, MentionsAreWholeNamesFromFilesThatStay) {
  const SiteResult r = survey({
      {u"index.html",
       "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
       "<img src=\"2013-12.jpg\"><a href=\"readme.txt\">"},
      {u"2013-12.jpg", "\xFF\xD8\0"s},
      {u"12.jpg", "\xFF\xD8\0"s},
      {u"trans", "x"},
      {u"readme.txt", "old pictures: 1999.jpg; (draft.png)"},
      {u"1999.jpg", "\xFF\xD8\0"s},
      {u"draft.png", "\x89PNG\0"s},
      {u"orphan.txt", "orphan names lost.gif"},
      {u"lost.gif", "GIF89a\0"s},
      {u"ring-a.txt", "ring-b.txt"},
      {u"ring-b.txt", "ring-a.txt"},
      // UTF-16 with a byte order mark is text too.
      {u"utf16.txt",
       "\xFF\xFE"
       "w\0i\0d\0e\0.\0g\0i\0f\0"s},
      {u"wide.gif", "GIF89a\0"s},
  });
  std::map<std::u16string, Texts> mentioned;
  for (const Mention& m : r.mentioned) mentioned[m.file] = m.in;
  EXPECT_EQ(mentioned, (std::map<std::u16string, Texts>{{u"1999.jpg", {u"readme.txt"}},
                                                        {u"draft.png", {u"readme.txt"}}}));
  // Named only inside longer names, by garbage, or by one another and nothing else.
  EXPECT_EQ(r.garbage, (Texts{u"12.jpg", u"lost.gif", u"orphan.txt", u"ring-a.txt", u"ring-b.txt",
                              u"trans", u"utf16.txt", u"wide.gif"}));
}

// Nearly every second byte of this text is a NUL, which would otherwise mark it as binary; the
// byte order mark makes it readable. Unlike in the test before, a page links the text, so the name
// in it counts.
TEST(SiteRules, AUtf16TextThatStaysNamesFiles) {
  const SiteResult r = survey({
      {u"index.html", "<a href=\"utf16.txt\">"},
      {u"utf16.txt",
       "\xFF\xFE"
       "w\0i\0d\0e\0.\0g\0i\0f\0"s},
      {u"wide.gif", "GIF89a\0"s},
  });
  ASSERT_EQ(r.mentioned.size(), 1u);
  EXPECT_EQ(r.mentioned[0].file, u"wide.gif");
}

// Each link misses its file in a different way. In "%83%88%81%5B%83_" the bytes are Shift_JIS for
// ヨーダ, and the plain "_" is the second byte of ダ, so the escapes and the literal character must be
// joined before decoding. "e%CC%81" is an e with a combining accent, where the file name holds a
// single é.
TEST(SiteRules, NearMissesKeepTheirFileAndSuggestIt) {
  const SiteResult r = survey({
      {u"index.html",
       "<img src=\"sanda-v%E4g.jpg\"><img src=\"e%CC%81te%CC%81.gif\">"
       "<img src=\"scan.jpeg\"><img src=\"pics/banner.gif\"><img src=\"Logo.GIF\">"
       "<img src=\"%83%88%81%5B%83_.jpg\"><img src=\"really-gone.gif\">"
       "<img src=\"star/Yoda.jpg\"><img src=\"city/tokyo.gif\">"},
      {u"sanda-v\uFFFDg.jpg", "\xFF\xD8\0"s},
      {u"\u00E9t\u00E9.gif", "GIF89a\0"s},
      {u"scan.jpg", "\xFF\xD8\0"s},
      {u"old/banner.gif", "GIF89a\0"s},
      {u"logo.gif", "GIF89a\0"s},
      {u"ヨーダ.jpg", "\xFF\xD8\0"s},
      {u"junk.gif", "GIF89a\0"s},
      {u"star/ヨーダ.jpeg", "\xFF\xD8\0"s},
      // Two names that spell the link: neither is its target.
      {u"city/とうきょう.gif", "GIF89a\0"s},
      {u"city/トーキョー.gif", "GIF89a\0"s},
  });
  // The reason says how the link fails and the last field how the suggestion was found, so the two
  // can differ: Logo.GIF is "case" in both, the other suggestions go with "missing". star/Yoda.jpg
  // differs from its file in script and in extension, and is reported as romanisation.
  EXPECT_EQ(brokenOf(r), (std::vector<std::string>{
                             "index.html|%83%88%81%5B%83_.jpg|missing|ヨーダ.jpg|charset",
                             "index.html|city/tokyo.gif|missing",
                             "index.html|e%CC%81te%CC%81.gif|missing|été.gif|normalisation",
                             "index.html|Logo.GIF|case|logo.gif|case",
                             "index.html|pics/banner.gif|missing|old/banner.gif|folder",
                             "index.html|really-gone.gif|missing",
                             "index.html|sanda-v%E4g.jpg|missing|sanda-v\uFFFDg.jpg|damaged",
                             "index.html|scan.jpeg|missing|scan.jpg|extension",
                             "index.html|star/Yoda.jpg|missing|star/ヨーダ.jpeg|romanisation",
                         }));
  // With two equally good candidates for tokyo.gif neither is suggested, and so neither is kept.
  // logo.gif is not here although its link has the wrong letter case.
  EXPECT_EQ(r.garbage, (Texts{u"city/とうきょう.gif", u"city/トーキョー.gif", u"junk.gif"}));
  const auto kept = keptOf(r);
  for (const char16_t* file : {u"sanda-v\uFFFDg.jpg", u"\u00E9t\u00E9.gif", u"scan.jpg",
                               u"old/banner.gif", u"ヨーダ.jpg", u"star/ヨーダ.jpeg"}) {
    // Must stop the test when the file is absent, since at() below would throw.
    ASSERT_TRUE(kept.count(file)) << u8(file);
    EXPECT_EQ(kept.at(file), KeptReason::LikelyTarget) << u8(file);
  }
}

// A broken link's near miss is suggested whether the file is reached or not
// (one page linked to the file already, another still misspells it); a file
// nothing reaches is still the first choice, and kept.
TEST(SiteRules, NearMissesAreSuggestedWhenTheFileIsReachedToo) {
  const SiteResult r = survey({
      {u"index.html",
       "<img src=\"ヨーダ.jpg\"><img src=\"img/banner.gif\"><img src=\"scan.jpg\">"
       "<img src=\"img/star.gif\">"},
      {u"sub.html",
       "<img src=\"yoda.jpg\"><img src=\"scan.jpeg\"><img src=\"pics/banner.gif\">"
       "<img src=\"gfx/star.gif\">"},
      {u"img/star.gif", "GIF89a\0"s},
      {u"ヨーダ.jpg", "\xFF\xD8\0"s},
      {u"scan.jpg", "\xFF\xD8\0"s},
      {u"img/banner.gif", "GIF89a\0"s},
      {u"old/banner.gif", "GIF89a\0"s},
  });
  EXPECT_EQ(brokenOf(r), (std::vector<std::string>{
                             "sub.html|gfx/star.gif|missing|img/star.gif|folder",
                             "sub.html|pics/banner.gif|missing|old/banner.gif|folder",
                             "sub.html|scan.jpeg|missing|scan.jpg|extension",
                             "sub.html|yoda.jpg|missing|ヨーダ.jpg|romanisation",
                         }));
  EXPECT_TRUE(r.garbage.empty());
  EXPECT_EQ(keptOf(r),
            (std::map<std::u16string, KeptReason>{{u"old/banner.gif", KeptReason::LikelyTarget}}));
}

// The scheme is recognised in mixed case and after a leading space. The quoted 'm-37.html' is then
// picked out of the script as a reference, and neither void(0) nor the empty string gives a link.
TEST(SiteRules, JavascriptUrlsAreReadAsScript) {
  const SiteResult r = survey({
      {u"index.html",
       "<a href=\"javascript:openWin('m-37.html')\">x</a>"
       "<a href=\" JavaScript:void(0)\">y</a><img src=\"javascript:''\">"},
      {u"m-37.html", ""},
  });
  EXPECT_TRUE(r.external.empty());
  EXPECT_TRUE(r.broken.empty());
  EXPECT_TRUE(r.unreached.empty());
  EXPECT_TRUE(has(r.reached, u"m-37.html"));
}

// The same tree is surveyed with guessing on and then off, followed by a tree without a CNAME
// where the links themselves are the evidence.
TEST(SiteRules, TheSiteAddressIsGuessedWhenTheEvidenceIsClear) {
  const std::map<std::u16string, std::string> byCname{
      {u"CNAME", "www.example.org\n"},
      {u"index.html",
       "<a href=\"http://www.example.org/blog/a.html\">a</a>"
       "<a href=\"https://WWW.example.org/blog/gone.html\">b</a>"},
      {u"blog/a.html", ""},
  };
  SiteResult r = survey(byCname);
  ASSERT_EQ(r.siteUrls.size(), 2u);
  EXPECT_EQ(r.siteUrls[0].url, u"http://www.example.org");
  EXPECT_EQ(r.siteUrls[0].source, AddressSource::Cname);
  // Both links count as the site's own, although one uses https and writes the host as WWW, so
  // blog/a.html is reached and blog/gone.html can be checked on disk.
  EXPECT_TRUE(r.external.empty());
  EXPECT_TRUE(r.unreached.empty());
  EXPECT_EQ(
      brokenOf(r),
      (std::vector<std::string>{"index.html|https://WWW.example.org/blog/gone.html|missing"}));

  // With guessing off the CNAME has no effect: both absolute links become external, and
  // blog/a.html loses the one link that reached it.
  SiteOptions off;
  off.guessSiteUrl = false;
  r = survey(byCname, off);
  EXPECT_TRUE(r.siteUrls.empty());
  EXPECT_EQ(r.external.size(), 2u);
  EXPECT_EQ(r.unreached, (Texts{u"blog/a.html"}));

  // Without a CNAME: most links under one prefix name files that exist.
  r = survey({
      {u"index.html",
       "<a href=\"http://ex.org/~me/a.html\"><a href=\"http://ex.org/~me/b.html\">"
       "<a href=\"http://ex.org/~me/img/c.gif\"><a href=\"http://other.org/a.html\">"},
      {u"a.html", ""},
      {u"b.html", ""},
      {u"img/c.gif", ""},
  });
  ASSERT_EQ(r.siteUrls.size(), 2u);
  EXPECT_EQ(r.siteUrls[0].url, u"http://ex.org/~me");
  EXPECT_EQ(r.siteUrls[0].source, AddressSource::Links);
  ASSERT_EQ(r.external.size(), 1u);
  EXPECT_TRUE(r.unreached.empty());
  // img/c.gif is named by its absolute address alone, so it would be garbage if the guess were not
  // applied to links.
  EXPECT_TRUE(r.garbage.empty());
}

// On a site whose address has a path, a link from the server's root into that
// path starts at the site's root, whether the address is given or guessed
// (here from the page's og:url alone, which no link repeats: found only after
// the first reading, which then reads again).
TEST(SiteRules, LinksFromTheServersRootIntoTheSitesPathAreLocal) {
  const std::map<std::u16string, std::string> site{
      {u"index.html",
       "<meta property=\"og:url\" content=\"http://ex.org/~me/index.html\">"
       "<img src=\"/~me/img/c.gif\"><a href=\"/~me/\">home</a><a href=\"/other/\">x</a>"},
      {u"img/c.gif", "GIF89a\0"s},
  };
  SiteOptions given;
  given.siteUrls = {u"http://ex.org/~me/"};
  for (const SiteOptions& options : {SiteOptions{}, given}) {
    const SiteResult r = survey(site, options);
    ASSERT_FALSE(r.siteUrls.empty());
    EXPECT_EQ(brokenOf(r), (std::vector<std::string>{"index.html|/other/|missing"}));
    EXPECT_TRUE(r.garbage.empty());
    EXPECT_TRUE(has(r.reached, u"img/c.gif"));
  }
}

}  // namespace
}  // namespace sweepkit::site
