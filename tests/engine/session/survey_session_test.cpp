// The command sequences of the survey session: the folder change and the
// paths each trash move is handed, on in-memory sites.
#include "sweepkit/survey_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sweepkit/error.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/site_rows.h"
#include "sweepkit/text.h"
#include "test_host.h"

namespace sweepkit {
namespace {

using Texts = std::vector<std::u16string>;

// A row of `kind` with the fields most rows use; the others as a default row
// has them. The texts are views: pass literals.
SiteRow rowOf(SiteRowKind kind, std::u16string_view path, std::u16string_view detail = {},
              std::vector<std::u16string_view> where = {}) {
  SiteRow row;
  row.kind = kind;
  row.path = path;
  row.detail = detail;
  row.where = std::move(where);
  return row;
}

// The folder file list is read again after the orphan check, ahead on a
// second thread for a host that runs no events: either way it shows a file
// that came during the survey (which the check, on the list as it was, does
// not count), and a folder that can no longer be entered ends the command
// with the list as it was and the orphans found.
TEST(SurveySession, FolderFileListReadAgainAfterTheOrphanCheck) {
  struct EventHost : NullSurveyHost {
    bool runsEvents() const override { return true; }
  };
  for (const bool denied : {false, true}) {
    for (const bool events : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "denied " << denied << ", events " << events);
      MemoryFileSystem fs(PathStyle::Posix, u"/");
      fs.addFile(u"/site/index.html", "<img src=\"a.gif\">");
      fs.addFile(u"/site/a.gif");
      fs.addFile(u"/site/junk.gif");
      NullSurveyHost quiet;
      EventHost eventful;
      SurveySession session(fs, events ? static_cast<SurveyHost&>(eventful) : quiet);
      session.openFolder(u"/site");
      fs.setHook([&, done = false](MemoryFileSystem::Call call, std::u16string_view) mutable {
        if (done || call != MemoryFileSystem::Call::ReadFile) return;
        done = true;
        fs.addFile(u"/site/new.gif");
        if (denied) fs.denyEnter(u"/site");
      });
      const SurveyState& state = session.state();
      if (denied) {
        EXPECT_THROW(session.surveyCommand(), EngineError);
        EXPECT_EQ(state.folderFileList.items().items(),
                  (Texts{u"a.gif", u"index.html", u"junk.gif"}));
      } else {
        session.surveyCommand();
        EXPECT_EQ(state.folderFileList.items().items(),
                  (Texts{u"a.gif", u"index.html", u"junk.gif", u"new.gif"}));
        EXPECT_EQ(state.fileCount, u"4");
      }
      EXPECT_EQ(state.orphans.items(), Texts{u"junk.gif"});
    }
  }
}

// A folder change after a survey empties the per-folder lists, keeps the
// linked list and its count, reads the new folder, selects its pages, runs
// the marker-only pass and writes the file count.
TEST(SurveySession, FolderChangeAfterASurvey) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/a/index.html", "<img src=\"gone.gif\"><img src=\"x.gif\">&&&");
  fs.addFile(u"/a/old.gif");
  fs.addFile(u"/b/one.html", "&&&");
  fs.addFile(u"/b/two.html", "-");
  fs.addFile(u"/b/c.gif");
  testing::RecordingHost host;
  SurveySession session(fs, host);
  std::vector<SurveySession::Count> written;
  session.setOnCountWritten([&](SurveySession::Count count) { written.push_back(count); });
  session.openFolder(u"/a");
  session.surveyCommand();
  const SurveyState& state = session.state();
  ASSERT_EQ(state.linkedList.items(), (Texts{u"gone.gif", u"x.gif"}));
  ASSERT_EQ(state.orphans.selectedItems(), Texts{u"old.gif"});
  EXPECT_EQ(state.linkedCount, u"2");
  EXPECT_EQ(host.beeps, 1);

  written.clear();
  const int pendingBefore = host.pendingSteps;
  session.changeFolder(u"/b");
  EXPECT_EQ(state.KIJUNDIR, u"/b");
  EXPECT_EQ(state.pageList.items().selectedItems(), (Texts{u"one.html", u"two.html"}));
  EXPECT_EQ(state.markerColumn.items(), (Texts{u"found", u"-"}));
  EXPECT_TRUE(state.brokenLinks.empty());
  EXPECT_TRUE(state.brokenLinkPages.empty());
  EXPECT_TRUE(state.orphans.empty());
  EXPECT_EQ(state.linkedList.items(), (Texts{u"gone.gif", u"x.gif"}));
  EXPECT_EQ(state.linkedCount, u"2");
  EXPECT_EQ(state.fileCount, u"3");
  EXPECT_EQ(fs.currentDirectory(), u"/b");
  EXPECT_EQ(host.pendingSteps - pendingBefore, 2);
  EXPECT_EQ(host.beeps, 1);
  // Each re-read of the folder file list writes the count, and the change once more.
  EXPECT_FALSE(written.empty());
  for (SurveySession::Count count : written) EXPECT_EQ(count, SurveySession::Count::Files);
}

