#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "example_site.h"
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

using testing::RecordingHost;
using Texts = std::vector<std::u16string>;

std::string u8(std::u16string_view text) { return utf16ToUtf8(text); }

// A site folder on some file system with its survey session, opened the way
// the window opens on its start folder: both lists read, every page selected.
struct Site {
  Site(FileSystem& fs, std::u16string base)
      : fs(fs), session(fs, host), state(session.state()), survey(session.survey()) {
    state.KIJUNDIR = std::move(base);
  }
  void open() { session.openFolder(std::u16string(state.KIJUNDIR)); }
  // The survey command: full survey, orphan detection, the folder file list
  // re-read, every orphan selected, both counts and the closing beep.
  void surveyAll() { session.surveyCommand(); }
  FileSystem& fs;
  RecordingHost host;
  SurveySession session;
  SurveyState& state;
  Survey& survey;
};

using testing::kExampleIndex;
using testing::kExamplePage2;

void expectWorkedExampleResult(const SurveyState& state) {
  EXPECT_EQ(state.linkedList.items(), (Texts{u"img/b1.gif", u"img/logo.gif", u"img/b1_on.gif",
                                             u"img/bg.gif", u"data/list.pdf"}));
  EXPECT_EQ(state.markerColumn.items(), (Texts{u"found", u"-"}));
  EXPECT_EQ(state.brokenLinks.items(), Texts{u"img/b1_on.gif"});
  EXPECT_EQ(state.brokenLinkPages.items(), Texts{u"index.html"});
  EXPECT_EQ(state.orphans.items(), Texts{u"old.gif"});
}

// Orphan detection over a folder of many files (whose paths are worked out on
// a thread of their own) finds what it finds over them one by one: the files
// linked in another letter case and the page are no orphans.
TEST(Survey, OrphansOfAManyFileFolderAreTheSameWithThreads) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  std::string index;
  Texts expected;
  for (int i = 0; i < 5000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.gif", i);
    fs.addFile(u"/site/" + utf8ToUtf16(name));
    if (i % 2) {
      std::string upper(name);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      index += "<img src=\"" + upper + "\">";
    } else {
      expected.push_back(utf8ToUtf16(name));
    }
  }
  fs.addFile(u"/site/index.html", index);
  for (const unsigned threads : {0u, 2u}) {
    Site site(fs, u"/site");
    site.survey.setReadAheadThreads(threads);
    site.open();
    site.surveyAll();
    EXPECT_EQ(site.state.orphans.items(), expected) << threads;
  }
}

TEST(Survey, WorkedExampleInWindowsStyle) {
  MemoryFileSystem fs(PathStyle::Windows, u"C:\\");
  fs.addFile(u"C:\\site\\index.html", kExampleIndex);
  fs.addFile(u"C:\\site\\page2.html", kExamplePage2);
  fs.addFile(u"C:\\site\\old.gif");
  for (const char16_t* f : {u"bg.gif", u"b1.gif", u"logo.gif"}) {
    fs.addFile(std::u16string(u"C:\\site\\img\\") + f);
  }
  fs.addFile(u"C:\\site\\data\\list.pdf");
  Site site(fs, u"C:\\site");
  site.open();
  site.surveyAll();
  expectWorkedExampleResult(site.state);
  EXPECT_EQ(site.host.errors.size(), 0u);
}

// The same site as real files in a temporary folder.
class RealFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root =
        std::filesystem::temp_directory_path() /
        ("sweepkit-survey-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root);
    m_fs = newNativeFileSystem();
  }
  void TearDown() override {
    // The survey made the folder the current directory, which Windows cannot remove.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(m_root);
  }
  void write(const std::string& relative, const std::string& content = {}) {
    const auto path = m_root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  // The folder as the engine names it: its native bytes on POSIX, its UTF-16 on Windows.
  std::u16string base() const {
#ifdef _WIN32
    return m_root.u16string();
#else
    return fromNativeName(m_root.string());
#endif
  }

  std::filesystem::path m_root;
  std::unique_ptr<FileSystem> m_fs;
};

TEST_F(RealFolder, WorkedExample) {
  write("index.html", kExampleIndex);
  write("page2.html", kExamplePage2);
  write("old.gif");
  write("img/bg.gif");
  write("img/b1.gif");
  write("img/logo.gif");
  write("data/list.pdf");
  Site site(*m_fs, base());
  site.open();
  site.surveyAll();
  expectWorkedExampleResult(site.state);
}

#ifndef _WIN32
// POSIX names are bytes, and any user may make symbolic links.
TEST_F(RealFolder, NamesThatAreNotUtf8RoundTrip) {
  const std::string sjisName = "\x83\x5A\x83\x43\x83\x6F\x81\x5B.jpg";  // not UTF-8
  write(sjisName);
  write("\x83\x7A.jpg");
  write("index.html", "<img src=\"\xE3\x82\xBB.jpg\">\n");
  Site site(*m_fs, base());
  site.open();
  site.surveyAll();
  ASSERT_EQ(site.state.orphans.size(), 2u);
  for (const std::u16string& orphan : site.state.orphans.items()) {
    EXPECT_TRUE(hasLoneSurrogate(orphan));
    EXPECT_TRUE(std::filesystem::exists(m_root / toNativeName(orphan)));
    EXPECT_TRUE(m_fs->fileExists(pagePath(site.state.KIJUNDIR, orphan, PathStyle::Posix)));
  }
}

