#include "sweepkit/site_survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "sweepkit/error.h"
#include "sweepkit/file_list.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/page_text.h"
#include "sweepkit/site_markup.h"
#include "sweepkit/text.h"
#include "tree_generator.h"

namespace sweepkit::site {
namespace {

using Texts = std::vector<std::u16string>;
using namespace std::string_literals;

std::string u8(std::u16string_view text) { return utf16ToUtf8(text); }

// A site in memory under /site: path (relative) -> content.
struct Tree {
  MemoryFileSystem fs{PathStyle::Posix, u"/"};
  explicit Tree(const std::map<std::u16string, std::string>& files) {
    fs.addFolder(u"/site");
    for (const auto& [path, content] : files) fs.addFile(u"/site/" + path, content);
  }
  SiteResult survey(SiteOptions options = {}) { return surveySite(fs, u"/site", options, nullptr); }
};

// "page|link|target|reason" for each broken link.
std::vector<std::string> brokenOf(const SiteResult& r) {
  std::vector<std::string> out;
  for (const BrokenLink& b : r.broken) {
    out.push_back(u8(b.page) + "|" + u8(b.link) + "|" + u8(b.target) + "|" +
                  u8(reasonName(b.reason)));
  }
  return out;
}

Texts keptPaths(const SiteResult& r) {
  Texts out;
  for (const KeptFile& k : r.kept) out.push_back(k.path);
  return out;
}

TEST(SiteSurvey, ReferencesAcrossFoldersReachTheirFiles) {
  Tree site({
      {u"index.htm",
       "<a href=\"sub/page.htm\">x</a><img src=\"my%20pic.gif\"><img src=\"img\\back.gif\">"
       "<a href=\"sub/\">folder</a><a href=\"noindex/\">no index</a>"},
      {u"my pic.gif", ""},
      {u"img/back.gif", ""},
      {u"img/root.gif", ""},
      {u"img/up.gif", ""},
      {u"sub/page.htm",
       "<img src=\"../img/up.gif\"><img src=\"/img/root.gif\">"
       "<img src=\"../../out.gif\"><a href=\"../index.htm\">"},
      {u"sub/index.html", "<a href=\"page.htm\">"},
      {u"noindex/a.txt", "x"},
      {u"junk.gif", "GIF89a\0"s},
  });
  const SiteResult r = site.survey();
  EXPECT_EQ(brokenOf(r),
            (std::vector<std::string>{"index.htm|noindex/|noindex|missing",
                                      "sub/page.htm|../../out.gif|../out.gif|outside"}));
  EXPECT_EQ(r.garbage, (Texts{u"junk.gif", u"noindex/a.txt"}));
  EXPECT_TRUE(r.mentioned.empty());
  EXPECT_TRUE(r.unreached.empty());
  EXPECT_EQ(r.pages, (Texts{u"index.htm", u"sub/index.html", u"sub/page.htm"}));
  EXPECT_EQ(r.reached, (Texts{u"img/back.gif", u"img/root.gif", u"img/up.gif", u"index.htm",
                              u"my pic.gif", u"sub/index.html", u"sub/page.htm"}));
  EXPECT_EQ(r.files, 9u);
}

TEST(SiteSurvey, LetterCaseAndFragments) {
  Tree site({
      {u"index.htm",
       "<img src=\"IMG/Photo.GIF\"><a href=\"t.htm#sec\">1</a><a href=\"t.htm#nm\">2</a>"
       "<a href=\"t.htm#nope\">3</a><a href=\"#top\">4</a><a href=\"#\">5</a><a "
       "href=\"#here\">6</a>"
       "<a href=\"#gone\">7</a><p id=\"here\">"},
      {u"img/photo.gif", ""},
      {u"t.htm", "<h2 id=\"sec\">x</h2><a name=\"nm\"></a>"},
  });
  const SiteResult r = site.survey();
  EXPECT_EQ(brokenOf(r), (std::vector<std::string>{
                             "index.htm|#gone|index.htm#gone|anchor",
                             "index.htm|IMG/Photo.GIF|IMG/Photo.GIF|case",
                             "index.htm|t.htm#nope|t.htm#nope|anchor",
                         }));
  // A file reached only by another letter case still serves on some disks: never garbage.
  EXPECT_TRUE(r.garbage.empty());
}

TEST(SiteSurvey, StyleSheetsSrcsetAppletsAndScriptsReachFiles) {
  Tree site({
      {u"index.htm",
       "<link rel=stylesheet href=\"css/site.css\"><div style=\"background:url(img/a.gif)\">"
       "<style>p { background: url('img/b.gif') }</style>"
       "<img srcset=\"img/s1.png 1x, img/s2.png 2x\">"
       "<applet code=\"Game.class\" codebase=\"classes/\"></applet>"
       "<script>var pics = [\"img/swap.gif\", 'img/no-such.gif', 'hello'];</script>"
       "<img src=\"img/a.gif\" onmouseover=\"this.src='img/over.gif'\">"
       "<script src=\"js/menu.js\"></script>"},
      {u"css/site.css", "body { background: url(\"../img/bg.gif\") } @import 'more.css';"},
      {u"css/more.css", "/* url(../img/commented.gif) */ h1 { background: url(../img/h1.gif) }"},
      {u"js/menu.js", "var x = 'img/fromjs.gif'; var y = \"menu2.js\";"},
      {u"js/menu2.js", ""},
      {u"classes/Game.class", "\xCA\xFE\xBA\xBE\0\0"s},
      {u"classes/Helper.class", "\xCA\xFE\xBA\xBE\0\0"s},
      {u"img/a.gif", ""},
      {u"img/b.gif", ""},
      {u"img/s1.png", ""},
      {u"img/s2.png", ""},
      {u"img/swap.gif", ""},
      {u"img/over.gif", ""},
      {u"img/bg.gif", ""},
      {u"img/h1.gif", ""},
      {u"img/fromjs.gif", ""},
      {u"img/commented.gif", ""},
  });
  const SiteResult r = site.survey();
  EXPECT_TRUE(r.broken.empty()) << brokenOf(r).front();
  EXPECT_TRUE(r.garbage.empty()) << u8(r.garbage.front());
  // Named only inside a comment of a style sheet: kept, with where it stands.
  ASSERT_EQ(r.mentioned.size(), 1u);
  EXPECT_EQ(r.mentioned[0].file, u"img/commented.gif");
  EXPECT_EQ(r.mentioned[0].in, (Texts{u"css/more.css"}));
}

// A reference keeps its target only from a file that stays: what only garbage
// uses (two style sheets that import each other, a script nothing loads) is
// garbage too, while a page nothing links to and a file kept by a mention
// still keep what they use.
TEST(SiteSurvey, WhatOnlyGarbageUsesIsGarbage) {
  Tree site({
      {u"index.htm", "<img src=\"logo.gif\"><!-- theme/mentioned.css -->"},
      {u"logo.gif", ""},
      {u"backup.htm", "<img src=\"photo.jpg\"><link rel=stylesheet href=\"theme/used.css\">"},
      {u"photo.jpg", ""},
      {u"theme/used.css", "body { background: url(used-bg.gif) }"},
      {u"theme/used-bg.gif", ""},
      {u"theme/mentioned.css", "body { background: url(m.gif) }"},
      {u"theme/m.gif", ""},
      {u"theme/old.css", "@import 'older.css'; body { background: url(bg.gif) }"},
      {u"theme/older.css", "@import 'old.css'; h1 { background: url(h1.gif) } /* notes.txt */"},
      {u"theme/bg.gif", ""},
      {u"theme/h1.gif", ""},
      {u"theme/notes.txt", "x"},
      {u"js/old.js", "var pic = 'x.gif';"},
      {u"js/x.gif", ""},
  });
  const SiteResult r = site.survey();
  EXPECT_TRUE(r.broken.empty()) << brokenOf(r).front();
  EXPECT_EQ(r.garbage, (Texts{u"js/old.js", u"js/x.gif", u"theme/bg.gif", u"theme/h1.gif",
                              u"theme/notes.txt", u"theme/old.css", u"theme/older.css"}));
  EXPECT_EQ(r.unreached, (Texts{u"backup.htm"}));
  ASSERT_EQ(r.mentioned.size(), 1u);
  EXPECT_EQ(r.mentioned[0].file, u"theme/mentioned.css");
  EXPECT_EQ(r.reached, (Texts{u"logo.gif", u"photo.jpg", u"theme/m.gif", u"theme/used-bg.gif",
                              u"theme/used.css"}));
}

TEST(SiteSurvey, CommentedOutLinksAndNamesInTextFilesAreMentionedNotGarbage) {
  Tree site({
      {u"index.html",
       "<!-- <img src=\"old/Photo1.JPG\"> -->\n<a href=\"a.htm\"><a href=\"notes.txt\">"},
      {u"a.htm", "<a href=\"index.html\">"},
      {u"old/photo1.jpg", "\xFF\xD8\xFF\xE0\0"s},
      {u"notes.txt", "my%20song.mid is for later; see also longer_clip.wav"},
      {u"my song.mid", "MThd\0"s},
      {u"clip.wav", "RIFF\0"s},
      {u"longer_clip.wav", "RIFF\0"s},
      {u"robots.txt", "User-agent: *"},
      {u"404.html", "not found"},
      {u"lonely.htm", "nobody links here"},
      {u"self.txt", "self.txt names only itself"},
  });
  const SiteResult r = site.survey();
  EXPECT_TRUE(r.broken.empty());
  std::map<std::u16string, Texts> mentioned;
  for (const Mention& m : r.mentioned) mentioned[m.file] = m.in;
  EXPECT_EQ(mentioned.size(), 3u);
  EXPECT_EQ(mentioned[u"old/photo1.jpg"], (Texts{u"index.html"}));
  EXPECT_EQ(mentioned[u"my song.mid"], (Texts{u"notes.txt"}));
  EXPECT_EQ(mentioned[u"longer_clip.wav"], (Texts{u"notes.txt"}));
  // "clip.wav" stands only inside "longer_clip.wav": not a whole name.
  EXPECT_EQ(r.garbage, (Texts{u"clip.wav", u"self.txt"}));
  EXPECT_EQ(keptPaths(r), (Texts{u"404.html", u"robots.txt"}));
  EXPECT_EQ(r.unreached, (Texts{u"lonely.htm"}));
}

TEST(SiteSurvey, SameNamedFilesEachListTheOthersThatNameThem) {
  // Four read-mes of one name: three name it, one does not; the home page
  // names it too. Each is mentioned by every other text naming it, never by itself.
  Tree site({
      {u"index.html", "<p>Every folder has a README.TXT.</p>"},
      {u"a/readme.txt", "see readme.txt"},
      {u"b/readme.txt", "see ReadMe.txt"},
      {u"c/readme.txt", "nothing here"},
      {u"z/readme.txt", "(readme.txt)"},
      {u"lone/notes.txt", "names readme.txt"},
  });
  const SiteResult r = site.survey();
  std::map<std::u16string, Texts> mentioned;
  for (const Mention& m : r.mentioned) {
    Texts byIndex;
    for (std::size_t i = 0; i < m.in.size(); ++i) byIndex.push_back(m.in[i]);
    EXPECT_EQ(byIndex, Texts(m.in)) << u8(m.file);
    EXPECT_EQ(m.in.empty(), byIndex.empty());
    mentioned[m.file] = m.in;
  }
  const std::map<std::u16string, Texts> expected{
      {u"a/readme.txt", {u"b/readme.txt", u"index.html", u"z/readme.txt"}},
      {u"b/readme.txt", {u"a/readme.txt", u"index.html", u"z/readme.txt"}},
      {u"c/readme.txt", {u"a/readme.txt", u"b/readme.txt", u"index.html", u"z/readme.txt"}},
      {u"z/readme.txt", {u"a/readme.txt", u"b/readme.txt", u"index.html"}},
  };
  EXPECT_EQ(mentioned, expected);
  // Nothing stays to name "notes.txt": garbage, and so no source either.
  EXPECT_EQ(r.garbage, Texts{u"lone/notes.txt"});

  // Read-mes that only name one another, with nothing else naming them, stay garbage.
  Tree alone({
      {u"index.html", "<p>home</p>"},
      {u"a/readme.txt", "see readme.txt"},
      {u"b/readme.txt", "see readme.txt"},
  });
  const SiteResult none = alone.survey();
  EXPECT_TRUE(none.mentioned.empty());
  EXPECT_EQ(none.garbage, (Texts{u"a/readme.txt", u"b/readme.txt"}));

  // A read-me that a link reaches names the others but is not mentioned itself.
  Tree linked({
      {u"index.html", "<a href=\"a/readme.txt\">read me</a>"},
      {u"a/readme.txt", "see readme.txt"},
      {u"b/readme.txt", "see readme.txt"},
      {u"c/readme.txt", "-"},
  });
  const SiteResult l = linked.survey();
  std::map<std::u16string, Texts> fromLink;
  for (const Mention& m : l.mentioned) fromLink[m.file] = m.in;
  EXPECT_EQ(fromLink, (std::map<std::u16string, Texts>{
                          {u"b/readme.txt", {u"a/readme.txt", u"index.html"}},
                          {u"c/readme.txt", {u"a/readme.txt", u"b/readme.txt", u"index.html"}},
                      }));
}

TEST(SiteSurvey, LongTextsSearchedInPartsNameWhatTheyNameWhole) {
  // Texts longer than a part (8192 bytes at the least), with names across the
  // cuts: each is searched in parts and whole, and both find the same names.
  auto spaced = [](std::size_t bytes) {
    std::string s;
    while (s.size() + 2 <= bytes) s += "a ";
    return s;
  };
  const std::string lines = [] {
    std::string s;
    for (int i = 0; i < 900; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
  }();
  std::string utf16 = "\xFF\xFE";
  for (const char c : spaced(8190) + "xx far.gif yy\n") utf16 += std::string{c, '\0'};
  const std::string sjis = "\x93\xFA\x96\x7B.gif";  // 日本.gif in Shift_JIS
  struct Case {
    const char* what;
    std::string text;
    Texts named;
  };
  const std::vector<Case> cases{
      // "my photo.jpg" holds a space: the cut falls inside it.
      {"name across a cut", spaced(8180) + "my photo.jpg rest\n" + lines, {u"my photo.jpg"}},
      {"escaped name across a cut", spaced(8186) + "my%20song.mid " + lines, {u"my song.mid"}},
      {"name at the very end", lines + lines + "end.png", {u"end.png"}},
      {"text ends at a NUL",
       lines + lines + "far.gif\n" + std::string(1, '\0') + "zzz.gif",
       {u"far.gif"}},
      {"Shift_JIS after a long UTF-8-looking start",
       lines + lines + sjis + " \x82\xA0\n",
       {u"日本.gif"}},
      {"UTF-16 with its mark", utf16, {u"far.gif"}},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.text.size(), 8192u) << c.what;
    std::map<std::u16string, std::string> files{
        {u"index.html", "<a href=\"long.txt\">notes</a>"},
        {u"long.txt", c.text},
        {u"my photo.jpg", "\0"s},
        {u"my song.mid", "\0"s},
        {u"end.png", "\0"s},
        {u"far.gif", "\0"s},
        {u"zzz.gif", "\0"s},
        {u"日本.gif", "\0"s},
    };
    Tree site(files);
    SiteOptions parts;
    parts.textPartBytes = 1;  // the least: 8192 bytes
    SiteOptions whole;
    whole.textPartBytes = std::size_t{1} << 30;
    const SiteResult inParts = site.survey(parts);
    const SiteResult asWhole = site.survey(whole);
    auto mentionedOf = [](const SiteResult& r) {
      Texts out;
      for (const Mention& m : r.mentioned) out.push_back(m.file);
      return out;
    };
    EXPECT_EQ(mentionedOf(inParts), c.named) << c.what;
    EXPECT_EQ(mentionedOf(asWhole), c.named) << c.what;
    EXPECT_EQ(inParts.garbage, asWhole.garbage) << c.what;
  }
}

TEST(SiteSurvey, NamesThatShareAPrefixAreToldApart) {
  // 36 names branching after "x": the name search picks the one named.
  std::map<std::u16string, std::string> files{{u"index.htm", "see Xq.GIF and x7.gif"}};
  const std::u16string letters = u"0123456789abcdefghijklmnopqrstuvwxyz";
  for (char16_t c : letters) files[std::u16string(u"x") + c + u".gif"] = "\0"s;
  Tree site(files);
  const SiteResult r = site.survey();
  ASSERT_EQ(r.mentioned.size(), 2u);
  EXPECT_EQ(r.mentioned[0].file, u"x7.gif");
  EXPECT_EQ(r.mentioned[1].file, u"xq.gif");
  EXPECT_EQ(r.garbage.size(), 34u);
}

TEST(SiteSurvey, LegacyCharsetNamesSiteUrlsAndBase) {
  // "画像.gif" as Shift_JIS bytes on disk, linked from a Shift_JIS page as
  // written and percent-encoded in its bytes.
  const std::string sjisName = "\x89\xE6\x91\x9C.gif";
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/index.htm", "<meta charset=\"shift_jis\"><img src=\"" + sjisName +
                                     "\"><img src=\"%89%E6%91%9C.gif\">"
                                     "<a href=\"http://www.example.com/~me/sub/p.htm\">self</a>"
                                     "<a href=\"http://elsewhere.example.org/\">other</a>");
  fs.addFile(u"/site/" + fromNativeName(sjisName), "GIF89a\0"s);
  fs.addFile(u"/site/sub/p.htm",
             "<base href=\"../img/\"><img src=\"b.gif\"><a href=\"/index.htm\">");
  fs.addFile(u"/site/img/b.gif", "");
  SiteOptions options;
  options.siteUrls = {u"http://www.example.com/~me"};
  const SiteResult r = surveySite(fs, u"/site", options, nullptr);
  EXPECT_TRUE(r.broken.empty()) << brokenOf(r).front();
  EXPECT_TRUE(r.garbage.empty()) << u8(r.garbage.front());
  ASSERT_EQ(r.external.size(), 1u);
  EXPECT_EQ(r.external[0].link, u"http://elsewhere.example.org/");
  EXPECT_TRUE(r.unreached.empty());
}

TEST(SiteSurvey, StrayBytePageReadsItsEscapesAsTheFolderSurveyReadsItsText) {
  // A UTF-8 page with one stray byte and nothing declared is UTF-8 in both
  // surveys, so its escapes stand for bytes, not for Shift_JIS: "%82%A0.html"
  // is the file named by those two bytes, not "あ.html" (whose UTF-8 name is
  // other bytes).
  const std::string rawName = "\x82\xA0.html";
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/index.html",
             "<p>\xE5\x86\x99\xE7\x9C\x9F caf\xE9</p><a href=\"%82%A0.html\">x</a>");
  fs.addFile(u"/site/" + fromNativeName(rawName), "<p>raw</p>");
  fs.addFile(u"/site/あ.html", "<p>utf-8</p>");
  EXPECT_EQ(decodePageText(fs.readFile(u"/site/index.html")).substr(0, 14),
            u"<p>写真 caf\uFFFD</p>");
  const SiteResult r = surveySite(fs, u"/site", {}, nullptr);
  EXPECT_TRUE(r.broken.empty()) << brokenOf(r).front();
  EXPECT_EQ(r.reached, Texts{fromNativeName(rawName)});
  EXPECT_EQ(r.unreached, Texts{u"あ.html"});
}