// The paths of the three trash moves, at a drive's root (where the base
// folder ends in its separator) and below it.
TEST(SurveySession, TrashPathsFollowTheSelections) {
  MemoryFileSystem fs(PathStyle::Windows, u"C:\\");
  fs.addFile(u"C:\\a.html", "<img src=\"x.gif\">");
  fs.addFile(u"C:\\b.html");
  fs.addFile(u"C:\\old1.gif");
  fs.addFile(u"C:\\old2.gif");
  fs.addFile(u"C:\\sub\\p.html");
  testing::RecordingHost host;
  SurveySession session(fs, host);
  session.openFolder(u"C:\\");

  // Nothing surveyed yet: no orphan list, so no move at all.
  EXPECT_EQ(session.garbagePaths(), std::nullopt);
  session.surveyCommand();
  EXPECT_EQ(session.garbagePaths(), (Texts{u"C:\\\\old1.gif", u"C:\\\\old2.gif"}));
  session.state().orphans.setSelected(0, false);
  EXPECT_EQ(session.garbagePaths(), (Texts{u"C:\\\\old2.gif"}));
  session.state().orphans.clearSelection();
  EXPECT_EQ(session.garbagePaths(), Texts{});

  // Pages join the page list's own folder with one separator.
  EXPECT_EQ(session.pagePaths(), (Texts{u"C:\\a.html", u"C:\\b.html"}));
  session.state().pageList.items().setSelected(0, false);
  EXPECT_EQ(session.pagePaths(), Texts{u"C:\\b.html"});
  session.state().pageList.items().clearSelection();
  EXPECT_EQ(session.pagePaths(), Texts{});

  // A subfolder only while the tree shows the base folder.
  EXPECT_EQ(session.folderPaths(u"C:\\", u"sub"), Texts{u"C:\\\\sub"});
  EXPECT_EQ(session.folderPaths(u"C:\\", std::nullopt), Texts{});
  EXPECT_EQ(session.folderPaths(u"C:\\sub", u"deeper"), Texts{});

  session.changeFolder(u"C:\\sub");
  EXPECT_EQ(session.joinToBase(u"p.html"), u"C:\\sub\\p.html");
  EXPECT_EQ(session.pagePaths(), Texts{u"C:\\sub\\p.html"});
}

