// Faults a real site folder has, injected through the engine's file-system
// boundary (MemoryFileSystem and its hook) or made with real files: pages
// that vanish or cannot be read at each step, a folder that vanishes before a
// re-read, files that appear after the listing, symbolic link loops, and names
// with newlines, quotes, "%" or bytes that are not UTF-8. Each must give the
// documented result, never a crash or a hang, and never touch a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "locked_file_system.h"
#include "survey_oracle.h"
#include "sweepkit/error.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/page_text.h"
#include "sweepkit/path_style.h"
#include "sweepkit/survey_session.h"
#include "sweepkit/text.h"
#include "test_host.h"

namespace sweepkit {
namespace {

using Call = MemoryFileSystem::Call;
using Texts = std::vector<std::u16string>;
using testing::RecordingHost;

// A site on some file system with its survey session, opened as the window
// opens on its start folder.
struct Site {
  Site(FileSystem& fs, std::u16string base)
      : session(fs, host), state(session.state()), survey(session.survey()) {
    state.KIJUNDIR = std::move(base);
  }
  void open() { session.openFolder(std::u16string(state.KIJUNDIR)); }
  // The survey command; returns the error that ended it, if any.
  std::u16string surveyAll() {
    try {
      session.surveyCommand();
    } catch (const EngineError& e) {
      return e.message();
    }
    return {};
  }
  RecordingHost host;
  SurveySession session;
  SurveyState& state;
  Survey& survey;
};

// Runs `hook` once, for the first `call` on `path` (compared resolved).
void onceAfter(MemoryFileSystem& fs, Call call, std::u16string path, std::function<void()> hook) {
  fs.setHook([&fs, call, target = fs.resolve(path), hook = std::move(hook), done = false](
                 Call c, std::u16string_view p) mutable {
    if (done || c != call || p.empty() || fs.resolve(p) != target) return;
    done = true;
    hook();
  });
}

bool startsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A page that vanishes at one step or another of the survey. Before its
// existence test it is a missing page: reported, and the survey goes on. After
// the test it can no longer be read: the read fails and ends the survey with
// the lists as they were. After its own scan, the in-page anchor test reads it
// again and fails the same way, with the link listed but not reported.
TEST(Fault, PageThatVanishesAtEachStepOfTheSurvey) {
  struct Case {
    const char* name;
    Call call;                     // the step after which b.html vanishes
    const char16_t* error;         // start of the error that ends the survey, or empty
    Texts linked, marker, broken;  // the lists afterwards
    Texts events;
  };
  const Case cases[] = {
      {"after the listing",
       Call::ListFolder,
       u"",
       {u"one.gif", u"three.gif"},
       {u"-", u"-"},
       {u"one.gif", u"three.gif"},
       {u"beep", u"error:b.htmlがありません。", u"beep"}},
      {"after the existence test",
       Call::FileExists,
       u"ファイル /site/b.html は開けません。 ",
       {u"one.gif"},
       {u"-"},
       {u"one.gif"},
       {}},
      {"after its own read",
       Call::ReadFile,
       u"ファイル /site/b.html は開けません。 ",
       {u"one.gif", u"#sec"},
       {u"-", u"-"},
       {u"one.gif"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs(PathStyle::Posix, u"/");
    fs.addFile(u"/site/a.html", "<img src=\"one.gif\">");
    fs.addFile(u"/site/b.html", "<a href=\"#sec\">s</a><a name=\"sec\"></a>");
    fs.addFile(u"/site/c.html", "<img src=\"three.gif\">");
    Site site(fs, u"/site");
    if (c.call == Call::ListFolder) {
      site.open();
      fs.remove(u"/site/b.html");
    } else {
      site.open();
      onceAfter(fs, c.call, u"/site/b.html", [&] { fs.remove(u"/site/b.html"); });
    }
    const std::u16string error = site.surveyAll();
    EXPECT_TRUE(startsWith(error, c.error) && (error.empty() == (*c.error == 0)))
        << utf16ToUtf8(error);
    EXPECT_EQ(site.state.linkedList.items(), c.linked);
    EXPECT_EQ(site.state.markerColumn.items(), c.marker);
    EXPECT_EQ(site.state.brokenLinks.items(), c.broken);
    EXPECT_EQ(site.state.brokenLinkPages.size(), site.state.brokenLinks.size());
    EXPECT_EQ(site.host.events, c.events);
    EXPECT_EQ(fs.readCount(u"/site/c.html"), error.empty() ? 1 : 0);
    // An error ends the command before orphan detection.
    if (!error.empty()) {
      EXPECT_TRUE(site.state.orphans.empty());
    }
  }
}

// The literal survey and the engine agree on each vanishing step too.
TEST(Fault, VanishingPagesGiveTheLiteralSurveysLists) {
  for (const Call call : {Call::FileExists, Call::ReadFile}) {
    Texts lists[2][4];
    std::u16string errors[2];
    for (int literal = 0; literal < 2; ++literal) {
      MemoryFileSystem fs(PathStyle::Windows, u"C:\\");
      fs.addFile(u"C:\\s\\a.html", "<img src=\"x.gif\"><a href=\"#top\">t</a>");
      fs.addFile(u"C:\\s\\b.html", "<a href=\"#top\">t</a><a href=\"#TOP\">T</a>");
      Site site(fs, u"C:\\s");
      site.open();
      onceAfter(fs, call, u"C:\\s\\a.html", [&] { fs.remove(u"C:\\s\\a.html"); });
      try {
        if (literal) {
          oracle::LiteralSurvey survey(site.state, fs, site.host);
          survey.HTMLALL();
        } else {
          site.survey.HTMLALL();
        }
      } catch (const EngineError& e) {
        errors[literal] = e.message();
      }
      lists[literal][0] = site.state.linkedList.items();
      lists[literal][1] = site.state.markerColumn.items();
      lists[literal][2] = site.state.brokenLinks.items();
      lists[literal][3] = site.host.events;
    }
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(errors[0], errors[1]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(lists[0][k], lists[1][k]) << k;
  }
}

// A page that exists but cannot be read ends the full survey and the marker
// pass with the file-open error, whether pages are read in turn or ahead on
// worker threads; the pages after it are not taken into the lists.
TEST(Fault, UnreadablePageEndsEveryPassTheSameWayReadAheadOrNot) {
  for (const unsigned threads : {0u, 1u, 3u}) {
    SCOPED_TRACE(threads);
    MemoryFileSystem memory(PathStyle::Posix, u"/");
    for (int p = 0; p < 20; ++p) {
      memory.addFile(
          u"/site/p" + fromNativeName(std::to_string(p / 10) + std::to_string(p % 10)) + u".html",
          "<img src=\"i" + std::to_string(p) + ".gif\">&&&");
    }
    memory.denyRead(u"/site/p07.html");
    testing::LockedFileSystem fs(memory);
    Site site(fs, u"/site");
    site.survey.setReadAheadThreads(threads);
    site.open();
    const std::u16string error = site.surveyAll();
    EXPECT_TRUE(startsWith(error, u"ファイル /site/p07.html は開けません。 "))
        << utf16ToUtf8(error);
    EXPECT_EQ(site.state.linkedList.size(), 7u);
    EXPECT_EQ(site.state.markerColumn.size(), 7u);
    EXPECT_TRUE(site.state.orphans.empty());

    site.state.markerColumn.append(u"stale");
    EXPECT_THROW(site.survey.HTMLALL0(), EngineError);
    EXPECT_EQ(site.state.markerColumn.size(), 7u);
  }
}

// The folder vanishes, or can no longer be entered, before a re-read: the
// re-read fails with the error, and the list keeps its entries and the user's
// selection, so a later command acts on what the user chose. A survey on the
// stale lists reports every selected page as missing, moves nothing and ends
// with the same error when it re-reads the folder file list.
TEST(Fault, FolderThatVanishesBeforeAReRead) {
  struct Case {
    const char* name;
    bool denyOnly;    // the folder stays but cannot be entered
    bool afterEnter;  // it vanishes between entering it and listing it
  };
  for (const Case c : {Case{"vanished", false, false}, Case{"denied", true, false},
                       Case{"vanished after entering", false, true}}) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs(PathStyle::Windows, u"C:\\");
    fs.addFile(u"C:\\site\\a.html", "<img src=\"x.gif\">");
    fs.addFile(u"C:\\site\\b.html");
    fs.addFile(u"C:\\site\\x.gif");
    fs.addFile(u"C:\\site\\y.gif");
    Site site(fs, u"C:\\site");
    site.open();
    site.state.pageList.items().setSelected(0, false);
    int changes = 0;
    site.state.folderFileList.setOnChange([&] { ++changes; });

    if (c.afterEnter) {
      onceAfter(fs, Call::SetCurrentDirectory, u"C:\\site", [&] { fs.remove(u"C:\\site"); });
    } else if (c.denyOnly) {
      fs.denyEnter(u"C:\\site");
    } else {
      fs.remove(u"C:\\site");
    }
    EXPECT_THROW(site.state.folderFileList.update(), EngineError);
    EXPECT_THROW(site.state.pageList.update(), EngineError);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(site.state.folderFileList.items().items(),
              (Texts{u"a.html", u"b.html", u"x.gif", u"y.gif"}));
    EXPECT_EQ(site.state.pageList.items().selectedItems(), Texts{u"b.html"});

    // The survey and orphan detection run on the stale lists; the command's
    // closing re-read of the folder file list then fails the same way and
    // ends it before the beep.
    const std::u16string error = site.surveyAll();
    EXPECT_TRUE(startsWith(error, u"フォルダ C:\\site に移動できません。 ")) << utf16ToUtf8(error);
    if (c.denyOnly) {
      // Pages of a folder that cannot be entered still exist; b.html reads as empty.
      EXPECT_EQ(site.state.markerColumn.items(), Texts{u"-"});
    } else {
      EXPECT_EQ(site.host.events, (Texts{u"beep", u"error:b.htmlがありません。"}));
      EXPECT_TRUE(site.state.markerColumn.empty());
    }
    // The snapshot's files stay orphans: no link was read.
    EXPECT_EQ(site.state.orphans.items(), (Texts{u"x.gif", u"y.gif"}));
  }
}

// A file that appears after the listing is in no list until the next re-read,
// so it is never an orphan and a page among them is not surveyed; a link to it
// finds it, since the existence test asks the file system.
TEST(Fault, FileThatAppearsAfterTheListing) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/a.html", "<img src=\"late.gif\"><img src=\"never.gif\">");
  Site site(fs, u"/site");
  site.open();
  fs.addFile(u"/site/late.gif");
  fs.addFile(u"/site/late.html", "<img src=\"from-late-page.gif\">");
  fs.addFile(u"/site/stray.gif");
  EXPECT_TRUE(site.surveyAll().empty());
  EXPECT_EQ(site.state.linkedList.items(), (Texts{u"late.gif", u"never.gif"}));
  EXPECT_EQ(site.state.brokenLinks.items(), Texts{u"never.gif"});
  EXPECT_EQ(site.state.markerColumn.size(), 1u);
  EXPECT_TRUE(site.state.orphans.empty());

  // The next re-read takes them in.
  site.state.folderFileList.update();
  site.state.pageList.update();
  site.state.pageList.items().selectAll();
  EXPECT_TRUE(site.surveyAll().empty());
  EXPECT_EQ(site.state.orphans.items(), Texts{u"stray.gif"});
  EXPECT_EQ(site.state.markerColumn.size(), 2u);
}

#ifndef _WIN32

}  // namespace
}  // namespace sweepkit