TEST_F(RealFolder, SymbolicLinksAreFollowedAndLoopsDoNotHang) {
  write("index.html", "<img src=\"alias.gif\"><img src=\"loop/x.gif\"><img src=\"dangling.gif\">");
  write("real.gif");
  std::filesystem::create_symlink(m_root / "real.gif", m_root / "alias.gif");
  std::filesystem::create_directory_symlink(m_root, m_root / "loop");
  std::filesystem::create_symlink(m_root / "nothing.gif", m_root / "dangling.gif");
  Site site(*m_fs, base());
  site.open();
  site.surveyAll();
  EXPECT_EQ(site.state.brokenLinks.items(), (Texts{u"loop/x.gif", u"dangling.gif"}));
  // The dangling link is no plain file, so it is in no list; the real file is reached by name only.
  EXPECT_EQ(site.state.folderFileList.items().items(),
            (Texts{u"alias.gif", u"index.html", u"real.gif"}));
  EXPECT_EQ(site.state.orphans.items(), Texts{u"real.gif"});
}
#endif

// Whether a link that differs from its file only in letter case names it is
// the file system's answer: Windows ignores case, Linux does not.
TEST_F(RealFolder, LetterCaseOfLinksIsTheFileSystems) {
  write("index.html", "<img src=\"A.GIF\"><img src=\"Img/B.gif\"><img src=\"a.gif\">");
  write("a.gif");
  write("img/b.gif");
  Site site(*m_fs, base());
  site.open();
  site.surveyAll();
  // "a.gif" and "A.GIF" are two links: registration compares exactly.
  EXPECT_EQ(site.state.linkedList.items(), (Texts{u"A.GIF", u"Img/B.gif", u"a.gif"}));
#if defined(_WIN32)
  EXPECT_EQ(site.state.brokenLinks.items(), Texts{});
#elif defined(__linux__)
  EXPECT_EQ(site.state.brokenLinks.items(), (Texts{u"A.GIF", u"Img/B.gif"}));
#endif
  EXPECT_EQ(site.state.orphans.items(), Texts{});
}

#ifdef _WIN32
// The base folder is a drive path in Windows style, as the folder controls give it.
TEST_F(RealFolder, SurveyOfAFolderReachedAsADrivePath) {
  const std::u16string folder = base();
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder.substr(1, 2), u":\\") << u8(folder);
  EXPECT_EQ(folder.find(u'/'), std::u16string::npos) << u8(folder);
  write("sub/index.html",
        "<img src=\"../up.gif\"><img src=\"img\\in.gif\"><img src=\"/top.gif\"><img "
        "src=\"gone.gif\">");
  write("up.gif");
  write("sub/top.gif");
  write("sub/img/in.gif");
  Site site(*m_fs, folder + u"\\sub");
  site.open();
  site.surveyAll();
  // "../" climbs to the parent folder, a backslash separates as "/" does, and
  // "/top.gif" joins as "<base>\\top.gif", which the file system reads as
  // "<base>\top.gif". Orphan detection compares texts, though, so top.gif,
  // reached only by that link, is still an orphan.
  EXPECT_EQ(site.state.brokenLinks.items(), Texts{u"gone.gif"});
  EXPECT_EQ(site.state.orphans.items(), Texts{u"top.gif"});
  EXPECT_EQ(m_fs->currentDirectory(), folder + u"\\sub");
}

// A drive root as the base folder: "Y:\\" ends in its separator, so every page
// path and every joined link holds two separators in a row, and the file
// system takes them as they are. SWEEPKIT_TEST_DRIVE_ROOT names a drive that
// holds nothing else (scripts/windows-test.sh maps one under Wine).
TEST(DriveRoot, SurveyWithADriveRootAsBaseFolder) {
  const char* root = std::getenv("SWEEPKIT_TEST_DRIVE_ROOT");
  if (!root) GTEST_SKIP() << "no scratch drive";
  const std::filesystem::path drive(root);
  const std::vector<std::string> files = {"index.htm", "a.gif", "old.gif", "img/b.gif"};
  for (const std::string& name : files) {
    std::filesystem::create_directories((drive / name).parent_path());
    std::ofstream(drive / name, std::ios::binary)
        << (name == "index.htm"
                ? "<img src=\"a.gif\"><img src=\"img/b.gif\"><a href=\"gone.gif\">&&&"
                : "");
  }
  const auto fs = newNativeFileSystem();
  Site site(*fs, utf8ToUtf16(root));
  ASSERT_EQ(site.state.KIJUNDIR.size(), 3u);
  site.open();
  site.surveyAll();
  EXPECT_TRUE(fs->fileExists(pagePath(site.state.KIJUNDIR, u"index.htm", PathStyle::Windows)));
  EXPECT_EQ(pagePath(site.state.KIJUNDIR, u"index.htm", PathStyle::Windows).substr(1),
            u":\\\\index.htm");
  EXPECT_EQ(site.state.pageList.items().items(), Texts{u"index.htm"});
  EXPECT_EQ(site.state.markerColumn.items(), Texts{u"found"});
  EXPECT_EQ(site.state.linkedList.items(), (Texts{u"a.gif", u"img/b.gif", u"gone.gif"}));
  EXPECT_EQ(site.state.brokenLinks.items(), Texts{u"gone.gif"});
  EXPECT_EQ(site.state.orphans.items(), Texts{u"old.gif"});
  EXPECT_EQ(site.host.errors.size(), 0u);
  for (const std::string& name : files) std::filesystem::remove(drive / name);
  std::filesystem::remove(drive / "img");
}
#endif