// A page that vanished after the listing is missing in the survey's results
// and takes no marker entry; the pages after it keep theirs. The marker pass
// of a later folder change does not count as a survey's.
TEST(SurveySession, WholeSiteSurveyTrashPathsAndCancel) {
  MemoryFileSystem fs(PathStyle::Windows, u"C:\\");
  fs.addFile(u"C:\\index.html", "<img src=\"img/x.gif\"><a href=\"sub/p.html\">p</a>");
  fs.addFile(u"C:\\img\\x.gif");
  fs.addFile(u"C:\\img\\old.gif");
  fs.addFile(u"C:\\sub\\p.html", "<a href=\"../\">top</a>");
  fs.addFile(u"C:\\sub\\old.txt");
  fs.addFile(u"C:\\notes.txt");
  testing::RecordingHost host;
  SurveySession session(fs, host);
  session.openFolder(u"C:\\");

  // Stopped: nothing changes, nothing is held.
  EXPECT_FALSE(session.siteSurveyCommand({}, [] { return true; }));
  EXPECT_TRUE(session.state().orphans.empty());
  EXPECT_FALSE(session.siteResult());

  // Relative paths joined to the drive's root with one separator, in their own folders.
  host.progressCalls.clear();
  ASSERT_TRUE(session.siteSurveyCommand());
  // Every file read is counted, then the progress is closed.
  ASSERT_GE(host.progressCalls.size(), 2u);
  EXPECT_EQ(host.progressCalls.end()[-2], (std::pair<std::size_t, std::size_t>{6, 6}));
  EXPECT_EQ(host.progressCalls.back(), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(session.state().orphans.items(), (Texts{u"img/old.gif", u"notes.txt", u"sub/old.txt"}));
  EXPECT_EQ(session.garbagePaths(),
            (Texts{u"C:\\img\\old.gif", u"C:\\notes.txt", u"C:\\sub\\old.txt"}));
  EXPECT_EQ(session.state().fileCount, u"6");

  // A folder survey refills the orphan list with bare names, joined as before.
  session.surveyCommand();
  EXPECT_FALSE(session.siteResult());
  EXPECT_EQ(session.garbagePaths(), Texts{u"C:\\\\notes.txt"});
  EXPECT_EQ(session.state().fileCount, u"2");
}

// The site's own addresses reach the survey through the session, and every
// finding comes back as a typed row that says what it opens.
TEST(SurveySession, WholeSiteRowsAndSiteAddresses) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/index.html",
             "<a href=\"http://example.org/me/p.html\">self</a><a href=\"http://other.org/\">o</a>"
             "<img src=\"gone.gif\"><a href=\"Old.html\">case</a>");
  fs.addFile(u"/site/p.html", "<p>named.gif</p>");
  fs.addFile(u"/site/old.html");
  fs.addFile(u"/site/named.gif");
  fs.addFile(u"/site/junk.gif");
  fs.addFile(u"/site/robots.txt");
  fs.addFile(u"/site/lost.html");
  NullSurveyHost host;
  SurveySession session(fs, host);
  session.openFolder(u"/site");
  int changes = 0;
  session.setOnSiteRowsChanged([&] { ++changes; });
  SurveySession::SiteSurveyOptions options;
  options.siteUrls = {u"http://example.org/me"};
  ASSERT_TRUE(session.siteSurveyCommand(options));
  EXPECT_EQ(changes, 1);

  using K = SiteRowKind;
  SiteRow caseSlip = rowOf(K::Broken, u"Old.html", u"Old.html", {u"index.html"});
  caseSlip.reason = site::BrokenReason::Case;
  caseSlip.suggest = u"old.html";  // a letter-case slip: suggestKind's default
  const std::vector<SiteRow> want = {
      rowOf(K::Reached, u"old.html"),
      rowOf(K::Reached, u"p.html"),
      rowOf(K::Broken, u"gone.gif", u"gone.gif", {u"index.html"}),
      caseSlip,
      rowOf(K::External, u"", u"http://other.org/", {u"index.html"}),
      rowOf(K::Garbage, u"junk.gif"),
      rowOf(K::Mentioned, u"named.gif", {}, {u"p.html"}),
      rowOf(K::Unreached, u"lost.html"),
      rowOf(K::Kept, u"robots.txt"),
      rowOf(K::SiteAddress, u"http://example.org/me"),
  };
  const SiteRows rows = session.siteRows();
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i] == want[i]) << i;
  // The rows of one kind alone are those rows, in order, for every kind; a
  // kind without rows gives none, and so does a default-made range.
  for (int k = 0; k <= static_cast<int>(K::SiteAddress); ++k) {
    const auto kind = static_cast<K>(k);
    std::vector<SiteRow> ofKind;
    std::copy_if(want.begin(), want.end(), std::back_inserter(ofKind),
                 [kind](const SiteRow& row) { return row.kind == kind; });
    const SiteRows only = rows.only(kind);
    ASSERT_EQ(only.size(), ofKind.size()) << k;
    EXPECT_TRUE(std::equal(only.begin(), only.end(), ofKind.begin(), ofKind.end())) << k;
    for (std::size_t i = 0; i < only.size(); ++i) EXPECT_TRUE(only[i] == ofKind[i]) << k;
  }
  EXPECT_TRUE(SiteRows().only(K::Broken).empty());
  EXPECT_TRUE(rows.only(K::Broken).only(K::Reached).empty());
  ASSERT_EQ(rows.mentions().size(), 1u);
  EXPECT_EQ(rows.mentions()[0].file, u"named.gif");
  EXPECT_TRUE(SiteRows().mentions().empty());

  // What each row opens: the file, the page holding an external link, nothing for a broken one.
  EXPECT_EQ(session.openedPath(rows[4]), u"/site/index.html");
  EXPECT_EQ(session.openedPath(rows[6]), u"/site/named.gif");
  EXPECT_EQ(session.openedPath(rows[2]), std::nullopt);
  // The garbage moved away leaves the rows; the others stay.
  fs.remove(u"/site/junk.gif");
  session.dropMovedGarbage();
  EXPECT_EQ(session.siteRows().size(), want.size() - 1);
  EXPECT_EQ(session.state().orphans.size(), 0u);

  session.forgetSite();
  EXPECT_TRUE(session.siteRows().empty());
  EXPECT_EQ(changes, 2);
}

