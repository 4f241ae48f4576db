// SurveySession: the survey state of one program run and the commands that act
// on it, as whole sequences: choosing a folder, the survey command, the
// marker-only pass, and the exact paths that each move to the trash hands to
// the platform.
//
// The window and the command-line report both drive a session; neither repeats
// its steps. A session reaches the outside only through its FileSystem (lists,
// existence tests, page reads, the current directory) and its SurveyHost
// (beeps, boxes, pending-message steps, progress). It never moves or opens a
// file itself: the trash moves and the opens belong to the shell layer, which
// the window calls with the paths the session gives it.
//
// Commands, in the order a user meets them:
//   startIn / takeStartFolder   start-up and the window's first showing
//   openFolder                  both in one, for a caller with no window
//   changeFolder                the folder change
//   surveyCommand               the survey command (full survey, orphans, counts, beep)
//   siteSurveyCommand           the survey command on the whole site below the base folder
//   markerPass                  the marker-only pass on its own
//   garbagePaths, pagePaths, folderPaths
//                               what the three deletion commands move
// The whole-site survey fills the same lists with paths relative to the base
// folder ("/"-separated), and gives all it found as typed rows (site_rows.h)
// for each front end to word in its own way.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/file_system.h"
#include "sweepkit/item_list.h"
#include "sweepkit/linkcheck/external_check.h"
#include "sweepkit/site_rows.h"
#include "sweepkit/site_survey.h"
#include "sweepkit/survey.h"
#include "sweepkit/survey_host.h"

namespace sweepkit {

// What the whole-site survey command is told besides the base folder.
struct SiteSurveyOptions {
  // URL prefixes that stand for the base folder (the site's own addresses).
  std::vector<std::u16string> siteUrls;
  // Without siteUrls: guess the site's address from the site itself
  // (site::SiteOptions::guessSiteUrl).
  bool guessSiteUrl = true;
  // Worker threads; 0: one per core.
  unsigned threads = 0;
  // The external-link check as the command's last step: off unless asked, so
  // nothing leaves the machine without it. `external` holds its exclusions,
  // cache, requests at once (overall and per host) and timeout; every
  // exclusion must be valid (links::validExcludePattern).
  bool checkExternal = false;
  links::ExternalCheckOptions external;
  // The HTTP client the check asks through; null: the system's
  // (links::makeSystemTransport). Must outlive the command.
  links::HttpTransport* transport = nullptr;
  // Whether the broken-link page list and the broken-link list (list boxes
  // of the window) are filled from the result. A caller that reads only the
  // result and its rows turns this off: a site may have hundreds of
  // thousands of broken links, and the lists would hold a second copy of
  // each one's page and link. Off, both lists are left empty.
  bool listBrokenLinks = true;
};

class SurveySession {
 public:
  // The file system and host must outlive the session. Until a caller takes
  // it over (the window's folder file list does), the folder file list's change
  // notification writes the file count.
  SurveySession(FileSystem& fs, SurveyHost& host);
  SurveySession(const SurveySession&) = delete;
  SurveySession& operator=(const SurveySession&) = delete;

  SurveyState& state() { return m_state; }
  const SurveyState& state() const { return m_state; }
  // The engine passes the commands run; for settings such as read-ahead.
  Survey& survey() { return m_survey; }
  FileSystem& fileSystem() { return m_fs; }
  SurveyHost& host() { return m_host; }

  // Start-up: both file lists take `folder` as theirs; nothing is read yet.
  void startIn(std::u16string folder);
  // The window is first shown: the base folder becomes `folder` (the directory
  // tree's), and every page is selected.
  void takeStartFolder(std::u16string_view folder);
  // Start-up and first showing in one, as a caller without a window needs it:
  // both lists read `folder` (the folder file list first), the base folder
  // becomes `folder`, every page is selected. No page is read.
  // Throws EngineError when the folder cannot be entered or listed.
  void openFolder(std::u16string_view folder);

  // The folder change, once the directory tree has opened `folder` (a full
  // path): empties the marker column, the broken-link list, the orphan list and
  // the broken-link page list (the linked list and its count stay), makes
  // `folder` the base folder, points both lists at it and re-reads them
  // (pending-message steps between), selects every page, runs the marker-only
  // pass and writes the file count. Scrolling the lists is the caller's.
  // Throws EngineError from a re-read or a page read; what ran stays done.
  void changeFolder(std::u16string_view folder);