TEST_F(RealFolder, ReadAheadGivesTheSameListsAsReadingInTurn) {
  std::mt19937 rng(5);
  const char* pieces[] = {"<img src=\"", "<a href=\"",   "\"",      "a.gif",    "b.gif",
                          "#top",        "name=\"top\"", "p7.html", "../x.gif", "&&&",
                          "A-Z.wav",     "gone.gif",     "\">",     " "};
  for (int p = 0; p < 150; ++p) {
    std::string content;
    for (int k = 0; k < 60; ++k) content += pieces[rng() % std::size(pieces)];
    write("p" + std::to_string(p) + ".html", content);
  }
  write("a.gif");
  write("A.wav");
  Site inTurn(*m_fs, base());
  Site ahead(*m_fs, base());
  inTurn.survey.setReadAheadThreads(0);
  ahead.survey.setReadAheadThreads(3);
  for (Site* site : {&inTurn, &ahead}) site->open();
  std::filesystem::remove(m_root / "p42.html");  // vanishes after listing
  for (Site* site : {&inTurn, &ahead}) site->surveyAll();
  EXPECT_GT(inTurn.state.linkedList.size(), 10u);
  EXPECT_EQ(ahead.state.linkedList.items(), inTurn.state.linkedList.items());
  EXPECT_EQ(ahead.state.markerColumn.items(), inTurn.state.markerColumn.items());
  EXPECT_EQ(ahead.state.brokenLinks.items(), inTurn.state.brokenLinks.items());
  EXPECT_EQ(ahead.state.brokenLinkPages.items(), inTurn.state.brokenLinkPages.items());
  EXPECT_EQ(ahead.state.orphans.items(), inTurn.state.orphans.items());
  EXPECT_EQ(ahead.host.events, (Texts{u"beep", u"error:p42.htmlがありません。", u"beep"}));
  EXPECT_EQ(ahead.host.events, inTurn.host.events);
}

// A page that a worker has read but that is gone when its turn comes adds no
// links, and a later page still registers the links the two share, whether
// the same worker read both or another one did (a worker leaves out texts
// that it or another worker sent for an earlier page).
TEST(Survey, PageGoneAfterItWasReadAheadLeavesLaterPagesWhole) {
  // Reads pass through; the survey's test of a.html waits until the worker has
  // read a.html and b.html, then finds a.html gone.
  class VanishingPage : public FileSystem {
   public:
    explicit VanishingPage(FileSystem& inner) : m_inner(inner) {}
    PathStyle style() const override { return m_inner.style(); }
    bool concurrentReads() const override { return true; }
    std::vector<DirEntry> listFolder(std::u16string_view path) override {
      return m_inner.listFolder(path);
    }
    bool fileExists(std::u16string_view path) override {
      if (path != u"/site/a.html" || !m_surveying) return m_inner.fileExists(path);
      std::unique_lock<std::mutex> lock(m_mutex);
      m_read.wait_for(lock, std::chrono::seconds(20), [&] { return m_reads >= 2; });
      return false;
    }
    std::string readFile(std::u16string_view path) override {
      std::string bytes = m_inner.readFile(path);
      std::lock_guard<std::mutex> lock(m_mutex);
      if (path == u"/site/a.html" || path == u"/site/b.html") ++m_reads;
      m_read.notify_all();
      return bytes;
    }
    std::optional<std::uint64_t> fileSize(std::u16string_view path) override {
      return m_inner.fileSize(path);
    }
    void setCurrentDirectory(std::u16string_view path) override {
      m_inner.setCurrentDirectory(path);
    }
    std::u16string currentDirectory() override { return m_inner.currentDirectory(); }
    bool m_surveying = false;

   private:
    FileSystem& m_inner;
    std::mutex m_mutex;
    std::condition_variable m_read;
    int m_reads = 0;
  };
  for (const unsigned threads : {1u, 2u}) {
    MemoryFileSystem memory(PathStyle::Posix, u"/");
    memory.addFile(u"/site/a.html", "<img src=\"gone.gif\"><img src=\"x.gif\">");
    memory.addFile(u"/site/b.html", "<img src=\"x.gif\"><img src=\"gone.gif\">");
    memory.addFile(u"/site/x.gif");
    testing::LockedFileSystem locked(memory);
    VanishingPage fs(locked);
    Site site(fs, u"/site");
    site.survey.setReadAheadThreads(threads);
    site.open();
    fs.m_surveying = true;
    site.surveyAll();
    EXPECT_EQ(site.state.linkedList.items(), (Texts{u"x.gif", u"gone.gif"})) << threads;
    EXPECT_EQ(site.state.brokenLinks.items(), Texts{u"gone.gif"}) << threads;
    EXPECT_EQ(site.state.brokenLinkPages.items(), Texts{u"b.html"}) << threads;
    EXPECT_EQ(site.state.markerColumn.items(), Texts{u"-"}) << threads;
  }
}