#include <sys/stat.h>
#include <unistd.h>

namespace sweepkit {
namespace {

// Real files in a fresh temporary folder, removed afterwards (POSIX: symbolic
// links and names with any bytes).
class RealFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = std::filesystem::temp_directory_path() /
             ("sweepkit-fault-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root);
    m_fs = newNativeFileSystem();
  }
  void TearDown() override { std::filesystem::remove_all(m_root); }
  void write(const std::string& name, const std::string& content = {}) {
    std::ofstream(m_root / name, std::ios::binary) << content;
  }
  std::u16string base() const { return fromNativeName(m_root.string()); }
  // Every entry of the folder, symbolic links not followed.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_root)) {
      names.insert(e.path().filename().string());
    }
    return names;
  }

  std::filesystem::path m_root;
  std::unique_ptr<FileSystem> m_fs;
};

// Symbolic link loops under the base folder (a link to itself, two links that
// point at each other, a folder link back to the base folder) are no plain
// files: not listed, and links to them are broken. A selected page that is
// replaced by a loop after the listing is a missing page. Nothing hangs.
TEST_F(RealFaults, SymbolicLinkLoopsUnderTheBaseFolder) {
  write("index.html",
        "<img src=\"self.gif\"><img src=\"ping.gif\"><img src=\"up/up/up/real.gif\">"
        "<img src=\"up/self.gif\">");
  write("real.gif");
  write("later.html", "<img src=\"real.gif\">");
  std::filesystem::create_symlink("self.gif", m_root / "self.gif");
  std::filesystem::create_symlink("pong.gif", m_root / "ping.gif");
  std::filesystem::create_symlink("ping.gif", m_root / "pong.gif");
  std::filesystem::create_directory_symlink(".", m_root / "up");
  const std::set<std::string> before = entries();

  for (const unsigned threads : {0u, 2u}) {
    SCOPED_TRACE(threads);
    Site site(*m_fs, base());
    site.survey.setReadAheadThreads(threads);
    site.open();
    EXPECT_EQ(site.state.folderFileList.items().items(),
              (Texts{u"index.html", u"later.html", u"real.gif"}));
    if (threads == 2) {
      std::filesystem::remove(m_root / "later.html");
      std::filesystem::create_symlink("later.html", m_root / "later.html");
    }
    EXPECT_TRUE(site.surveyAll().empty());
    EXPECT_EQ(site.state.brokenLinks.items(), (Texts{u"self.gif", u"ping.gif", u"up/self.gif"}));
    // With later.html gone no page links real.gif by its own name ("up/up/up/real.gif" is another
    // path).
    EXPECT_EQ(site.state.orphans.items(), threads == 2 ? Texts{u"real.gif"} : Texts{});
    // The missing-page report for later.html, and the command's closing beep.
    EXPECT_EQ(site.host.events.size(), threads == 2 ? 3u : 1u);
  }
  std::set<std::string> after = entries();
  after.erase("later.html");
  std::set<std::string> expected = before;
  expected.erase("later.html");
  EXPECT_EQ(after, expected);
}