TEST(SiteSurvey, WindowsStylePathsGiveTheSameRelativeResults) {
  MemoryFileSystem fs(PathStyle::Windows, u"C:\\");
  fs.addFile(u"C:\\site\\index.htm", "<img src=\"img\\A.gif\"><img src=\"/img/b.gif\">");
  fs.addFile(u"C:\\site\\img\\a.gif", "");
  fs.addFile(u"C:\\site\\img\\b.gif", "");
  fs.addFile(u"C:\\site\\img\\c.gif", "");
  const SiteResult r = surveySite(fs, u"C:\\site", {}, nullptr);
  EXPECT_EQ(r.base, u"C:\\site");
  EXPECT_EQ(brokenOf(r), (std::vector<std::string>{"index.htm|img\\A.gif|img/A.gif|case"}));
  EXPECT_EQ(r.garbage, (Texts{u"img/c.gif"}));
}

TEST(SiteSurvey, BadInputIsListedAndTheSurveyGoesOn) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/index.htm", "<img src=\"a.gif\"><a href=\"locked.htm\">");
  fs.addFile(u"/site/a.gif", "");
  fs.addFile(u"/site/locked.htm", "");
  fs.denyRead(u"/site/locked.htm");
  fs.addFile(u"/site/closed/x.gif", "");
  fs.denyEnter(u"/site/closed");
  fs.addFile(u"/site/loop/y.gif", "");
  fs.markLink(u"/site/loop");
  fs.addFile(u"/site/.hidden/z.gif", "");
  // A tree a thousand folders deep: walked without deep recursion.
  std::u16string deep = u"/site/d";
  for (int i = 0; i < 1000; ++i) deep += u"/d";
  fs.addFile(deep + u"/deep.gif", "");
  const SiteResult r = surveySite(fs, u"/site", {}, nullptr);
  ASSERT_EQ(r.unreadable.size(), 2u);
  EXPECT_EQ(r.unreadable[0].path, u"closed");
  EXPECT_EQ(r.unreadable[1].path, u"locked.htm");
  EXPECT_EQ(r.linkedFolders, (Texts{u"loop"}));
  // With parts unread nothing is garbage: what would be is kept, saying why.
  EXPECT_TRUE(r.garbage.empty());
  ASSERT_EQ(r.kept.size(), 1u);
  EXPECT_EQ(r.kept[0].path.substr(r.kept[0].path.size() - 8), u"deep.gif");
  EXPECT_EQ(r.kept[0].reason, KeptReason::IncompleteSurvey);
  EXPECT_THROW(surveySite(fs, u"/nowhere", {}, nullptr), EngineError);
}