// A site in Windows style under C:\site\sub for the rule tables below.
struct SubSite {
  SubSite() : fs(PathStyle::Windows, u"C:\\"), site(fs, u"C:\\site\\sub") {}
  void page(const std::u16string& name, const std::string& content) {
    fs.addFile(u"C:\\site\\sub\\" + name, content);
  }
  void file(const std::u16string& relative) { fs.addFile(u"C:\\site\\sub\\" + relative); }
  Site& run() {
    site.open();
    site.surveyAll();
    return site;
  }
  MemoryFileSystem fs;
  Site site;
};

// Pages read ahead and not yet registered hold no more page bytes than the
// read-ahead's allowance, however many threads read and however far the
// registration lags: the file system below holds the survey at each page until
// as many pages are read as the allowance lets through, and records the bytes
// of the pages read from the one the survey is at onwards.
TEST(Survey, ReadAheadHoldsNoMoreBytesThanItsAllowance) {
  static constexpr std::size_t kPages = 12;
  static constexpr std::size_t kPageBytes = 64 * 1024;
  static constexpr std::size_t kAhead = 3;  // pages the allowance holds
  MemoryFileSystem memory(PathStyle::Posix, u"/");
  auto pathOf = [](std::size_t i) {
    return u"/site/p" + fromNativeName(std::to_string(10 + i)) + u".htm";
  };
  for (std::size_t i = 0; i < kPages; ++i) {
    std::string page = "<img src=\"i" + std::to_string(i) + ".gif\">";
    page.resize(kPageBytes, ' ');
    memory.addFile(pathOf(i), page);
  }
  struct PacedFileSystem : testing::LockedFileSystem {
    using LockedFileSystem::LockedFileSystem;
    std::function<std::u16string(std::size_t)> pathOf;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> read = std::vector<bool>(kPages);
    std::size_t reads = 0;
    std::size_t current = 0;  // the page the survey is at
    std::size_t peak = 0;     // most bytes of pages read from `current` on
    bool stalled = false;
    std::optional<std::size_t> pageIndex(std::u16string_view path) {
      for (std::size_t i = 0; i < kPages; ++i) {
        if (path == pathOf(i)) return i;
      }
      return std::nullopt;
    }
    std::string readFile(std::u16string_view path) override {
      std::string bytes = LockedFileSystem::readFile(path);
      if (const auto i = pageIndex(path)) {
        std::lock_guard<std::mutex> lock(mutex);
        read[*i] = true;
        ++reads;
        std::size_t held = 0;
        for (std::size_t j = current; j < kPages; ++j) held += read[j] ? kPageBytes : 0;
        peak = std::max(peak, held);
        changed.notify_all();
      }
      return bytes;
    }
    bool fileExists(std::u16string_view path) override {
      if (const auto k = pageIndex(path)) {  // the survey is about to register page k
        std::unique_lock<std::mutex> lock(mutex);
        current = *k;
        const std::size_t wanted = std::min(*k + kAhead, kPages);
        if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return reads >= wanted; })) {
          stalled = true;
        }
      }
      return LockedFileSystem::fileExists(path);
    }
  } fs(memory);
  fs.pathOf = pathOf;
  Site site(fs, u"/site");
  site.survey.setReadAheadThreads(4);
  site.survey.setReadAheadBytes(kAhead * kPageBytes);
  site.open();
  site.surveyAll();
  EXPECT_FALSE(fs.stalled);
  EXPECT_EQ(fs.reads, kPages);
  // The allowance, and the page just registered until the survey moves on.
  EXPECT_LE(fs.peak, (kAhead + 1) * kPageBytes);
  EXPECT_EQ(site.state.linkedList.size(), kPages);
  EXPECT_EQ(site.state.markerColumn.size(), kPages);
}