// Names with a newline, a double quote, "%" or bytes that are not UTF-8 are
// listed as they are, reach their files again through the file system, and
// are compared as plain text: "%41" is no escape. A page with such a name is
// read like any other.
TEST_F(RealFaults, OddFileNames) {
  write("new\nline.html", "<img src=\"100%.gif\"><img src=\"A.gif\"><a href=\"#x\">x</a>");
  write("say \"hi\".html", "<img src=\"tab\there.gif\">&&&");
  write("100%.gif");
  write("%41.gif");
  write("tab\there.gif");
  write("bad\xFF\xFE.gif");
  write("\xE6\x97\xA5\x83.gif");  // a UTF-8 lead byte cut short
  const std::set<std::string> before = entries();

  Site site(*m_fs, base());
  site.open();
  EXPECT_EQ(site.state.pageList.items().items(), (Texts{u"new\nline.html", u"say \"hi\".html"}));
  EXPECT_TRUE(site.surveyAll().empty());
  EXPECT_EQ(site.state.markerColumn.items(), (Texts{u"-", u"found"}));
  EXPECT_EQ(site.state.linkedList.items(), (Texts{u"100%.gif", u"A.gif", u"#x", u"tab\there.gif"}));
  EXPECT_EQ(site.state.brokenLinks.items(), (Texts{u"A.gif", u"#x"}));
  EXPECT_EQ(site.state.brokenLinkPages.items(), (Texts{u"new\nline.html", u"new\nline.html"}));
  ASSERT_EQ(site.state.orphans.size(), 3u);
  EXPECT_EQ(site.state.orphans.at(0), u"%41.gif");
  for (const std::u16string& name : site.state.folderFileList.items().items()) {
    EXPECT_TRUE(m_fs->fileExists(pagePath(site.state.KIJUNDIR, name, PathStyle::Posix)))
        << toNativeName(name);
  }
  for (std::size_t i = 1; i < site.state.orphans.size(); ++i) {
    EXPECT_TRUE(hasLoneSurrogate(site.state.orphans.at(i)));
  }
  EXPECT_EQ(entries(), before);
}