  // The survey command: the full survey of the selected pages, the folder file
  // list's mask reset to "*.*", orphan detection, the folder file list
  // re-read, every orphan selected, both counts written and one beep, with a
  // pending-message step between the phases.
  // Throws EngineError when a page cannot be read; the lists keep what they got.
  // `linksDone`, when given, is called once the pages are surveyed: from then
  // until the command returns, the page, selection, marker, missing-page,
  // linked and broken-link lists and the base folder stay as they are, so
  // another thread may read them meanwhile (a report written in part while
  // the orphans are sought).
  void surveyCommand(const std::function<void()>& linksDone = nullptr);

  using SiteSurveyOptions = sweepkit::SiteSurveyOptions;

  // The survey command on the whole site below the base folder: every page,
  // style sheet and script of every folder, pages by the page list's mask. On
  // success siteRows() holds every finding; the linked list holds each file
  // some reference reaches, the broken-link page list and the broken-link
  // list pair each broken link's page with the link as written (unless
  // options.listBrokenLinks is off: then they are empty), and the
  // orphan list holds the garbage files, all selected; all as paths relative
  // to the base folder (when part of the site could not be read, nothing is
  // garbage: the rows say why). Both counts are written (the file count is
  // the whole site's) and one beep given. Progress goes to the host, with a
  // pending-message step at each report; `cancelled` is asked after each step
  // and, when it answers true, the survey stops, every list stays as it was
  // and false is returned.
  // Throws EngineError when the base folder cannot be listed.
  bool siteSurveyCommand(const SiteSurveyOptions& options = {},
                         const std::function<bool()>& cancelled = {});
  // With options.checkExternal the external links are then checked (each
  // external row's `check`), progress counting the distinct addresses; a stop
  // asked for during the check ends it and keeps the survey and what the
  // check found so far (the links not reached stay unchecked).
  //
  // The two halves of siteSurveyCommand, for a caller that runs the survey on
  // another thread. surveyWholeSite is the survey alone, and the check when
  // asked: the site below the base folder read with `options`, progress and
  // the stop request through `progress` (may be null; the check's progress
  // goes to `checkProgress` when given, else to the same calls); it touches no list and reads
  // nothing of the session but the base folder, so it may run on any thread while the session is
  // otherwise left alone. The result is marked cancelled only when the stop came before the
  // survey's end. Throws EngineError when the base folder cannot be listed.
  site::SiteResult surveyWholeSite(const SiteSurveyOptions& options, site::SiteProgress* progress,
                                   links::CheckProgress* checkProgress = nullptr) const;
  // The other half, on the session's own thread: a finished (not cancelled)
  // result shown as siteSurveyCommand shows it: lists, rows, both counts, one beep
  // (listBrokenLinks as SiteSurveyOptions::listBrokenLinks).
  void showSiteResult(site::SiteResult result, bool listBrokenLinks = true);
  // The last whole-site survey's result while its lists are shown; none after
  // a folder-survey's refill, a folder change or forgetSite().
  const std::optional<site::SiteResult>& siteResult() const { return m_site; }
  // The last whole-site survey's findings as rows (a view of its result,
  // valid while the result is kept); empty when siteResult() is none.
  SiteRows siteRows() const { return m_site ? SiteRows(*m_site) : SiteRows(); }
  // Called whenever siteRows() is filled or emptied (not when dropMovedGarbage
  // takes garbage rows out: no other row changes then).
  void setOnSiteRowsChanged(std::function<void()> onChanged) {
    m_onSiteRowsChanged = std::move(onChanged);
  }
  // Drops the whole-site result and empties the lists it filled (the linked
  // list, both broken-link lists and the orphan list); the counts are written
  // afresh. For a switch between the two surveys.
  void forgetSite();
  // The full path of a path relative to the base folder of the whole-site survey.
  std::u16string sitePath(std::u16string_view relative) const;
  // The full path a row opens (openedPathOf), none when it opens nothing.
  std::optional<std::u16string> openedPath(const SiteRow& row) const;
  // After a move to the trash, following a whole-site survey: the garbage
  // files no longer there leave the orphan list (the others keep their
  // selection), the rows and the file count.
  void dropMovedGarbage();