TEST(Survey, RegistrationListsEachTargetOnceAsFirstFound) {
  struct Case {
    const char* name;
    std::string page;
    Texts linked;
  } cases[] = {
      {"twice in one page", "<img src=\"a.gif\"><a href=\"a.gif\">", {u"a.gif"}},
      {"slash and backslash meet",
       "<img src=\"img/a.gif\"><img src=\"img\\a.gif\">",
       {u"img/a.gif"}},
      {"letter case differs",
       "<img src=\"img/A.gif\"><img src=\"img/a.gif\">",
       {u"img/A.gif", u"img/a.gif"}},
      {"page names never listed", "<a href=\"index.html\"><a href=\"other.htm#x\">", {}},
      {"page name in other case is a link", "<a href=\"INDEX.html\">", {u"INDEX.html"}},
      {"attribute names match exactly",
       "<IMG SRC=\"a.gif\"><a HREF=\"b.gif\"><img src =\"c\">",
       {}},
      {"keyword inside longer names",
       "<img lowsrc=\"a.gif\" data-src=\"b.gif\">",
       {u"a.gif", u"b.gif"}},
      {"unquoted value takes the next quoted one", "<img src=a.gif alt=\"Photo\">", {u"Photo"}},
      {"empty value", "<img src=\"\">", {u""}},
      {"keyword with no quote after it", "<img src=a.gif>", {u""}},
      {"pass order",
       "<body background=\"d.gif\"><a href=\"c.gif\" onmouseover=\"f('x', 'b.gif')\">"
       "<img src=\"a.gif\">",
       {u"a.gif", u"b.gif", u"c.gif", u"d.gif"}},
      {"handler without comma runs on", "<a onmouseover=\"go()\">x</a><i title='t1'>", {u"t1"}},
      {"shorthand expands",
       "<a href=\"A-Z.wav\">",
       {u"A.wav", u"B.wav", u"C.wav", u"D.wav", u"E.wav", u"F.wav", u"G.wav", u"H.wav", u"I.wav",
        u"J.wav", u"K.wav", u"L.wav", u"M.wav", u"N.wav", u"O.wav", u"P.wav", u"Q.wav", u"R.wav",
        u"S.wav", u"T.wav", u"U.wav", u"V.wav", u"W.wav", u"X.wav", u"Y.wav", u"Z.wav"}},
  };
  for (const Case& c : cases) {
    SubSite s;
    s.page(u"index.html", c.page);
    s.page(u"other.htm", "");
    s.site.open();
    s.site.state.pageList.items().setSelected(1, false);  // other.htm protects unselected
    s.site.survey.HTMLALL();
    EXPECT_EQ(s.site.state.linkedList.items(), c.linked) << c.name;
  }
}

TEST(Survey, MarkerIsSearchedInTheTextAsLoaded) {
  SubSite s;
  s.page(u"a.html", "<a href=\"x&&&y\">");  // expansion splits the marker away
  s.page(u"b.html", "<a href=\"x&&\">");
  s.page(u"c.html", "Ｘ漢字Ｙ");
  Site& site = s.run();
  EXPECT_EQ(site.state.markerColumn.items(), (Texts{u"found", u"-", u"-"}));
  site.state.markerText = u"漢字";
  site.survey.HTMLALL();
  EXPECT_EQ(site.state.markerColumn.items(), (Texts{u"-", u"-", u"found"}));
  site.state.markerText.clear();
  site.survey.HTMLALL();
  EXPECT_EQ(site.state.markerColumn.items(), (Texts{u"-", u"-", u"-"}));
}

TEST(Survey, BrokenLinkRules) {
  SubSite s;
  s.page(u"index.html",
         "<a href=\"http://x/y.gif\"><a href=\"https://x/\"><a href=\"mailto:info\">"
         "<a href=\"http_notes.txt\"><a href=\"#TOP\"><a href=\"#top\"><a href=\"#Top\">"
         "<a href=\"#\"><a href=\"#sec\"><img src=\"\"><a href=\"img\"><a href=\"img/\">"
         "<img src=\"A.GIF\"><img src=\"x$y.gif\"><a href=\"gone.gif\"><a href=\"page.html#p\">"
         "<p name=\"top\"> NAME=\"Top\" name='sec' id=\"sec\"");
  s.page(u"second.html", "<a href=\"#top\"><a href=\"#second\"><a href=\"gone.gif\">");
  s.file(u"http_notes.txt");
  s.file(u"a.gif");
  s.file(u"img\\pic.gif");
  s.fs.addFile(u"C:\\site\\sub\\page.html");
  Site& site = s.run();
  EXPECT_EQ(site.state.brokenLinks.items(),
            (Texts{u"", u"x$y.gif", u"http://x/y.gif", u"https://x/", u"mailto:info", u"#Top", u"#",
                   u"#sec", u"img", u"img/", u"gone.gif", u"#second"}));
  EXPECT_EQ(site.state.brokenLinkPages.items(),
            (Texts{u"index.html", u"index.html", u"index.html", u"index.html", u"index.html",
                   u"index.html", u"index.html", u"index.html", u"index.html", u"index.html",
                   u"index.html", u"second.html"}));
}

TEST(Survey, AnchorLinkIsTestedAgainstTheFirstPageThatHoldsIt) {
  SubSite s;
  s.page(u"a.html", "<a href=\"#top\">");  // lacks the anchor
  s.page(u"b.html", "<a href=\"#top\"><a name=\"top\">");
  Site& site = s.run();
  EXPECT_EQ(site.state.brokenLinks.items(), Texts{u"#top"});
  EXPECT_EQ(site.state.brokenLinkPages.items(), Texts{u"a.html"});
}

