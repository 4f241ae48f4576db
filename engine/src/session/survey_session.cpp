/*
 * Runs the surveys of a chosen folder and keeps their lists and counts in m_state. There are two:
 * surveyCommand() surveys the pages through m_survey, while siteSurveyCommand() has
 * surveyWholeSite() compute a result and showSiteResult() store it. m_site holds a value only
 * while a whole-site result is kept, and the file count and the paths of orphans depend on it.
 * Code that changes m_site therefore does so before it writes the counts. Between steps the host
 * gets to process its messages.
 */
#include "sweepkit/survey_session.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sweepkit/cores.h"
#include "sweepkit/page_text.h"
#include "sweepkit/path_style.h"
#include "sweepkit/side_task.h"
#include "sweepkit/site_external.h"
#include "sweepkit/text.h"
#include "sweepkit/texts.h"

namespace sweepkit {
namespace {

std::u16string decimal(std::size_t count) { return utf8ToUtf16(std::to_string(count)); }

// The whole-site survey's view of the session's host: each progress report is
// shown and followed by a pending-message step, then the caller is asked
// whether to stop.
class SiteHook : public site::SiteProgress {
 public:
  // Both arguments are kept by reference and must outlive the hook.
  SiteHook(SurveyHost& host, const std::function<bool()>& cancelled)
      : m_host(host), m_cancelled(cancelled) {}
  void progress(std::size_t done, std::size_t total) override {
    m_host.progress(done, total);
    m_host.processPendingMessages();
    if (m_cancelled && m_cancelled()) m_stop = true;
  }
  // Answers from the flag alone, so the caller's function runs only on a progress report. Once
  // set, the flag stays set, even if that function later returns false.
  bool cancelled() override { return m_stop; }

 private:
  SurveyHost& m_host;
  const std::function<bool()>& m_cancelled;
  bool m_stop = false;
};

// The external-link check's progress and stop request, passed on to the
// survey's own: the same calls go on counting addresses instead of files.
class CheckHook : public links::CheckProgress {
 public:
  explicit CheckHook(site::SiteProgress* survey) : m_survey(survey) {}
  void progress(std::size_t done, std::size_t total) override { m_survey->progress(done, total); }
  bool cancelled() override { return m_survey->cancelled(); }

