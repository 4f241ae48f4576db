#include "report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <streambuf>

#include "example_site.h"
#include "json_writer.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/text.h"

namespace sweepkit::report {
namespace {

using testing::kExampleIndex;
using testing::kExamplePage2;

// The example site under /site on an in-memory file system whose current directory is /.
struct Fixture {
  // The current directory is the root, so the relative "site/" in a test means /site.
  // img/b1_on.gif must stay absent: index.html names it, which makes it the one broken link.
  // old.gif is the only file directly in /site that no page links.
  Fixture() : fs(PathStyle::Posix, u"/") {
    fs.addFile(u"/site/index.html", kExampleIndex);
    fs.addFile(u"/site/page2.html", kExamplePage2);
    fs.addFile(u"/site/old.gif");
    fs.addFile(u"/site/img/bg.gif");
    fs.addFile(u"/site/img/b1.gif");
    fs.addFile(u"/site/img/logo.gif");
    fs.addFile(u"/site/data/list.pdf");
  }
  int run(std::vector<std::string> args) {
    Options options;
    std::string error;
    // Bad arguments end here with the same status as a failed survey, so only the text in err
    // tells the two apart.
    if (!parseArguments(args, &options, &error)) {
      err << error;
      return kExitFailed;
    }
    return report::run(options, fs, out, err, false);
  }
  MemoryFileSystem fs;
  std::ostringstream out, err;
};

TEST(Report, JsonOfTheExampleSite) {
  Fixture f;
  EXPECT_EQ(f.run({"--json", "site/"}), kExitBrokenLinks);
  // Both pages link bg.gif but it is listed once, and links to the pages themselves are left out,
  // which gives 5 linked names. "files" holds only what lies directly in /site, so nothing under
  // img or data can become an orphan.
  EXPECT_EQ(f.out.str(),
            "{\n"
            "  \"base\": \"/site\",\n"
            "  \"pages\": [\"index.html\", \"page2.html\"],\n"
            "  \"selected\": [\"index.html\", \"page2.html\"],\n"
            "  \"markers\": [\"found\", \"-\"],\n"
            "  \"missing\": [],\n"
            "  \"linked\": [\"img/b1.gif\", \"img/logo.gif\", \"img/b1_on.gif\", \"img/bg.gif\", "
            "\"data/list.pdf\"],\n"
            "  \"broken\": [\n"
            "    {\"page\": \"index.html\", \"link\": \"img/b1_on.gif\"}\n"
            "  ],\n"
            "  \"files\": [\"index.html\", \"old.gif\", \"page2.html\"],\n"
            "  \"orphans\": [\"old.gif\"],\n"
            "  \"counts\": {\"linked\": 5, \"files\": 3}\n"
            "}\n");
  EXPECT_EQ(f.err.str(), "");
}

TEST(Report, TextOfTheExampleSite) {
  Fixture f;
  EXPECT_EQ(f.run({"/site"}), kExitBrokenLinks);
  const std::string text = f.out.str();
  for (const char* expected : {
           "基準フォルダ: /site\n",
           "  index.html\tfound\n  page2.html\t-\n",
           "HTMLからのリンクファイル (5)\n  img/b1.gif\n",
           "リンクしているのに存在していない　リンク切れファイル名 (1)\n  "
           "index.html\timg/b1_on.gif\n",
           "HTML以外の ゴミファイル (1)\n  old.gif\n",
           "フォルダにある全ファイル (3)\n  index.html\n  old.gif\n  page2.html\n",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n--- in ---\n" << text;
  }
}

TEST(Report, PageSelectionLeavesOtherPagesListedButUnread) {
  Fixture f;
  // Only page2.html is read and the broken link stands in index.html, so the status is clean.
  // "markers" has one entry per selected page; "Top" is page2.html's link text.
  EXPECT_EQ(f.run({"--json", "--page", "page2.html", "--marker", "Top", "/site"}), kExitClean);
  const std::string json = f.out.str();
  EXPECT_NE(json.find("\"pages\": [\"index.html\", \"page2.html\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"selected\": [\"page2.html\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"markers\": [\"found\"]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"linked\": [\"data/list.pdf\", \"img/bg.gif\"]"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"orphans\": [\"old.gif\"]"), std::string::npos) << json;
  EXPECT_EQ(f.fs.readCount(u"/site/index.html"), 0);

  Fixture unknown;
  EXPECT_EQ(unknown.run({"--page", "nope.html", "/site"}), kExitFailed);
}

TEST(Report, FailuresExitWithTwoAndSayWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* stderrHas;
  } cases[] = {
      {{}, "FOLDER"},
      {{"--marker"}, "--marker"},
      {{"--bogus", "/site"}, "--bogus"},
      {{"/site", "/other"}, "FOLDER"},
      {{""}, "FOLDER"},
      {{"--json", "--", ""}, "FOLDER"},
      {{"/no/such/folder"}, "/no/such/folder"},
      {{"/locked"}, "/locked"},
      {{"/unreadable"}, "ファイル /unreadable/a.html は開けません。"},
      // An option of the other survey is an unknown option, wherever it stands.
      {{"--site-url", "http://x/", "/site"}, "不明なオプション: --site-url"},
      {{"--site", "--marker", "x", "/site"}, "不明なオプション: --marker"},
      {{"--page", "index.html", "--site", "/site"}, "不明なオプション: --page"},
      {{"--site", "/site", "--version"}, "不明なオプション: --version"},
      {{"--marker", "--", "--site"}, "不明なオプション: --site"},
  };
  // Every case gets a fresh fixture, so err holds that case's message alone. In the last case "--"
  // is the value of --marker and does not end the options: --site behind it is still read as an
  // option, and one the folder survey does not know. In the "--json" case "--" does end them, and
  // the empty name after it is refused as a folder.
  for (const Case& c : cases) {
    Fixture f;
    f.fs.addFolder(u"/locked");
    f.fs.denyEnter(u"/locked");
    f.fs.addFile(u"/unreadable/a.html", "<img src=\"x.gif\">");
    f.fs.denyRead(u"/unreadable/a.html");
    EXPECT_EQ(f.run(c.args), kExitFailed) << c.stderrHas;
    EXPECT_NE(f.err.str().find(c.stderrHas), std::string::npos) << f.err.str();
    EXPECT_EQ(f.out.str(), "") << c.stderrHas;
  }
}

// An output that takes nothing, as a full disk does.
class FullDisk : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  // Single characters go through overflow and blocks through xsputn; both must refuse, so that the
  // stream enters a failed state however the report is written.
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(Report, AReportThatCannotBeWrittenIsAnError) {
  for (const bool json : {false, true}) {
    Fixture f;
    FullDisk disk;
    std::ostream out(&disk);
    Options options;
    options.folder = u"/site";
    options.json = json;
    // The example site has a broken link, so a report that was written would give
    // kExitBrokenLinks; the failed write has to win over that status.
    EXPECT_EQ(run(options, f.fs, out, f.err, false), kExitFailed) << json;
    EXPECT_NE(f.err.str().find("could not write"), std::string::npos) << f.err.str();
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--site", "--help"}}) {
    FullDisk disk;
    std::ostream out(&disk);
    std::ostringstream err;
    EXPECT_EQ(main(args, out, err, false), kExitFailed) << args.size();
    EXPECT_NE(err.str().find("could not write"), std::string::npos) << err.str();
  }
}

// Bad usage shows the help of the survey the arguments ask for: a "--site"
// before any "--" chooses the whole-site survey.
TEST(Report, BadUsageShowsTheHelpOfTheChosenSurvey) {
  struct Case {
    std::vector<std::string> args;
    bool site;
  } cases[] = {
      {{"--site", "--marker", "x", "/site"}, true},
      {{"--json", "--site-url", "u", "--site"}, true},
      {{"--site-url", "u", "/site"}, false},
      {{"--bogus", "--", "--site"}, false},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(main(c.args, out, err, false), kExitFailed) << c.args[0];
    EXPECT_EQ(out.str(), "");
    const std::string help = c.site ? siteUsage() : usage();
    // The error message comes first, then a blank line, then the whole help as the very end of
    // err.
    EXPECT_TRUE(err.str().ends_with("\n\n" + help)) << err.str();
  }
}

// A selected page that vanished between the listing and its survey leaves the
// survey incomplete: exit status 1 even without a broken link, and the page
// is named as missing.
TEST(Report, APageThatVanishedDuringTheSurveyIsNoCleanResult) {
  Fixture f;
  // Counts folder listings only, since the hook tests the call's kind before it increments. The
  // number 2 depends on the order in which run lists the folder, and must follow if that order
  // changes.
  int listings = 0;
  f.fs.setHook([&](MemoryFileSystem::Call call, std::u16string_view) {
    // The second listing is the page list's: the page is listed, then gone.
    if (call == MemoryFileSystem::Call::ListFolder && ++listings == 2) {
      f.fs.remove(u"/site/page2.html");
    }
  });
  // Selecting page2.html alone keeps index.html's broken link out, so the status can come only
  // from the missing page.
  EXPECT_EQ(f.run({"--json", "--page", "page2.html", "/site"}), kExitBrokenLinks);
  EXPECT_NE(f.out.str().find("\"missing\": [\"page2.html\"]"), std::string::npos) << f.out.str();
  EXPECT_NE(f.out.str().find("\"broken\": []"), std::string::npos) << f.out.str();
  EXPECT_NE(f.err.str().find("page2.htmlがありません。"), std::string::npos) << f.err.str();
  EXPECT_NE(usage().find("missing"), std::string::npos);
}

TEST(Report, NamesThatAreNotUtf8SurviveInJsonAndText) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  const std::u16string sjis = fromNativeName("\x83\x5A.jpg");
  fs.addFile(u"/s/" + sjis);
  fs.addFile(u"/s/a\"b\\c.gif");
  Options options;
  options.folder = u"/s";
  options.json = true;
  std::ostringstream out, err;
  // There is no page here, hence no broken link, and orphans alone leave the status clean. The
  // byte 0x83 is not valid UTF-8 and becomes the lone surrogate U+DC83, while 0x5A is a plain "Z".
  EXPECT_EQ(run(options, fs, out, err, false), kExitClean);
  EXPECT_NE(out.str().find("\"orphans\": [\"a\\\"b\\\\c.gif\", \"\\uDC83Z.jpg\"]"),
            std::string::npos)
      << out.str();