// Every in-page link of a page is tested against one loading of that page, and
// each gives what a fresh loading would: names met only inside a longer word,
// a name holding a double quote (a handler value may), the empty name, and
// name=" with no closing quote.
TEST(Survey, InPageLinksLoadThePageOnce) {
  SubSite s;
  std::string page =
      "<a href=\"#\"><p myname=\"inner\"><a href=\"#inner\"><a name=\"\">"
      "<a onmouseover=\"sw('a', '#q\"t')\"><p name=\"q\"t\"><a href=\"#q\">"
      "<a href=\"#t\"><a href=\"#q&quot;t\">";
  for (int i = 0; i < 200; ++i) {
    page += "<a href=\"#s" + std::to_string(i) + "\">";
    if (i % 3 == 0) page += "<a name=\"s" + std::to_string(i) + "\">";
  }
  page += "<a href=\"#open\"> name=\"open";
  s.page(u"index.html", page);
  s.page(u"other.html", "<a href=\"#other\"><a href=\"#s1\"><a name=\"other\">");
  std::map<std::u16string, int> reads;
  s.fs.setHook([&](MemoryFileSystem::Call call, std::u16string_view path) {
    if (call == MemoryFileSystem::Call::ReadFile) ++reads[std::u16string(path)];
  });
  s.site.survey.setReadAheadThreads(0);
  Site& site = s.run();
  // The page scan's own reading, and one for the in-page links.
  EXPECT_EQ(reads[u"C:\\site\\sub\\index.html"], 2);
  EXPECT_EQ(reads[u"C:\\site\\sub\\other.html"], 2);

  Site slow(s.fs, u"C:\\site\\sub");
  slow.open();
  oracle::LiteralSurvey literal(slow.state, s.fs, slow.host);
  literal.HTMLALL();
  EXPECT_EQ(site.state.brokenLinks.items(), slow.state.brokenLinks.items());
  EXPECT_EQ(site.state.brokenLinkPages.items(), slow.state.brokenLinkPages.items());
  EXPECT_EQ(site.state.linkedList.items(), slow.state.linkedList.items());
  const Texts& broken = site.state.brokenLinks.items();
  auto isBroken = [&](std::u16string_view link) {
    return std::find(broken.begin(), broken.end(), link) != broken.end();
  };
  for (const std::u16string_view link : {u"#", u"#inner", u"#q\"t", u"#q", u"#s0", u"#other"}) {
    EXPECT_FALSE(isBroken(link)) << u8(link);
  }
  for (const std::u16string_view link : {u"#t", u"#q&quot;t", u"#open", u"#s1"}) {
    EXPECT_TRUE(isBroken(link)) << u8(link);
  }
}

TEST(Survey, OrphanRules) {
  SubSite s;
  s.page(u"index.html",
         "<img src=\"A.GIF\"><img src=\"ａ.gif\"><img src=\"q.gif?v=1\"><img src=\"./d.gif\">"
         "<img src=\"img/../e.gif\"><img src=\"f.gif#part\"><img src=\"../sub/g.gif\">"
         "<img src=\"C:\\site\\sub\\h.gif\"><img src=\"a#c.gif\">");
  s.page(u"unselected.html", "<img src=\"only-unselected.gif\">");
  for (const char16_t* f :
       {u"a.gif", u"Ａ.gif", u"q.gif", u"d.gif", u"e.gif", u"f.gif", u"g.gif", u"h.gif",
        u"only-unselected.gif", u"a#b.gif", u"#hash.gif", u"x$1.gif", u"x$2.gif", u"http.gif"}) {
    s.file(f);
  }
  s.site.open();
  s.site.state.pageList.items().setSelected(1, false);
  s.site.surveyAll();
  EXPECT_EQ(s.site.state.orphans.items(),
            (Texts{u"#hash.gif", u"d.gif", u"e.gif", u"http.gif", u"only-unselected.gif", u"q.gif",
                   u"x$1.gif", u"x$2.gif", u"Ａ.gif"}));

  // One link that normalises to the base folder protects every "$" file.
  s.page(u"index.html", "<img src=\"$x.gif\">");
  s.site.surveyAll();
  EXPECT_EQ(s.site.state.orphans.size(), 12u);
  for (const std::u16string& orphan : s.site.state.orphans.items()) {
    EXPECT_EQ(orphan.find(u'$'), std::u16string::npos) << u8(orphan);
  }
}

TEST(Survey, NoPageSelectedOnlyEmptiesTheLists) {
  SubSite s;
  s.page(u"index.html", "<img src=\"a.gif\">");
  s.file(u"a.gif");
  Site& site = s.run();
  EXPECT_EQ(site.state.linkedList.size(), 1u);
  site.state.pageList.items().clearSelection();
  site.surveyAll();
  EXPECT_TRUE(site.state.linkedList.empty());
  EXPECT_TRUE(site.state.markerColumn.empty());
  EXPECT_EQ(site.state.orphans.items(), Texts{u"a.gif"});
}