// A folder swapped for a link to a folder outside the root right after the
// root was listed: nothing behind the link is listed, read or offered as
// garbage; the folder is reported as one that could not be read.
TEST(SiteSurvey, FolderSwappedForALinkDuringTheInventoryLeadsNowhere) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/index.htm", "<a href=\"sub/a.htm\">a</a>");
  fs.addFile(u"/site/sub/a.htm", "");
  fs.addFile(u"/outside/a.htm", "<a href=\"http://private.example/\">p</a>");
  fs.addFile(u"/outside/junk.bin", "");
  bool swapped = false;
  fs.setHook([&](MemoryFileSystem::Call call, std::u16string_view path) {
    if (swapped || call != MemoryFileSystem::Call::ListFolder || path != u"/site") return;
    swapped = true;
    fs.remove(u"/site/sub");
    fs.addLink(u"/site/sub", u"/outside");
  });
  const SiteResult r = surveySite(fs, u"/site", {}, nullptr);
  ASSERT_TRUE(swapped);
  EXPECT_EQ(fs.readCount(u"/outside/a.htm"), 0);
  EXPECT_TRUE(r.external.empty());
  EXPECT_TRUE(r.garbage.empty());
  ASSERT_EQ(r.unreadable.size(), 1u);
  EXPECT_EQ(r.unreadable[0].path, u"sub");
  EXPECT_NE(r.unreadable[0].message.find(kLinkOnTheWayReason), std::u16string::npos);
  // The path calls still follow the link, as the system does.
  EXPECT_EQ(fs.readFile(u"/site/sub/a.htm"), "<a href=\"http://private.example/\">p</a>");
}