 private:
  site::SiteProgress* m_survey;
};

}  // namespace

SurveySession::SurveySession(FileSystem& fs, SurveyHost& host)
    : m_fs(fs), m_host(host), m_state(fs), m_survey(m_state, fs, m_recorder) {
  // The callback holds `this`, so the session has to stay at one address for as long as the list
  // can call it.
  m_state.folderFileList.setOnChange([this] { writeFileCount(); });
}

void SurveySession::startIn(std::u16string folder) {
  m_state.pageList.setDirectory(folder);
  // The move comes last, since `folder` may be empty after it.
  m_state.folderFileList.setDirectory(std::move(folder));
}

void SurveySession::takeStartFolder(std::u16string_view folder) {
  m_state.KIJUNDIR = std::u16string(folder);
  m_state.pageList.items().selectAll();
}

// The directories are set before the lists are read, and the pages are selected after, so that the
// selection covers the pages just read.
void SurveySession::openFolder(std::u16string_view folder) {
  startIn(std::u16string(folder));
  m_state.folderFileList.update();
  m_state.pageList.update();
  takeStartFolder(folder);
}

void SurveySession::changeFolder(std::u16string_view folder) {
  // Comes first: while m_site is set, writeFileCount() would give the old site's number instead of
  // the new folder's.
  setSite(std::nullopt);
  m_state.markerColumn.clear();
  m_state.brokenLinks.clear();
  m_state.orphans.clear();
  m_state.brokenLinkPages.clear();

  m_state.KIJUNDIR = std::u16string(folder);
  m_state.pageList.applyFilePath(m_state.KIJUNDIR);
  m_state.folderFileList.applyFilePath(m_state.KIJUNDIR);

  m_state.folderFileList.update();
  m_host.processPendingMessages();
  m_state.pageList.update();
  m_host.processPendingMessages();

  m_state.pageList.items().selectAll();
  m_survey.HTMLALL0();
  writeFileCount();
}

void SurveySession::surveyCommand(const std::function<void()>& linksDone) {
  setSite(std::nullopt);
  m_missing.clear();
  // While this is on, the Recorder adds each missing page to m_missing, which pageResults() reads
  // later. It goes off on an exception too, or the reports of later passes would end up in the
  // same list.
  m_recordingMissing = true;
  try {
    m_survey.HTMLALL();
  } catch (...) {
    m_recordingMissing = false;
    throw;
  }
  m_recordingMissing = false;
  if (linksDone) linksDone();
  m_host.processPendingMessages();
  m_state.folderFileList.setMask(kAllFilesMask);
  m_host.processPendingMessages();
  // The orphan check uses no file system and, for a host that runs no events,
  // nothing else touches the folder before the folder file list is read again
  // after it: the folder is read on a thread of its own meanwhile.
  FileList& files = m_state.folderFileList;
  // Declared before the task that fills it, so that it is destroyed after the task.
  std::vector<std::u16string> reread;
  SideTask rereader([&] { reread = files.read(); });
  // A host that runs events could touch the folder during the check, and on a single core a second
  // thread gains nothing; in both cases the reading is not started early.
  if (!m_host.runsEvents() && usableCores() > 1) rereader.start();
  m_survey.CHECK();
  m_host.processPendingMessages();
  rereader.finish();  // what reading threw is thrown here, where update() would throw it
  files.show(std::move(reread));
  // garbagePaths() gives only the selected orphans, so after a survey it gives all of them until
  // the selection is changed.
  m_state.orphans.selectAll();
  m_host.processPendingMessages();
  writeLinkedCount();
  writeFileCount();
  m_host.beep();
}

void SurveySession::markerPass() { m_survey.HTMLALL0(); }

bool SurveySession::siteSurveyCommand(const SiteSurveyOptions& options,
                                      const std::function<bool()>& cancelled) {
  SiteHook hook(m_host, cancelled);
  site::SiteResult result;
  try {
    result = surveyWholeSite(options, &hook);
  } catch (...) {
    // Closes the progress display before the exception goes on to the caller.
    m_host.progress(0, 0);
    throw;
  }
  // A survey stopped before its last report leaves the progress shown: close it.
  m_host.progress(0, 0);
  // Nothing has been stored yet, so the lists, the counts and any earlier result stay as they
  // were.
  if (result.cancelled) return false;
  showSiteResult(std::move(result), options.listBrokenLinks);
  return true;
}

// Computes a result and changes nothing in the session; it reads only the base folder and the file
// system. The external links are checked in a second step, left out when the survey was cancelled
// or the options do not ask for it.
site::SiteResult SurveySession::surveyWholeSite(const SiteSurveyOptions& options,
                                                site::SiteProgress* progress,
                                                links::CheckProgress* checkProgress) const {
  site::SiteOptions siteOptions;
  siteOptions.pageMask = std::u16string(kPageMask);
  siteOptions.siteUrls = options.siteUrls;
  siteOptions.guessSiteUrl = options.guessSiteUrl;
  siteOptions.threads = options.threads;
  site::SiteResult result = site::surveySite(m_fs, m_state.KIJUNDIR, siteOptions, progress);
  if (result.cancelled || !options.checkExternal) return result;
  // A transport from the options stays the caller's. One made here belongs to `own` and lives
  // until the function returns, which is after the check.
  std::unique_ptr<links::HttpTransport> own;
  links::HttpTransport* transport = options.transport;
  if (!transport) {
    own = links::makeSystemTransport();
    transport = own.get();
  }
  CheckHook hook(progress);
  // Progress given for the check wins over the survey's. The hook is used only when there is a
  // survey progress to pass on to, as it calls through the pointer without a test.
  if (!checkProgress && progress) checkProgress = &hook;
  site::checkExternalLinks(result, options.external, *transport, checkProgress);
  return result;
}

// Fills the lists from `result` first and moves it into m_site afterwards; the counts come last
// because writeFileCount() reads m_site.
void SurveySession::showSiteResult(site::SiteResult result, bool listBrokenLinks) {
  m_state.linkedList.replaceAll(result.reached);
  // Two lists in step: the page at an index holds the link at the same index. Without
  // listBrokenLinks both stay empty, which clears what an earlier survey left.
  std::vector<std::u16string> pages;
  std::vector<std::u16string> links;
  if (listBrokenLinks) {
    pages.reserve(result.broken.size());
    links.reserve(result.broken.size());
    for (const site::BrokenLink& broken : result.broken) {
      pages.emplace_back(broken.page);
      links.emplace_back(broken.link);
    }
  }
  m_state.brokenLinkPages.replaceAll(std::move(pages));
  m_state.brokenLinks.replaceAll(std::move(links));
  m_state.orphans.replaceAll(result.garbage);
  m_state.orphans.selectAll();
  setSite(std::move(result));

  writeLinkedCount();
  writeFileCount();
  m_host.beep();
}

// The listener is called after the change, so it sees the new state. Going from no result to no
// result calls nobody.
void SurveySession::setSite(std::optional<site::SiteResult> result) {
  const bool had = m_site.has_value();
  m_site = std::move(result);
  if ((had || m_site) && m_onSiteRowsChanged) m_onSiteRowsChanged();
}

void SurveySession::forgetSite() {
  setSite(std::nullopt);
  m_state.linkedList.clear();
  m_state.brokenLinkPages.clear();
  m_state.brokenLinks.clear();
  m_state.orphans.clear();
  writeLinkedCount();
  writeFileCount();
}

// The base kept with the result comes before KIJUNDIR, because takeStartFolder() can set another
// folder while the result is still held.
std::u16string SurveySession::sitePath(std::u16string_view relative) const {
  return joinRelative(m_site ? m_site->base : m_state.KIJUNDIR, relative, m_fs.style());
}

std::optional<std::u16string> SurveySession::openedPath(const SiteRow& row) const {
  const std::optional<std::u16string_view> relative = openedPathOf(row);
  if (!relative) return std::nullopt;
  return sitePath(*relative);
}

// Looks up each orphan on disk and takes those no longer there out of the list, the result's
// garbage and its file count. The files still there keep their selection. When nothing is gone,
// nothing is touched.
void SurveySession::dropMovedGarbage() {
  if (!m_site) return;
  const ItemList& orphans = m_state.orphans;
  std::vector<std::u16string> left;
  std::vector<bool> selected;
  std::size_t gone = 0;
  for (std::size_t i = 0; i < orphans.size(); ++i) {
    if (m_fs.fileExists(sitePath(orphans.at(i)))) {
      left.push_back(orphans.at(i));
      selected.push_back(orphans.isSelected(i));
    } else {
      ++gone;
    }
  }
  if (gone == 0) return;
  // Copies the names before `left` is moved into the list below; a set keeps the removal from
  // searching the whole list for every file.
  const std::unordered_set<std::u16string> kept(left.begin(), left.end());
  std::erase_if(m_site->garbage, [&](const std::u16string& file) { return !kept.contains(file); });
  // The count is unsigned, so no more than it holds is taken off: with 2 files counted and 3 gone
  // it ends at 0 instead of wrapping round.
  m_site->files -= std::min(gone, m_site->files);
  m_state.orphans.replaceAll(std::move(left));
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (selected[i]) m_state.orphans.setSelected(i, true);
  }
  writeFileCount();
}