// The broken-link list boxes pair each broken link with its page, unless the
// caller reads only the result: then they stay empty and the rows are the same.
TEST(SurveySession, WholeSiteBrokenLinkListsAreFilledOnlyWhenAsked) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/index.html", "<img src=\"gone.gif\"><a href=\"sub/p.html#x\">p</a>");
  fs.addFile(u"/site/sub/p.html", "<a href=\"../gone.gif\">back</a>");
  NullSurveyHost host;
  Texts firstRows;
  for (const bool list : {true, false}) {
    SurveySession session(fs, host);
    session.openFolder(u"/site");
    SurveySession::SiteSurveyOptions options;
    options.listBrokenLinks = list;
    ASSERT_TRUE(session.siteSurveyCommand(options));
    const Texts pages = list ? Texts{u"index.html", u"index.html", u"sub/p.html"} : Texts{};
    const Texts links = list ? Texts{u"gone.gif", u"sub/p.html#x", u"../gone.gif"} : Texts{};
    EXPECT_EQ(session.state().brokenLinkPages.items(), pages) << list;
    EXPECT_EQ(session.state().brokenLinks.items(), links) << list;
    Texts rows;
    for (const SiteRow& row : session.siteRows()) {
      rows.push_back(std::u16string(row.path) + u"|" + std::u16string(row.detail));
    }
    if (list) {
      firstRows = rows;
    } else {
      EXPECT_EQ(rows, firstRows);
    }
  }
}

// With a part of the site unread, the rows say what and why and nothing is
// offered for deletion; a near miss names the file it probably means.
TEST(SurveySession, AnIncompleteWholeSiteSurveySelectsNothingAndSaysWhy) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/index.html", "<img src=\"Photo.jpeg\">");
  fs.addFile(u"/site/photo.jpg");
  fs.addFile(u"/site/junk.gif");
  fs.addFile(u"/site/locked/a.html");
  fs.denyEnter(u"/site/locked");
  testing::RecordingHost host;
  SurveySession session(fs, host);
  session.openFolder(u"/site");
  ASSERT_TRUE(session.siteSurveyCommand());
  EXPECT_TRUE(session.state().orphans.empty());
  EXPECT_EQ(session.state().brokenLinks.items(), Texts{u"Photo.jpeg"});
  const SiteRows rows = session.siteRows();
  const auto has = [&rows](const SiteRow& want) {
    return std::find(rows.begin(), rows.end(), want) != rows.end();
  };
  SiteRow broken = rowOf(SiteRowKind::Broken, u"Photo.jpeg", u"Photo.jpeg", {u"index.html"});
  broken.suggest = u"photo.jpg";
  broken.suggestKind = site::NearMissKind::Extension;
  EXPECT_TRUE(has(broken));
  SiteRow likely = rowOf(SiteRowKind::Kept, u"photo.jpg");
  likely.keptReason = site::KeptReason::LikelyTarget;
  EXPECT_TRUE(has(likely));
  SiteRow held = rowOf(SiteRowKind::Kept, u"junk.gif");
  held.keptReason = site::KeptReason::IncompleteSurvey;
  EXPECT_TRUE(has(held));
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [](const SiteRow& row) {
                            return row.kind == SiteRowKind::Unreadable && row.path == u"locked";
                          }),
            1);
  EXPECT_TRUE(std::none_of(rows.begin(), rows.end(),
                           [](const SiteRow& row) { return row.kind == SiteRowKind::Garbage; }));
}