// A link to a file outside the root is listed as not followed and never read;
// one to a file inside is a file of the site, read once under its target's path.
TEST(SiteSurvey, FileLinksAreNeverReadThroughTheLink) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(
      u"/site/index.htm",
      "<a href=\"recent.html\">r</a><a href=\"notes.txt\">n</a><a href=\"docs/a.txt\">a</a>");
  fs.addFile(u"/home/me/recent.xbel", "<a href=\"file:///home/me/secret.pdf\">s</a>");
  fs.addLink(u"/site/recent.html", u"/home/me/recent.xbel");
  fs.addFile(u"/home/me/list.txt", "old.gif");
  fs.addLink(u"/site/notes.txt", u"/home/me/list.txt");
  fs.addFile(u"/site/docs/a.txt", "old.gif");
  fs.addLink(u"/site/alias.txt", u"/site/docs/a.txt");
  fs.addFile(u"/site/old.gif", "");
  const SiteResult r = surveySite(fs, u"/site", {}, nullptr);
  EXPECT_EQ(r.linkedFiles, (Texts{u"notes.txt", u"recent.html"}));
  EXPECT_EQ(fs.readCount(u"/home/me/recent.xbel"), 0);
  EXPECT_EQ(fs.readCount(u"/home/me/list.txt"), 0);
  EXPECT_EQ(fs.readCount(u"/site/docs/a.txt"), 1);
  EXPECT_TRUE(r.external.empty());
  ASSERT_EQ(r.mentioned.size(), 1u);
  EXPECT_EQ(r.mentioned[0].file, u"old.gif");
  EXPECT_EQ(r.mentioned[0].in, (Texts{u"docs/a.txt"}));
  EXPECT_EQ(r.garbage, (Texts{u"alias.txt"}));
}