// The selection is carried over by name, since indexes can shift when files come or go. A selected
// page that has vanished simply finds no match.
void SurveySession::rereadPages() {
  const std::vector<std::u16string> wasSelected = m_state.pageList.items().selectedItems();
  m_state.pageList.update();
  const std::unordered_set<std::u16string> keep(wasSelected.begin(), wasSelected.end());
  ItemList& pages = m_state.pageList.items();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (keep.contains(pages.at(i))) pages.setSelected(i, true);
  }
}

void SurveySession::Recorder::pageMissing(std::u16string_view name) {
  if (m_session.m_recordingMissing) {
    m_session.m_missing.emplace_back(name);
    // When gathering, the name is only recorded; otherwise the host hears of it as well. Outside
    // surveyCommand()'s link pass a name goes to the host and is not recorded.
    if (m_session.m_gatherMissing) return;
  }
  m_session.m_host.pageMissing(name);
}

// Pairs the selected pages with the marker column, which has no entry for a missing page, so
// `marker` moves on only for pages found. With A, B and C selected, B missing and markers x and y,
// A gets x, B gets nothing and C gets y. The pairing holds only while the selection is the one the
// survey ran with.
std::vector<SurveySession::PageResult> SurveySession::pageResults() const {
  std::vector<PageResult> results;
  std::vector<std::u16string> stillMissing = m_missing;
  std::size_t marker = 0;
  for (std::u16string& page : m_state.pageList.items().selectedItems()) {
    const auto gone = std::find(stillMissing.begin(), stillMissing.end(), page);
    if (gone != stillMissing.end()) {
      // Each report is used up once, so a name reported once marks only one page as missing.
      stillMissing.erase(gone);
      results.push_back({std::move(page), std::nullopt});
    } else if (marker < m_state.markerColumn.size()) {
      // A page with no marker left for it gets no result at all.
      results.push_back({std::move(page), m_state.markerColumn.at(marker++)});
    }
  }
  return results;
}

