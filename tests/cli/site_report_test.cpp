/*
 * Drives the whole-site survey from argument list to printed report and checks the exit status,
 * the JSON or text written and the messages. Most tests build a small site in memory, change a
 * file or two, then run it through parseArguments and runSite, reading the results from two string
 * streams. One test uses a real temporary folder instead, because it depends on the permission
 * checks of the operating system. The base site already holds a broken link, so a run exits with
 * kExitBrokenLinks unless a test repairs that link or makes the survey fail.
 */
#include "site_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "report.h"
#include "run_unprivileged.h"
#include "sweepkit/file_system.h"
#include "sweepkit/memory_file_system.h"

namespace sweepkit::report {
namespace {

// The current directory is /, so the argument "site" reaches /site. The streams are never cleared
// between runs, so a test that runs twice on one fixture must empty them itself.
struct SiteFixture {
  SiteFixture() : fs(PathStyle::Posix, u"/") {
    // The image is linked twice as Logo.gif while the disk has logo.gif: that is one broken entry
    // of reason "case", yet both links count as references. With sub/a.htm, the outside address
    // and b.gif from the second page, the total is 5. The name old.gif stands only in an HTML
    // comment, so it is mentioned, not linked.
    fs.addFile(u"/site/index.html",
               "<a href=\"sub/a.htm#x\">a</a><img src=\"img/Logo.gif\"><img src=\"img/Logo.gif\">"
               "<a href=\"http://example.org/\">out</a><!-- old.gif -->");
    fs.addFile(u"/site/sub/a.htm", "<p id=\"x\"><img src=\"../img/b.gif\">");
    // No page links here, which makes it the one unreached page.
    fs.addFile(u"/site/sub/lost.htm", "");
    fs.addFile(u"/site/img/logo.gif");
    fs.addFile(u"/site/img/b.gif");
    fs.addFile(u"/site/old.gif");
    fs.addFile(u"/site/junk.gif");
  }
  int run(std::vector<std::string> args) {
    Options options;
    std::string error;
    if (!parseArguments(args, &options, &error)) {
      err << error;
      return kExitFailed;
    }
    return runSite(options, fs, out, err, false);
  }
  MemoryFileSystem fs;
  std::ostringstream out, err;
};

TEST(SiteReport, JsonHasExactlyTheKeysAndExitsOneOnBrokenLinks) {
  SiteFixture f;
  EXPECT_EQ(f.run({"--site", "--json", "site"}), kExitBrokenLinks);
  EXPECT_EQ(f.out.str(),
            "{\n"
            "  \"base\": \"/site\",\n"
            "  \"pages\": [\"index.html\", \"sub/a.htm\", \"sub/lost.htm\"],\n"
            "  \"broken\": [\n"
            "    {\"page\": \"index.html\", \"link\": \"img/Logo.gif\", \"target\": "
            "\"img/Logo.gif\", \"reason\": \"case\", \"suggest\": \"img/logo.gif\", "
            "\"suggest_kind\": \"case\"}\n"
            "  ],\n"
            "  \"external\": [\n"
            "    {\"page\": \"index.html\", \"link\": \"http://example.org/\"}\n"
            "  ],\n"
            "  \"garbage\": [\"junk.gif\"],\n"
            "  \"mentioned\": [\n"
            "    {\"file\": \"old.gif\", \"in\": [\"index.html\"]}\n"
            "  ],\n"
            "  \"unreached\": [\"sub/lost.htm\"],\n"
            "  \"editor_files\": [],\n"
            "  \"kept\": [],\n"
            "  \"server_programs\": [],\n"
            "  \"unreadable\": [],\n"
            "  \"not_followed\": [],\n"
            "  \"site_urls\": [],\n"
            "  \"counts\": {\"pages\": 3, \"files\": 7, \"references\": 5, \"broken\": 1, "
            "\"external\": 1, \"garbage\": 1, \"mentioned\": 1, \"unreached\": 1, \"kept\": 0, "
            "\"server_programs\": 0, \"unreadable\": 0, \"not_followed\": 0}\n"
            "}\n");
}

// The closed folder holds a page that uses junk.gif, so calling that file garbage would be wrong.
// It moves to the kept list with the reason "incomplete-survey". The failed status also wins over
// the broken link the fixture still has.
TEST(SiteReport, AnUnreadablePartListsNoGarbageAndExitsTwo) {
  SiteFixture f;
  f.fs.addFile(u"/site/feed/index.rdf", "<rdf/>");
  f.fs.addFile(u"/site/secret/a.htm", "<img src=\"../junk.gif\">");
  f.fs.denyEnter(u"/site/secret");
  EXPECT_EQ(f.run({"--site", "--json", "site"}), kExitFailed);
  const std::string json = f.out.str();
  // The last piece stops before the reason's text, leaving its wording open.
  for (const char* part :
       {"\"garbage\": [],", "{\"file\": \"feed/index.rdf\", \"reason\": \"feed\"}",
        "{\"file\": \"junk.gif\", \"reason\": \"incomplete-survey\"}",
        "\"unreadable\": [\n    {\"path\": \"secret\", \"reason\": "}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
  EXPECT_NE(f.err.str().find("secret"), std::string::npos);
}

#ifndef _WIN32

// A folder on the real disk its user may not open: the report lists it as
// unreadable, offers nothing as garbage and exits 2.
TEST(SiteReport, AFolderTheUserMayNotOpenOnTheRealDiskListsNoGarbage) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/sweepkit-site-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path tree(pattern);
  auto write = [&](const char* rel, const char* text) {
    std::filesystem::create_directories((tree / rel).parent_path());
    std::ofstream(tree / rel) << text;
  };
  write("site/index.html", "<img src=\"ok.gif\">");
  write("site/ok.gif", "GIF89a");
  write("site/junk.gif", "GIF89a");
  write("site/closed/a.htm", "<img src=\"../junk.gif\">");
  // Closed only after its page is written. Mode 0 does not stop root, hence the run as an
  // unprivileged user below.
  ASSERT_EQ(::chmod((tree / "site/closed").c_str(), 0), 0);
  const std::string site = (tree / "site").string();
  const int seen = test::runUnprivileged(tree, [&] {
    Options options;
    std::string error;
    if (!parseArguments({"--site", "--json", site}, &options, &error)) return 1;
    const auto fs = newNativeFileSystem();
    std::ostringstream out, err;
    const int code = runSite(options, *fs, out, err, false);
    const std::string json = out.str();
    const bool listed = json.find("\"unreadable\": [\n    {\"path\": \"closed\", \"reason\": ") !=
                        std::string::npos;
    const bool noGarbage =
        json.find("\"garbage\": [],") != std::string::npos &&
        json.find("{\"file\": \"junk.gif\", \"reason\": \"incomplete-survey\"}") !=
            std::string::npos;
    // Each failed check sets its own bit, so one number tells them apart: a wrong exit code with
    // garbage listed gives 2 | 8 = 10. A plain 1 means the arguments did not parse.
    return (code == kExitFailed ? 0 : 2) | (listed ? 0 : 4) | (noGarbage ? 0 : 8);
  });
  ::chmod((tree / "site/closed").c_str(), 0755);
  // Needs the folder's mode restored first, and comes before the skip, which returns from the
  // test.
  std::filesystem::remove_all(tree);
  if (seen == -1) GTEST_SKIP() << "no unprivileged user here";
  EXPECT_EQ(seen, 0) << "2: exit code, 4: unreadable entry, 8: garbage";
}
#endif

// Links to folders and links to files outside the root are both not followed:
// the count is the list's length.
TEST(SiteReport, NotFollowedCountsFolderAndFileLinks) {
  SiteFixture f;
  f.fs.addFile(u"/home/me/notes.txt", "");
  f.fs.addLink(u"/site/notes.txt", u"/home/me/notes.txt");
  f.fs.markLink(u"/site/sub");
  EXPECT_EQ(f.run({"--site", "--json", "site"}), kExitBrokenLinks);
  const std::string json = f.out.str();
  EXPECT_NE(json.find("\"not_followed\": [\"sub\", \"notes.txt\"],"), std::string::npos) << json;
  // The closing brace ties this match to the last number in "counts", apart from the list of the
  // same name.
  EXPECT_NE(json.find("\"not_followed\": 2}"), std::string::npos) << json;
}

TEST(SiteReport, TheSiteAddressGuessCanBeTurnedOff) {
  SiteFixture f;
  f.fs.addFile(u"/site/CNAME", "example.org\n");
  EXPECT_EQ(f.run({"--site", "--json", "site"}), kExitBrokenLinks);
  EXPECT_NE(f.out.str().find("{\"url\": \"http://example.org\", \"source\": \"cname\"}"),
            std::string::npos);
  // A list with entries opens with a line break and an empty one is written "[]", so this shows
  // that nothing is external.
  EXPECT_EQ(f.out.str().find("\"external\": [\n"), std::string::npos);
  f.out.str("");
  EXPECT_EQ(f.run({"--site", "--no-site-url-guess", "--json", "site"}), kExitBrokenLinks);
  EXPECT_NE(f.out.str().find("\"site_urls\": [],"), std::string::npos);
  EXPECT_NE(f.out.str().find("\"link\": \"http://example.org/\""), std::string::npos);
}

TEST(SiteReport, TextHasHeadingsAndCleanSitesExitZero) {
  SiteFixture f;
  // Renaming the file to the case the page uses removes the only broken link. External links,
  // garbage and an unreached page remain, and none of them keeps the status from being clean.
  f.fs.remove(u"/site/img/logo.gif");
  f.fs.addFile(u"/site/img/Logo.gif");
  EXPECT_EQ(f.run({"--site", "site"}), kExitClean);
  const std::string text = f.out.str();
  for (const char* heading : {"リンク切れ (0)", "外部リンク (1)", "ゴミファイル", "junk.gif",
                              "名前だけ書かれているファイル (1)", "old.gif\tindex.html"}) {
    EXPECT_NE(text.find(heading), std::string::npos) << heading;
  }
}

// Names that would act on a terminal or split a line are written out in the
// text report, each name on its one line; the JSON report keeps its own escapes.
TEST(SiteReport, NamesWithControlCharactersAreEscapedInTheText) {
  SiteFixture f;
  f.fs.addFile(u"/site/a\x1b[2Jb\nc.gif");
  EXPECT_EQ(f.run({"--site", "site"}), kExitBrokenLinks);
  const std::string text = f.out.str();
  EXPECT_NE(text.find("\n  a\\x1b[2Jb\\nc.gif\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);

  SiteFixture json;
  json.fs.addFile(u"/site/a\x1b[2Jb\nc.gif");
  json.run({"--site", "--json", "site"});
  EXPECT_NE(json.out.str().find("\"a\\u001B[2Jb\\nc.gif\""), std::string::npos) << json.out.str();
}

TEST(SiteReport, UsageErrorsAndAMissingFolderExitTwo) {
  SiteFixture f;
  EXPECT_EQ(f.run({"--site"}), kExitFailed);
  EXPECT_EQ(f.run({"--site", "--site-url"}), kExitFailed);
  EXPECT_EQ(f.run({"--site", "--bogus", "site"}), kExitFailed);
  // The arguments parse here; it is the survey that fails on the absent folder.
  EXPECT_EQ(f.run({"--site", "nowhere"}), kExitFailed);
  EXPECT_TRUE(wantsSiteReport({"--json", "--site", "x"}));
  // After "--" the word is a plain argument, no longer an option.
  EXPECT_FALSE(wantsSiteReport({"--", "--site"}));
}

}  // namespace
}  // namespace sweepkit::report