// The same swap on the real file system: a file system that passes every
// call on to the real one and swaps the folder once the root is listed.
TEST(SiteSurvey, ReadsBelowTheRootOnTheRealFileSystem) {
  namespace stdfs = std::filesystem;
  const stdfs::path top = stdfs::temp_directory_path() / "sweepkit-below-test";
  stdfs::remove_all(top);
  stdfs::create_directories(top / "site" / "sub");
  stdfs::create_directories(top / "outside");
  std::ofstream(top / "site" / "sub" / "a.txt", std::ios::binary) << "0123456789";
  std::ofstream(top / "outside" / "secret.txt", std::ios::binary) << "secret";
  const auto fs = newNativeFileSystem();
  const std::u16string root = fromNativeName(stdfs::absolute(top / "site").string());
  const std::vector<DirEntry> entries = fs->listFolderBelow(root, u"sub");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, u"a.txt");
  // Whole, a range, a range past the end.
  EXPECT_EQ(fs->readFileBelow(root, u"sub/a.txt"), "0123456789");
  EXPECT_EQ(fs->readFileBelow(root, u"sub/a.txt", 3, 4), "3456");
  EXPECT_EQ(fs->readFileBelow(root, u"sub/a.txt", 8, 100), "89");
  EXPECT_EQ(fs->readFileBelow(root, u"sub/a.txt", 20, 4), "");
  // Nothing climbs out, a folder is no file, a missing name is an error.
  for (const std::u16string_view relative : {u"../outside/secret.txt", u"sub", u"sub/b.txt"}) {
    EXPECT_THROW(fs->readFileBelow(root, relative), EngineError) << u8(relative);
  }
  EXPECT_THROW(fs->listFolderBelow(root, u"sub/a.txt"), EngineError);
  // A folder swapped for a link to the outside is refused, where links can be made.
  std::error_code made;
  stdfs::create_directory_symlink(top / "outside", top / "site" / "swapped", made);
  if (!made) {
    EXPECT_THROW(fs->listFolderBelow(root, u"swapped"), EngineError);
    EXPECT_THROW(fs->readFileBelow(root, u"swapped/secret.txt"), EngineError);
  }
  stdfs::remove_all(top);
  if (made) GTEST_SKIP() << "no folder link could be made here: " << made.message();
}