void SurveySession::writeFileCount() {
  // After a whole-site survey the count is the whole site's.
  m_state.fileCount = decimal(m_site ? m_site->files : m_state.folderFileList.items().size());
  // Called once the new text is in m_state, so the listener can read it there.
  if (m_onCountWritten) m_onCountWritten(Count::Files);
}

void SurveySession::writeLinkedCount() {
  m_state.linkedCount = decimal(m_state.linkedList.size());
  if (m_onCountWritten) m_onCountWritten(Count::Linked);
}

std::u16string SurveySession::joinToBase(std::u16string_view name) const {
  return pagePath(m_state.KIJUNDIR, name, m_fs.style());
}

// No value means there are no orphans; an empty vector means there are some but none is selected.
std::optional<std::vector<std::u16string>> SurveySession::garbagePaths() const {
  const ItemList& orphans = m_state.orphans;
  if (orphans.empty()) return std::nullopt;
  std::vector<std::u16string> paths;
  for (std::size_t i = 0; i < orphans.size(); ++i) {
    if (!orphans.isSelected(i)) continue;
    // Orphans of a whole-site survey are relative to that site's base; the others are joined to
    // KIJUNDIR.
    paths.push_back(m_site ? sitePath(orphans.at(i)) : joinToBase(orphans.at(i)));
  }
  return paths;
}

// Joins the selected pages to the page list's own directory, not to KIJUNDIR.
std::vector<std::u16string> SurveySession::pagePaths() const {
  const std::u16string& BaseDir = m_state.pageList.directory();
  const ItemList& pages = m_state.pageList.items();
  std::vector<std::u16string> paths;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages.isSelected(i)) paths.push_back(joinPath(BaseDir, pages.at(i), m_fs.style()));
  }
  return paths;
}

std::vector<std::u16string> SurveySession::folderPaths(
    std::u16string_view treeFolder, std::optional<std::u16string_view> subfolder) const {
  // The subfolder's name only has meaning under the current base folder, so a tree showing another
  // folder gives no path. The two must match character for character.
  if (!subfolder || treeFolder != m_state.KIJUNDIR) return {};
  return {joinToBase(*subfolder)};
}

}  // namespace sweepkit