  // The marker-only pass: the marker column refilled for the selected pages.
  void markerPass();

  // The selected pages found missing during the last survey command, in the
  // order met.
  const std::vector<std::u16string>& missingPages() const { return m_missing; }
  // When set, a survey command only writes its missing pages down
  // (missingPages) and the host hears nothing of them: a caller that reports
  // them all at once afterwards sets it. Off by default: each is reported.
  void setGatherMissingPages(bool gather) { m_gatherMissing = gather; }
  // Re-reads the page list; every page still listed keeps its selection.
  // Throws EngineError when the folder cannot be listed; the list then keeps its entries.
  void rereadPages();
  // One selected page of the last survey command with its marker entry; none
  // when the page was missing.
  struct PageResult {
    std::u16string page;
    std::optional<std::u16string> marker;
  };
  // Each selected page with its marker entry, in page order. The marker
  // column holds one entry for each page found, in page order, so the n-th
  // page found has the n-th entry. Valid until the selection or the marker
  // column changes.
  std::vector<PageResult> pageResults() const;

  // The count boxes: each the entry count of its list in decimal digits.
  void writeFileCount();
  void writeLinkedCount();
  enum class Count { Linked, Files };
  // Called after every write of a count, with the count written (a window shows it).
  void setOnCountWritten(std::function<void(Count)> onCountWritten) {
    m_onCountWritten = std::move(onCountWritten);
  }

  // The base folder, the file system's separator and `name`, joined as
  // written: at a root, where the base folder ends in its separator, two
  // separators in a row. The path a listed name is opened by.
  std::u16string joinToBase(std::u16string_view name) const;

  // The garbage deletion command's paths: each selected orphan joined to the
  // base folder, in list order (after a whole-site survey, each selected
  // garbage file's relative path joined to the surveyed folder). None at all
  // (no trash move) when the orphan list is empty; an empty list when it has
  // entries but none is selected.
  std::optional<std::vector<std::u16string>> garbagePaths() const;

  // The page deletion command's paths: the page list's own folder, with its
  // separator added when it has none, followed by each selected page, in list
  // order. Empty when no page is selected.
  std::vector<std::u16string> pagePaths() const;

  // The folder deletion command's paths: `subfolder` joined to the base
  // folder, when it names a subfolder entry of the directory tree and the
  // tree's folder `treeFolder` is the base folder; otherwise none (the tree's
  // root, an ancestor or the base folder's own entry would name a folder the
  // user never picked).
  std::vector<std::u16string> folderPaths(std::u16string_view treeFolder,
                                          std::optional<std::u16string_view> subfolder) const;

 private:
  // The session's host as the engine passes see it: every call goes on to the
  // caller's host; missing pages are written down while a survey command runs.
  class Recorder : public SurveyHost {
   public:
    explicit Recorder(SurveySession& session) : m_session(session) {}
    void beep() override { m_session.m_host.beep(); }
    void pageMissing(std::u16string_view name) override;
    void showError(std::u16string_view title, std::u16string_view text) override {
      m_session.m_host.showError(title, text);
    }
    void showMessage(std::u16string_view text) override { m_session.m_host.showMessage(text); }
    void processPendingMessages() override { m_session.m_host.processPendingMessages(); }
    void progress(std::size_t done, std::size_t total) override {
      m_session.m_host.progress(done, total);
    }

   private:
    SurveySession& m_session;
  };

  FileSystem& m_fs;
  SurveyHost& m_host;
  Recorder m_recorder{*this};
  bool m_recordingMissing = false;
  bool m_gatherMissing = false;
  std::vector<std::u16string> m_missing;
  SurveyState m_state;
  Survey m_survey;
  std::function<void(Count)> m_onCountWritten;
  std::optional<site::SiteResult> m_site;
  std::function<void()> m_onSiteRowsChanged;
  // Sets the whole-site result (none: drops it) and its rows, and tells the observer.
  void setSite(std::optional<site::SiteResult> result);
};

}  // namespace sweepkit