// File links on the real file system: one to a file inside the root is read
// once under its target's path, one to a file outside is listed and never read.
TEST(SiteSurvey, FileLinksOnTheRealFileSystem) {
  namespace stdfs = std::filesystem;
  const stdfs::path top = stdfs::temp_directory_path() / "sweepkit-file-links-test";
  stdfs::remove_all(top);
  stdfs::create_directories(top / "site" / "docs");
  stdfs::create_directories(top / "outside");
  std::ofstream(top / "site" / "index.htm", std::ios::binary)
      << "<a href=\"alias.txt\">a</a><a href=\"out.html\">o</a>";
  std::ofstream(top / "site" / "docs" / "a.txt", std::ios::binary) << "old.gif";
  std::ofstream(top / "site" / "old.gif", std::ios::binary) << "";
  std::ofstream(top / "outside" / "recent.xbel", std::ios::binary)
      << "<a href=\"http://private.example/\">p</a>";
  std::error_code made;
  stdfs::create_symlink(top / "site" / "docs" / "a.txt", top / "site" / "alias.txt", made);
  if (!made)
    stdfs::create_symlink(top / "outside" / "recent.xbel", top / "site" / "out.html", made);
  if (made || !stdfs::is_symlink(top / "site" / "out.html")) {
    stdfs::remove_all(top);
    GTEST_SKIP() << "no file link could be made here: " << made.message();
  }
  const auto fs = newNativeFileSystem();
  const std::u16string root = fromNativeName(stdfs::absolute(top / "site").string());
  EXPECT_EQ(fs->linkTargetBelow(root, u"alias.txt"), std::optional<std::u16string>(u"docs/a.txt"));
  EXPECT_EQ(fs->linkTargetBelow(root, u"out.html"), std::nullopt);
  EXPECT_EQ(fs->linkTargetBelow(root, u"gone.txt"), std::nullopt);
  const SiteResult r = surveySite(*fs, root, {}, nullptr);
  stdfs::remove_all(top);
  EXPECT_EQ(r.linkedFiles, (Texts{u"out.html"}));
  EXPECT_TRUE(r.external.empty());
  // The target serves the linked alias, so it is no garbage.
  EXPECT_TRUE(r.garbage.empty());
  ASSERT_EQ(r.mentioned.size(), 1u);
  EXPECT_EQ(r.mentioned[0].file, u"old.gif");
  EXPECT_EQ(r.mentioned[0].in, (Texts{u"docs/a.txt"}));
}

TEST(SiteSurvey, FolderSwappedOnTheRealFileSystemLeadsNowhere) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need privileges on Windows";
#else
  namespace stdfs = std::filesystem;
  const stdfs::path top =
      stdfs::temp_directory_path() / ("sweepkit-swap-" + std::to_string(::getpid()));
  stdfs::remove_all(top);
  stdfs::create_directories(top / "site" / "sub");
  stdfs::create_directories(top / "outside");
  std::ofstream(top / "site" / "index.htm") << "<a href=\"sub/a.htm\">a</a>";
  std::ofstream(top / "site" / "sub" / "a.htm") << "";
  std::ofstream(top / "outside" / "a.htm") << "<a href=\"http://private.example/\">p</a>";
  std::ofstream(top / "outside" / "junk.bin") << "";

  struct Swapping : FileSystem {
    std::unique_ptr<FileSystem> real = newNativeFileSystem();
    std::function<void()> afterRoot;
    PathStyle style() const override { return real->style(); }
    std::vector<DirEntry> listFolder(std::u16string_view p) override { return real->listFolder(p); }
    bool fileExists(std::u16string_view p) override { return real->fileExists(p); }
    std::string readFile(std::u16string_view p) override { return real->readFile(p); }
    void setCurrentDirectory(std::u16string_view p) override { real->setCurrentDirectory(p); }
    std::u16string currentDirectory() override { return real->currentDirectory(); }
    bool concurrentReads() const override { return true; }
    std::vector<DirEntry> listFolderBelow(std::u16string_view root,
                                          std::u16string_view relative) override {
      std::vector<DirEntry> entries = real->listFolderBelow(root, relative);
      if (relative.empty() && afterRoot) std::exchange(afterRoot, {})();
      return entries;
    }
    std::string readFileBelow(std::u16string_view root, std::u16string_view relative,
                              std::uint64_t offset, std::size_t maxBytes) override {
      return real->readFileBelow(root, relative, offset, maxBytes);
    }
    std::optional<std::u16string> linkTargetBelow(std::u16string_view root,
                                                  std::u16string_view relative) override {
      return real->linkTargetBelow(root, relative);
    }
  } fs;
  fs.afterRoot = [&] {
    stdfs::remove_all(top / "site" / "sub");
    stdfs::create_directory_symlink("../outside", top / "site" / "sub");
  };
  const SiteResult r = surveySite(fs, fromNativeName((top / "site").string()), {}, nullptr);
  stdfs::remove_all(top);
  EXPECT_TRUE(r.external.empty());
  EXPECT_TRUE(r.garbage.empty());
  ASSERT_EQ(r.unreadable.size(), 1u);
  EXPECT_EQ(r.unreadable[0].path, u"sub");
#endif
}

TEST(SiteSurvey, ProgressReachesTheEndAndCancelStops) {
  struct Recorder : SiteProgress {
    std::size_t lastDone = 0, lastTotal = 0;
    bool stop = false;
    void progress(std::size_t done, std::size_t total) override {
      lastDone = done;
      lastTotal = total;
    }
    bool cancelled() override { return stop; }
  };
  Tree site({{u"index.htm", "<img src=a.gif>"}, {u"a.gif", ""}, {u"b.gif", ""}});
  Recorder recorder;
  const SiteResult done = surveySite(site.fs, u"/site", {}, &recorder);
  EXPECT_FALSE(done.cancelled);
  EXPECT_EQ(recorder.lastDone, 3u);
  EXPECT_EQ(recorder.lastTotal, 3u);
  recorder.stop = true;
  const SiteResult stopped = surveySite(site.fs, u"/site", {}, &recorder);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_TRUE(stopped.garbage.empty());
}

}  // namespace
}  // namespace sweepkit::site