TEST(Survey, MissingPageIsReportedAndTheSurveyGoesOn) {
  SubSite s;
  s.page(u"a.html", "&&&");
  s.page(u"b.html", "<img src=\"x.gif\">");
  s.page(u"c.html", "-");
  s.site.open();
  s.fs.remove(u"C:\\site\\sub\\b.html");
  s.site.surveyAll();
  EXPECT_EQ(s.site.state.markerColumn.items(), (Texts{u"found", u"-"}));
  // The missing-page report, then the survey command's closing beep.
  EXPECT_EQ(s.site.host.events, (Texts{u"beep", u"error:b.htmlがありません。", u"beep"}));
  EXPECT_EQ(s.site.host.errors.at(0).first, u"エラー");
  EXPECT_TRUE(s.site.state.linkedList.empty());

  s.site.session.markerPass();
  EXPECT_EQ(s.site.state.markerColumn.items(), (Texts{u"found", u"-"}));
  EXPECT_EQ(s.site.host.beeps, 3);
}

TEST(Survey, UnreadablePageEndsTheSurveyAndKeepsTheLists) {
  SubSite s;
  s.page(u"a.html", "<img src=\"one.gif\">");
  s.page(u"b.html", "<img src=\"two.gif\">");
  s.page(u"c.html", "<img src=\"three.gif\">");
  s.fs.denyRead(u"C:\\site\\sub\\b.html");
  s.site.open();
  try {
    s.site.survey.HTMLALL();
    FAIL() << "no error";
  } catch (const EngineError& e) {
    EXPECT_EQ(e.message().rfind(u"ファイル C:\\site\\sub\\b.html は開けません。 ", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(s.site.state.linkedList.items(), Texts{u"one.gif"});
  EXPECT_EQ(s.site.state.markerColumn.size(), 1u);
  EXPECT_EQ(s.fs.readCount(u"C:\\site\\sub\\c.html"), 0);
}

// A page whose range shorthands would expand past what one page may add ends
// the survey as an unreadable page does, naming the page, read ahead or not.
TEST(Survey, PageOfTooManyShorthandsEndsTheSurveyNamingIt) {
  std::string flood;
  const std::string shorthand = "<a href=\"a1-z1.wav\">";
  while (flood.size() < 3500000) flood += shorthand;  // more names than a page may add
  for (const unsigned threads : {0u, 2u}) {
    MemoryFileSystem memory(PathStyle::Posix, u"/");
    memory.addFile(u"/site/a.html", "<img src=\"one.gif\">");
    memory.addFile(u"/site/b.html", flood);
    memory.addFile(u"/site/c.html", "<img src=\"three.gif\">");
    testing::LockedFileSystem fs(memory);
    Site site(fs, u"/site");
    site.survey.setReadAheadThreads(threads);
    site.open();
    try {
      site.survey.HTMLALL();
      ADD_FAILURE() << "no error";
    } catch (const EngineError& e) {
      EXPECT_EQ(e.message(), u"ファイル /site/b.html は範囲の略記が多すぎて調べられません。");
    }
    EXPECT_EQ(site.state.linkedList.items(), Texts{u"one.gif"}) << threads;
  }
}

TEST(Survey, MarkerPassGivesUnselectedPagesASpace) {
  SubSite s;
  s.page(u"a.html", "&&&");
  s.page(u"b.html", "&&&");
  s.page(u"c.html", "x");
  s.site.open();
  s.site.state.pageList.items().setSelected(1, false);
  s.site.state.brokenLinks.append(u"stale");
  s.site.state.linkedList.append(u"kept");
  s.site.survey.HTMLALL0();
  EXPECT_EQ(s.site.state.markerColumn.items(), (Texts{u"found", u" ", u"-"}));
  EXPECT_TRUE(s.site.state.brokenLinks.empty());
  EXPECT_EQ(s.site.state.linkedList.items(), Texts{u"kept"});
  EXPECT_EQ(s.fs.readCount(u"C:\\site\\sub\\b.html"), 0);
}

TEST(Survey, DriveRootAsBaseFolder) {
  MemoryFileSystem fs(PathStyle::Windows, u"C:\\");
  fs.addFile(u"C:\\index.html", "<img src=\"a.gif\"><img src=\"b.gif\">&&&");
  fs.addFile(u"C:\\a.gif");
  fs.addFile(u"C:\\c.gif");
  Site site(fs, u"C:\\");
  site.open();
  site.surveyAll();
  EXPECT_EQ(site.state.markerColumn.items(), Texts{u"found"});
  EXPECT_EQ(site.state.brokenLinks.items(), Texts{u"b.gif"});
  EXPECT_EQ(site.state.orphans.items(), Texts{u"c.gif"});
}

TEST(Survey, BaseFolderWithHashMakesEveryPageProtectEveryFile) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/web#2/index.html", "<img src=\"a.gif\">");
  fs.addFile(u"/web#2/a.gif");
  fs.addFile(u"/web#2/b.gif");
  fs.addFile(u"/web#2/#c.gif");
  Site site(fs, u"/web#2");
  site.open();
  site.surveyAll();
  // a.gif normalises to the base folder, as every page name does: a page link, never listed.
  EXPECT_TRUE(site.state.linkedList.empty());
  EXPECT_EQ(site.state.orphans.items(), Texts{u"#c.gif"});
}

// Random small sites: the indexed survey must give exactly the lists of the
// literal step-by-step survey, in both path styles.
TEST(SurveyOracle, RandomSitesMatchTheLiteralSurvey) {
  const char* pieces[] = {
      "<img src=\"",
      "<a href=\"",
      "\" onmouseover=\"sw('a', '",
      "<body background=\"",
      "\"",
      "'",
      ",",
      "\">",
      "a.gif",
      "A.GIF",
      "img/b.gif",
      "img\\b.gif",
      "../sub/a.gif",
      "../x.gif",
      "#top",
      "#TOP",
      "name=\"top\"",
      "http://h/p.gif",
      "x$y.gif",
      "p1.html",
      "P1.html",
      "p2.htm#q",
      "a-z.wav",
      "&&&",
      "c.gif?v",
      "./a.gif",
      "img/",
      "missing.png",
      " ",
      "src=",
      "href=",
      "#",
  };
  const char16_t* files[] = {u"a.gif",   u"c.gif", u"z.wav",   u"A.wav",
                             u"x$y.gif", u"#top",  u"http.gif"};
  std::mt19937 rng(20261215);
  std::size_t linkedSeen = 0, brokenSeen = 0, orphansSeen = 0;
  for (int round = 0; round < 1000; ++round) {
    const PathStyle style = round % 2 ? PathStyle::Windows : PathStyle::Posix;
    const std::u16string root = style == PathStyle::Windows ? u"C:\\" : u"/";
    const char16_t sep = separatorOf(style);
    const std::u16string base = root + (round % 7 == 0 ? u"w$" : u"site") + sep + u"sub";
    MemoryFileSystem fs(style, root);
    fs.addFolder(base);
    const int pageCount = 1 + static_cast<int>(rng() % 3);
    for (int p = 1; p <= pageCount; ++p) {
      std::string content;
      for (int k = static_cast<int>(rng() % 40); k > 0; --k) {
        content += pieces[rng() % std::size(pieces)];
      }
      const std::u16string name =
          p == 2 ? u"p2.htm" : u"p" + std::u16string(1, u'0' + p) + u".html";
      fs.addFile(base + sep + name, content);
    }
    for (const char16_t* f : files) {
      if (rng() % 2) fs.addFile(base + sep + f);
    }
    fs.addFile(base + sep + u"img" + sep + u"b.gif");

    Site fast(fs, base);
    Site slow(fs, base);
    for (Site* site : {&fast, &slow}) {
      site->open();
      for (std::size_t i = 0; i < site->state.pageList.items().size(); ++i) {
        site->state.pageList.items().setSelected(i, (round + i) % 3 != 0);
      }
    }
    fast.surveyAll();
    oracle::LiteralSurvey literal(slow.state, fs, slow.host);
    literal.surveyCommand();
    const std::string where = "round " + std::to_string(round);
    ASSERT_EQ(fast.state.linkedList.items(), slow.state.linkedList.items()) << where;
    ASSERT_EQ(fast.state.brokenLinks.items(), slow.state.brokenLinks.items()) << where;
    ASSERT_EQ(fast.state.brokenLinkPages.items(), slow.state.brokenLinkPages.items()) << where;
    ASSERT_EQ(fast.state.markerColumn.items(), slow.state.markerColumn.items()) << where;
    ASSERT_EQ(fast.state.orphans.items(), slow.state.orphans.items()) << where;
    linkedSeen += fast.state.linkedList.size();
    brokenSeen += fast.state.brokenLinks.size();
    orphansSeen += fast.state.orphans.size();
  }
  // The generator must exercise every list, or the comparison proves little.
  EXPECT_GT(linkedSeen, 1000u);
  EXPECT_GT(brokenSeen, 500u);
  EXPECT_GT(orphansSeen, 100u);
}

TEST(Survey, LargeInputsStayLinear) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  std::string page;
  for (int i = 0; i < 100000; ++i) page += "<img src=\"i" + std::to_string(i) + ".gif\">";
  page += "<a href=\"" + std::string(1 << 20, 'x') + "\">";
  for (int i = 0; i < 50000; ++i) page += "src=";  // keywords with no quote after them
  fs.addFile(u"/site/big.html", page);
  for (int i = 0; i < 100000; i += 2) {
    fs.addFile(u"/site/i" + fromNativeName(std::to_string(i)) + u".gif");
  }
  fs.addFile(u"/site/lonely.gif");
  Site site(fs, u"/site");
  site.open();
  site.surveyAll();
  // 100,000 images, the 1 MB link and the empty text of the bare keywords.
  EXPECT_EQ(site.state.linkedList.size(), 100002u);
  EXPECT_EQ(site.state.brokenLinks.size(), 50002u);
  EXPECT_EQ(site.state.orphans.items(), Texts{u"lonely.gif"});
}

}  // namespace
}  // namespace sweepkit