// A page put back after the listing as something that is not a plain file (a
// named pipe with no writer, a link to an endless device) exists but cannot be
// read: the survey ends with the file-open error instead of waiting forever or
// reading without end, in turn or ahead on worker threads.
TEST_F(RealFaults, PageReplacedByAPipeOrADeviceAfterTheListing) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> replace;
  };
  const Case cases[] = {
      {"named pipe", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
      {"link to /dev/zero",
       [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); }},
  };
  for (const Case& c : cases) {
    for (const unsigned threads : {0u, 2u}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      write("a.html", "<img src=\"a.gif\">");
      write("b.html", "<img src=\"b.gif\">");
      write("c.html", "<img src=\"c.gif\">");
      Site site(*m_fs, base());
      site.survey.setReadAheadThreads(threads);
      site.open();
      std::filesystem::remove(m_root / "b.html");
      c.replace(m_root / "b.html");
      const std::u16string error = site.surveyAll();
      EXPECT_EQ(error.rfind(u"ファイル " + base() + u"/b.html は開けません。 ", 0), 0u)
          << utf16ToUtf8(error);
      EXPECT_EQ(site.state.linkedList.items(), Texts{u"a.gif"});
      EXPECT_THROW(m_fs->readFile(base() + u"/b.html"), EngineError);
      std::filesystem::remove(m_root / "b.html");
    }
  }
}

#endif  // _WIN32

}  // namespace
}  // namespace sweepkit