// --- The shared corpus sites ---------------------------------------------------------------

namespace sweepkit::site {
namespace {

const std::filesystem::path kCorpus(SWEEPKIT_CORPUS_DIR);

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string foldAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// %XX runs as bytes (the corpus's percent-encoded names are UTF-8).
std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Whether `name` stands in `text` with none of `extends` on its left and none
// of `extendsRight` on its right, searched plainly.
bool standsIn(const std::string& text, const std::string& name,
              const std::function<bool(unsigned char)>& extends,
              const std::function<bool(unsigned char)>& extendsRight) {
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const bool left = at == 0 || !extends(static_cast<unsigned char>(text[at - 1]));
    const std::size_t end = at + name.size();
    const bool right = end == text.size() || !extendsRight(static_cast<unsigned char>(text[end]));
    if (left && right) return true;
  }
  return false;
}

bool asciiNameByte(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; }

struct Occurrence {
  // Whole even where any byte outside ASCII counts as part of a name, in a
  // text that stays.
  bool strict = false;
  // Whole where only ASCII letters, digits, "-" and "_" extend it, in any
  // text (a style sheet that is garbage still reaches what it names).
  bool loose = false;
};

bool editorPath(const std::string& rel) {
  const std::string folded = foldAscii(rel);
  return folded.find("_vti_cnf/") != std::string::npos ||
         folded.find("_vti_pvt/") != std::string::npos ||
         folded.find("_notes/") != std::string::npos || folded == "ws_ftp.log" ||
         folded.ends_with("/ws_ftp.log") || folded.ends_with(".lck");
}

// The plain rule, straight from the files with no hash table: the relative
// path of every file that is not a page, with whether its whole name (any
// ASCII letter case) stands in the text or the percent-decoded text of some
// other text file (no NUL in its first 8 KB) that is not an editor's
// housekeeping file. Two bounds on what a whole name is: the survey's
// mentions lie between them.
std::map<std::string, Occurrence> namesOccur(const std::filesystem::path& root,
                                             const std::set<std::string>& garbage) {
  struct TextFile {
    std::string path, text;
    bool stays;
  };
  std::vector<TextFile> texts;
  std::vector<std::pair<std::string, std::string>> files;  // path, folded name
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (name.front() == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    const std::string rel = std::filesystem::relative(it->path(), root).generic_string();
    const std::string bytes = readBytes(it->path());
    if (bytes.substr(0, 8192).find('\0') == std::string::npos && !editorPath(rel)) {
      const std::string text = foldAscii(utf16ToUtf8(decodePageText(bytes)));
      texts.push_back({rel, text + "\n" + percentDecoded(text), garbage.count(rel) == 0});
    }
    if (!matchesMask(fromNativeName(name), u"*.htm?")) files.emplace_back(rel, foldAscii(name));
  }
  const auto strictByte = [](unsigned char c) { return asciiNameByte(c) || c >= 0x80; };
  const auto looseByte = [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; };
  std::map<std::string, Occurrence> occurs;
  for (const auto& [path, name] : files) {
    Occurrence o;
    for (const TextFile& t : texts) {
      if (t.path == path) continue;
      o.strict = o.strict || (t.stays && standsIn(t.text, name, strictByte, strictByte));
      o.loose = o.loose || standsIn(t.text, name, looseByte, looseByte);
    }
    occurs[path] = o;
  }
  return occurs;
}

// The garbage of a corpus site is exactly its files whose whole names stand in
// no text file that stays, apart from those kept for a reason and those in
// `reachedUnnamed` (reached by a reference that does not spell their name).
void checkGarbageRule(const char* siteName, const std::set<std::string>& reachedUnnamed) {
  const std::filesystem::path root = kCorpus / siteName;
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << root;
  const auto fs = newNativeFileSystem();
  const SiteResult r = surveySite(*fs, fromNativeName(root.string()), {}, nullptr);
  std::set<std::string> garbage, kept;
  for (const std::u16string& g : r.garbage) garbage.insert(u8(g));
  for (const KeptFile& k : r.kept) kept.insert(u8(k.path));
  for (const auto& [path, occurs] : namesOccur(root, garbage)) {
    if (garbage.count(path)) {
      // An editor's record shares its name with the file it describes.
      EXPECT_TRUE(!occurs.strict || editorPath(path))
          << path << " is garbage but its name stands in a text file";
    } else if (!occurs.loose && !kept.count(path)) {
      EXPECT_TRUE(reachedUnnamed.count(path)) << path << " is named nowhere but not garbage";
    }
  }
  // Every mentioned file's name really stands in each file given for it.
  for (const Mention& m : r.mentioned) {
    ASSERT_FALSE(m.in.empty()) << u8(m.file);
    const std::string name = foldAscii(u8(m.file.substr(m.file.rfind(u'/') + 1)));
    for (const std::u16string& in : m.in) {
      EXPECT_FALSE(garbage.count(u8(in))) << u8(m.file) << " in " << u8(in);
      const std::string text = foldAscii(utf16ToUtf8(decodePageText(readBytes(root / u8(in)))));
      EXPECT_TRUE(text.find(name) != std::string::npos ||
                  percentDecoded(text).find(name) != std::string::npos)
          << u8(m.file) << " in " << u8(in);
    }
  }
}

TEST(SiteSurveyCorpus, JapaneseHomepage) {
  // Written without ".class" in the applets, and loaded by them beside their main class.
  std::set<std::string> classes;
  for (const char* game : {"game1", "game2", "game3", "game4", "game5", "game6"}) {
    for (const char* c : {"CharacterObject", "GameGraphics", "GameKey", "GameMouse", "MainProgram",
                          "MapSystem", "MasaoConstruction"}) {
      classes.insert(std::string(game) + "/" + c + ".class");
    }
  }
  checkGarbageRule("k_J-com", classes);

  const std::filesystem::path root = kCorpus / "k_J-com";
  if (!std::filesystem::exists(root)) return;
  const auto fs = newNativeFileSystem();
  const SiteResult r = surveySite(*fs, fromNativeName(root.string()), {}, nullptr);
  // Checked by hand: no page, style sheet or script names these.
  for (const char16_t* file : {u"ggg.jpg", u"X-mas3.jpg", u"jan.jpg"}) {
    EXPECT_NE(std::find(r.garbage.begin(), r.garbage.end(), file), r.garbage.end()) << u8(file);
  }
  // Two pages show "yoda.jpg", which the site holds only as "ヨーダ.jpg".
  const auto yoda = std::find_if(r.kept.begin(), r.kept.end(),
                                 [](const KeptFile& k) { return k.path == u"ヨーダ.jpg"; });
  ASSERT_NE(yoda, r.kept.end());
  EXPECT_EQ(yoda->reason, KeptReason::LikelyTarget);
  for (const BrokenLink& b : r.broken) {
    if (b.link == u"yoda.jpg") {
      EXPECT_EQ(b.suggest, u"ヨーダ.jpg") << u8(b.page);
    }
  }
  // The backup pages nothing links to are unreached, never garbage.
  EXPECT_NE(std::find(r.unreached.begin(), r.unreached.end(), u"index_org.htm"), r.unreached.end());
  // "/cgi-bin/..." names the server's root, which this folder does not hold.
  const bool cgiBroken = std::any_of(r.broken.begin(), r.broken.end(), [](const BrokenLink& b) {
    return b.target == u"cgi-bin/Count2.cgi" && b.reason == BrokenReason::Missing;
  });
  EXPECT_TRUE(cgiBroken);
}

TEST(SiteSurveyCorpus, EnglishManual) {
  checkGarbageRule("nano_user_manual", {});

  const std::filesystem::path root = kCorpus / "nano_user_manual";
  if (!std::filesystem::exists(root)) return;
  const auto fs = newNativeFileSystem();
  const SiteResult r = surveySite(*fs, fromNativeName(root.string()), {}, nullptr);
  // Checked by hand: images no page shows.
  for (const char16_t* file : {u"images/screen_whole.jpg", u"images/scale_down_hand.jpg"}) {
    EXPECT_NE(std::find(r.garbage.begin(), r.garbage.end(), file), r.garbage.end()) << u8(file);
  }
  // The editor's record of an image is housekeeping: garbage, grouped as such,
  // and never read, so the names it holds keep nothing.
  EXPECT_FALSE(r.editorFiles.empty());
  for (const std::u16string& file : r.editorFiles) {
    EXPECT_TRUE(file.find(u"_vti_cnf/") != std::u16string::npos || file.starts_with(u"_vti_pvt/"))
        << u8(file);
    EXPECT_NE(std::find(r.garbage.begin(), r.garbage.end(), file), r.garbage.end()) << u8(file);
  }
  for (const Mention& m : r.mentioned) {
    for (const std::u16string& in : m.in) {
      EXPECT_EQ(in.find(u"_vti_cnf"), std::u16string::npos) << u8(m.file) << " in " << u8(in);
    }
  }
  // Links written with backslashes reach their pictures.
  EXPECT_TRUE(std::none_of(r.broken.begin(), r.broken.end(), [](const BrokenLink& b) {
    return b.link.find(u'\\') != std::u16string::npos;
  }));
}

}  // namespace
}  // namespace sweepkit::site

