/*
 * Drives a folder survey: it points the page and file lists at a folder, runs the survey passes
 * over the shared m_state, and turns what they leave there into counts, per-page results and
 * paths. A folder has to be set through openFolder or changeFolder first, since joined paths start
 * from KIJUNDIR. Names reported missing while surveyCommand runs are kept in m_missing, and
 * pageResults later matches them against the selected pages.
 */
#include "sweepkit/survey_session.h"

#include <algorithm>
#include <string>

#include "sweepkit/page_text.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

std::u16string decimal(std::size_t count) { return utf8ToUtf16(std::to_string(count)); }

}  // namespace

SurveySession::SurveySession(FileSystem& fs, SurveyHost& host)
    : m_fs(fs), m_host(host), m_state(fs), m_survey(m_state, fs, m_recorder) {
  // The callback holds this, so the session must stay at one address for as long as the list can
  // call it.
  m_state.folderFileList.setOnChange([this] { writeFileCount(); });
}

void SurveySession::startIn(std::u16string folder) {
  m_state.pageList.setDirectory(folder);
  m_state.folderFileList.setDirectory(std::move(folder));
}

void SurveySession::takeStartFolder(std::u16string_view folder) {
  m_state.KIJUNDIR = std::u16string(folder);
  m_state.pageList.items().selectAll();
}

void SurveySession::openFolder(std::u16string_view folder) {
  startIn(std::u16string(folder));
  m_state.folderFileList.update();
  m_state.pageList.update();
  // Selection comes after both updates, so that it covers the pages just listed.
  takeStartFolder(folder);
}

void SurveySession::changeFolder(std::u16string_view folder) {
  // These results belong to the previous folder, and pageResults would pair old markers with the
  // new pages if they stayed.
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

void SurveySession::surveyCommand() {
  m_missing.clear();
  // Set only around HTMLALL, and reset on an exception too, so that reports from other passes such
  // as markerPass reach the host without entering m_missing.
  m_recordingMissing = true;
  try {
    m_survey.HTMLALL();
  } catch (...) {
    m_recordingMissing = false;
    throw;
  }
  m_recordingMissing = false;
  m_host.processPendingMessages();
  m_state.folderFileList.setMask(kAllFilesMask);
  m_host.processPendingMessages();
  m_survey.CHECK();
  m_host.processPendingMessages();
  m_state.folderFileList.update();
  m_state.orphans.selectAll();
  m_host.processPendingMessages();
  writeLinkedCount();
  writeFileCount();
  m_host.beep();
}

void SurveySession::markerPass() { m_survey.HTMLALL0(); }

void SurveySession::Recorder::pageMissing(std::u16string_view name) {
  if (m_session.m_recordingMissing) m_session.m_missing.emplace_back(name);
  m_session.m_host.pageMissing(name);
}

// Markers are matched by position: a missing page takes none, so the next page gets the next
// marker. With a, b, c selected, b missing and markers X, Y, the result is a with X, b with
// nullopt and c with Y. Pages left once the markers run out are omitted.
std::vector<SurveySession::PageResult> SurveySession::pageResults() const {
  std::vector<PageResult> results;
  std::vector<std::u16string> stillMissing = m_missing;
  std::size_t marker = 0;
  for (std::u16string& page : m_state.pageList.items().selectedItems()) {
    const auto gone = std::find(stillMissing.begin(), stillMissing.end(), page);
    if (gone != stillMissing.end()) {
      // Each record is used once, so a name listed twice but missing once gives one missing
      // result.
      stillMissing.erase(gone);
      results.push_back({std::move(page), std::nullopt});
    } else if (marker < m_state.markerColumn.size()) {
      results.push_back({std::move(page), m_state.markerColumn.at(marker++)});
    }
  }
  return results;
}

void SurveySession::writeFileCount() {
  m_state.fileCount = decimal(m_state.folderFileList.items().size());
  if (m_onCountWritten) m_onCountWritten(Count::Files);
}

void SurveySession::writeLinkedCount() {
  m_state.linkedCount = decimal(m_state.linkedList.size());
  if (m_onCountWritten) m_onCountWritten(Count::Linked);
}

std::u16string SurveySession::joinToBase(std::u16string_view name) const {
  return pagePath(m_state.KIJUNDIR, name, m_fs.style());
}

// Nullopt means there are no orphans at all; an empty vector means there are some but none is
// selected.
std::optional<std::vector<std::u16string>> SurveySession::garbagePaths() const {
  const ItemList& orphans = m_state.orphans;
  if (orphans.empty()) return std::nullopt;
  std::vector<std::u16string> paths;
  for (std::size_t i = 0; i < orphans.size(); ++i) {
    if (orphans.isSelected(i)) paths.push_back(joinToBase(orphans.at(i)));
  }
  return paths;
}

std::vector<std::u16string> SurveySession::pagePaths() const {
  // Joined to the list's own directory, not to KIJUNDIR as garbagePaths does.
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
  // The folder comparison is exact, so a difference in case or a trailing separator gives an empty
  // result.
  if (!subfolder || treeFolder != m_state.KIJUNDIR) return {};
  return {joinToBase(*subfolder)};
}

}  // namespace sweepkit