// An HTTP client that answers an address with "gone" in it with 404 and any
// other with 200,
// counting requests. When `holdAt` is set, the request of that number (from 1)
// waits until it is cancelled (at most ten seconds).
class FakeTransport : public links::HttpTransport {
 public:
  links::HttpResponse fetch(const links::HttpRequest& request) override {
    links::HttpResponse response;
    if (++requests == holdAt) {
      for (int waited = 0; waited < 1000 && !(request.cancel && request.cancel->load()); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      response.failure = links::HttpResponse::Failure::Cancelled;
      return response;
    }
    response.code = request.url.find("gone") != std::string::npos ? 404 : 200;
    return response;
  }
  std::atomic<int> requests{0};
  int holdAt = 0;
};

// The external-link check runs as the whole-site command's last step, only
// when asked: each external row gets what its address answered, and the
// progress goes on counting addresses. A stop during the check ends the check
// alone: the survey is shown with what the check found.
TEST(SurveySession, TheExternalCheckIsTheSiteCommandsLastStep) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/index.html",
             "<a href=\"http://a.test/1-ok\">a</a><a href=\"http://a.test/2-gone\">b</a>"
             "<a href=\"http://a.test/3-late\">c</a><img src=\"x.gif\">");
  fs.addFile(u"/site/junk.gif");
  testing::RecordingHost host;
  SurveySession session(fs, host);
  session.openFolder(u"/site");
  FakeTransport transport;
  SurveySession::SiteSurveyOptions options;
  options.transport = &transport;
  options.external.useCache = false;
  options.external.check.jobs = 1;

  // Not asked: nothing is requested.
  ASSERT_TRUE(session.siteSurveyCommand(options));
  EXPECT_EQ(transport.requests, 0);
  const auto checks = [&session] {
    std::vector<std::optional<links::LinkResult>> found;
    for (const SiteRow& row : session.siteRows()) {
      if (row.kind == SiteRowKind::External) found.push_back(row.check);
    }
    return found;
  };
  EXPECT_EQ(checks(), (std::vector<std::optional<links::LinkResult>>(3)));

  options.checkExternal = true;
  host.progressCalls.clear();
  ASSERT_TRUE(session.siteSurveyCommand(options));
  EXPECT_EQ(transport.requests, 4);  // the 404 to HEAD is asked again with GET
  using links::LinkResult;
  using links::LinkStatus;
  const LinkResult ok{LinkStatus::Ok, 200, {}};
  EXPECT_EQ(checks(), (std::vector<std::optional<LinkResult>>{
                          ok, LinkResult{LinkStatus::Broken, 404, {}}, ok}));
  EXPECT_NE(std::find(host.progressCalls.begin(), host.progressCalls.end(),
                      std::pair<std::size_t, std::size_t>(3, 3)),
            host.progressCalls.end());
  // The survey's own findings are all there beside the check's.
  EXPECT_EQ(session.state().orphans.items(), Texts{u"junk.gif"});
  EXPECT_EQ(session.state().brokenLinks.items(), Texts{u"x.gif"});

  // Stopped while the second address is asked: the first keeps its answer,
  // the others stay unchecked, and the survey is shown.
  transport.requests = 0;
  transport.holdAt = 2;
  ASSERT_TRUE(session.siteSurveyCommand(options, [&transport] { return transport.requests >= 2; }));
  const std::vector<std::optional<LinkResult>> found = checks();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], ok);
  EXPECT_FALSE(found[2]);
  EXPECT_EQ(transport.requests, 2);
  EXPECT_EQ(session.state().orphans.items(), Texts{u"junk.gif"});
}

TEST(SurveySession, PageResultsPairPagesWithTheirMarkers) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/s/a.html", "&&&");
  fs.addFile(u"/s/b.html", "&&&");
  fs.addFile(u"/s/c.html", "-");
  fs.addFile(u"/s/d.html", "&&&");
  testing::RecordingHost host;
  SurveySession session(fs, host);
  session.openFolder(u"/s");
  session.state().pageList.items().setSelected(3, false);
  fs.remove(u"/s/b.html");
  session.surveyCommand();
  EXPECT_EQ(session.missingPages(), Texts{u"b.html"});
  const std::vector<SurveySession::PageResult> results = session.pageResults();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].page, u"a.html");
  EXPECT_EQ(results[0].marker, u"found");
  EXPECT_EQ(results[1].page, u"b.html");
  EXPECT_EQ(results[1].marker, std::nullopt);
  EXPECT_EQ(results[2].page, u"c.html");
  EXPECT_EQ(results[2].marker, u"-");
  EXPECT_EQ(host.errors.size(), 1u);

  fs.addFile(u"/s/b.html", "&&&");
  session.surveyCommand();
  EXPECT_TRUE(session.missingPages().empty());
}

}  // namespace
}  // namespace sweepkit