// --- Generated trees -----------------------------------------------------------------------

namespace sweepkit::site {
namespace {

TEST(SiteSurveyTree, GeneratedTreeGivesItsKnownTruth) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("sweepkit-site-tree-test-" + std::to_string(std::random_device()()));
  const bench::TreeTruth truth = bench::generateTree(folder, 300);
  const auto fs = newNativeFileSystem();
  const SiteResult r = surveySite(*fs, fromNativeName(folder.string()), {}, nullptr);
  std::filesystem::remove_all(folder);

  auto set = [](const Texts& texts) {
    std::set<std::string> out;
    for (const std::u16string& t : texts) out.insert(u8(t));
    return out;
  };
  std::set<std::string> mentioned, missing, letterCase;
  for (const Mention& m : r.mentioned) mentioned.insert(u8(m.file));
  for (const BrokenLink& b : r.broken) {
    const std::string key = u8(b.page) + "|" + u8(b.link);
    ASSERT_TRUE(b.reason == BrokenReason::Missing || b.reason == BrokenReason::Case) << key;
    (b.reason == BrokenReason::Missing ? missing : letterCase).insert(key);
  }
  EXPECT_EQ(r.pages.size(), truth.pages);
  EXPECT_EQ(r.files, truth.files);
  EXPECT_EQ(set(r.garbage), truth.garbage);
  EXPECT_EQ(mentioned, truth.mentioned);
  EXPECT_EQ(set(r.unreached), truth.unreached);
  EXPECT_EQ(missing, truth.brokenMissing);
  EXPECT_EQ(letterCase, truth.brokenCase);
  EXPECT_EQ(keptPaths(r), (Texts{u"robots.txt"}));
}

}  // namespace
}  // namespace sweepkit::site