  // The text report writes the byte that is not UTF-8 out, so the name is one plain line.
  options.json = false;
  std::ostringstream text;
  run(options, fs, text, err, false);
  EXPECT_NE(text.str().find("  \\x83Z.jpg\n"), std::string::npos) << text.str();
}

TEST(JsonString, EscapesWhatJsonNeedsAndKeepsTheRestAsUtf8) {
  EXPECT_EQ(jsonString(u"ゴミ\t\"x\"\n\x01"), "\"ゴミ\\t\\\"x\\\"\\n\\u0001\"");
  EXPECT_EQ(jsonString(u"\U0001F600"), "\"\xF0\x9F\x98\x80\"");
  // Half a surrogate pair has no UTF-8 form, so it is escaped; the full pair above becomes four
  // bytes.
  EXPECT_EQ(jsonString(std::u16string(u"\xD800")), "\"\\uD800\"");
}

// A plain text is copied into room made for it at once; one that turns out
// not to be plain keeps its plain start and what the buffer held before.
TEST(JsonString, AppendsAfterWhatTheBufferHolds) {
  const struct {
    std::u16string_view text;
    const char* json;
  } cases[] = {
      {u"", "\"\""},
      {u"a/b.html", "\"a/b.html\""},
      {u"a/b\\c", "\"a/b\\\\c\""},
      {u"dir/ゴミ.html", "\"dir/ゴミ.html\""},
      {u"x\"", "\"x\\\"\""},
  };
  for (const auto& c : cases) {
    std::string out = "[";
    appendJsonString(out, c.text);
    EXPECT_EQ(out, std::string("[") + c.json);
  }
}

// The plain run is found eight units at a time: every unit that needs
// more than a byte of its own is found wherever it stands in a step or in
// the tail, and the units on either side of it are kept.
TEST(JsonString, FindsWhatNeedsEscapingAtEveryPlace) {
  const struct {
    char16_t unit;
    std::string json;
  } units[] = {
      {u'"', "\\\""},        {u'\\', "\\\\"},    {u'\x1F', "\\u001F"},       {u'\x7F', "\x7F"},
      {u'\x80', "\xC2\x80"}, {u'é', "\xC3\xA9"}, {u'\xFF20', "\xEF\xBC\xA0"}};
  for (const auto& u : units) {
    for (std::size_t size = 1; size <= 19; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        std::u16string text(size, u'a');
        text[at] = u.unit;
        const std::string expected =
            '"' + std::string(at, 'a') + u.json + std::string(size - at - 1, 'a') + '"';
        EXPECT_EQ(jsonString(text), expected) << size << " " << at;
      }
    }
  }
  EXPECT_EQ(jsonString(u"0123456789abcdef~ "), "\"0123456789abcdef~ \"");
}

// Entries made in blocks come out as one run, in order, across block ends.
TEST(JsonEntries, WriteEveryEntryInOrderAcrossBlocks) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{256}, std::size_t{257}, std::size_t{3000}}) {
    std::ostringstream out;
    std::string expected;
    for (std::size_t i = 0; i < count; ++i) expected += std::to_string(i) + ',';
    writeEntries(
        count, [](std::size_t i, std::string& text) { text += std::to_string(i) + ','; }, out);
    EXPECT_EQ(out.str(), expected) << count;
  }
}

}  // namespace
}  // namespace sweepkit::report
