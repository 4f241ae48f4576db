// The survey state and the survey engine.
//
// SurveyState is everything the program remembers while it runs: the base
// folder KIJUNDIR, the page list and the folder file list, the linked list, the
// marker column, the broken-link list and the broken-link page list (paired by
// position), the orphan list, the marker text and the two count boxes.
//
// Survey runs the engine's steps on a state: the full survey HTMLALL (page scan
// LOOKLINK, link registration L5ADD, broken-link test UNLINK), the orphan
// detection CHECK and the marker-only pass HTMLALL0 (LOOKLINK0). Results,
// orders and pairings are those of the literal step-by-step rules; each
// normalised path is computed once per run and looked up by hash, so a survey
// is linear in the size of the site.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/file_list.h"
#include "sweepkit/file_system.h"
#include "sweepkit/item_list.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/path_style.h"
#include "sweepkit/survey_host.h"
#include "sweepkit/text_set.h"
#include "sweepkit/texts.h"

namespace sweepkit {

class ListedFiles;

inline constexpr std::u16string_view kPageMask = u"*.htm?";
inline constexpr std::u16string_view kAllFilesMask = u"*.*";
// The read-ahead's allowance of page bytes (see Survey::setReadAheadBytes).
inline constexpr std::uint64_t kReadAheadBytes = 32u << 20;

struct SurveyState {
  explicit SurveyState(FileSystem& fs)
      : pageList(fs, std::u16string(kPageMask)),
        folderFileList(fs, std::u16string(kAllFilesMask)) {}

  std::u16string KIJUNDIR;                    // base folder: no trailing separator except at a root
  FileList pageList;                          // FileListBox1: pages ("*.htm?"), several selected
  FileList folderFileList;                    // FileListBox3: every plain file ("*.*")
  ItemList linkedList;                        // ListBox5: each distinct link, as found
  ItemList markerColumn;                      // ListBox1: "found", "-" or " " per page handled
  ItemList brokenLinks;                       // ListBox2: broken link texts
  ItemList brokenLinkPages;                   // ListBox4: the page beside each broken link
  ItemList orphans;                           // ListBox3: files no link reaches that are not pages
  std::u16string markerText{kDefaultMarker};  // Edit1
  std::u16string linkedCount;                 // Edit2
  std::u16string fileCount;                   // Edit3
};

class Survey {
 public:
  // The state, file system and host must outlive the Survey.
  Survey(SurveyState& state, FileSystem& fs, SurveyHost& host);
  ~Survey();
  Survey(const Survey&) = delete;
  Survey& operator=(const Survey&) = delete;

  // Full survey: empties the broken-link list, the marker column, the
  // broken-link page list and the linked list, then scans every selected page.
  // Throws EngineError when a page cannot be read; lists keep what they got.
  void HTMLALL();
  // Page scan of one page (its bare name).
  void LOOKLINK(std::u16string_view HTML);
  // Link registration of link `S` found in page `F`.
  void L5ADD(std::u16string_view F, std::u16string_view S);
  // Broken-link test of link `S` of page `F`.
  void UNLINK(std::u16string_view F, std::u16string_view S);
  // Orphan detection: refills the orphan list.
  void CHECK();
  // Marker-only pass: refills the marker column (" " for unselected pages).
  void HTMLALL0();
  // Marker test of one page.
  void LOOKLINK0(std::u16string_view HTML);

  // The missing-page report: beep, then the error box "エラー" / name + "がありません。".
  void reportMissingPage(std::u16string_view HTML);

  // Worker threads that read and scan pages ahead of the full survey, on a
  // file system that allows concurrent reads; 0 reads every page in turn. The
  // lists come out the same either way. Defaults to usableCores().
  void setReadAheadThreads(unsigned threads) { m_readAheadThreads = threads; }
  // Bytes of page files the read-ahead may hold besides the page the survey
  // is at (kReadAheadBytes unless set): pages read and not yet registered stay
  // within it whatever the number of threads, and a page larger than it is
  // read only when its turn comes.
  void setReadAheadBytes(std::uint64_t bytes) { m_readAheadBytes = bytes; }

 private:
  // Normalised paths of a list's entries, kept while the list only grows: the
  // list's reset notice makes it stale.
  struct PathIndex : ItemList::Observer {
    PathIndex() = default;
    PathIndex(const PathIndex&) = delete;
    PathIndex& operator=(const PathIndex&) = delete;
    ~PathIndex() override { watch(nullptr); }
    // Follows `target` from now on (null: none), and is stale until rebuilt.
    void watch(const ItemList* target);
    void itemsAboutToBeReset() override { stale = true; }

    const ItemList* list = nullptr;
    bool stale = true;
    std::size_t indexed = 0;
    std::u16string base;
    PathStyle style = PathStyle::Posix;
    bool folded = false;
    TextSet paths;
  };
  // Marks the seen-link texts stale when the linked list or the page list is reset.
  struct ResetWatch : ItemList::Observer {
    explicit ResetWatch(bool& stale) : stale(stale) {}
    void itemsAboutToBeReset() override { stale = true; }
    bool& stale;
  };
  void refresh(PathIndex& index, const ItemList& list, bool folded, std::size_t limit);
  // The marker entry and link registrations of a page whose text was scanned;
  // `fromReadAhead`: the links are a read-ahead result's.
  void registerPage(std::u16string_view HTML, bool markerFound,
                    const std::vector<std::u16string>& links, bool fromReadAhead = false);
  // L5ADD of a link text whose TextSet::hashOf is `rawHash`; without
  // `throughSeen`, neither looked up among the texts seen nor added to them
  // (the same result, the path tests deciding alone), and `rawHash` unused.
  // `S2` and `hash2`, when given, are its normalised path and that path's
  // hash, worked out by the caller under the survey's base folder and style.
  void addLink(std::u16string_view F, std::u16string_view S, std::uint64_t rawHash,
               bool throughSeen = true, const std::u16string* S2 = nullptr,
               std::uint64_t hash2 = 0);
  // UNLINK of link `S` whose normalised path is `S2`, of TextSet::hashOf `hash2`.
  void brokenLinkTest(std::u16string_view F, std::u16string_view S, const std::u16string& S2,
                      std::uint64_t hash2);
  // Empties the seen-link texts when they no longer hold (see m_seenLinks).
  void syncSeenLinks();
  std::u16string normalise(std::u16string_view text) const;
  bool pageListHas(const std::u16string& exactPath);
  // True when the page text of `F` holds name="`name`". While a page's links
  // are registered, its text is loaded once, at the first such test.
  bool pageDefinesName(std::u16string_view F, std::u16string_view name);

  SurveyState& m_state;
  FileSystem& m_fs;
  SurveyHost& m_host;
  PathIndex m_linked;
  // The linked paths folded as the orphan test compares them, kept up as
  // links are listed so the test need not normalise them all again.
  PathIndex m_linkedFolded;
  // Room for the normalised and folded paths of the link being listed.
  std::u16string m_normalisedLink;
  // The normalised paths of the page being registered and their hashes.
  std::vector<std::u16string> m_pagePaths;
  std::vector<std::uint64_t> m_pagePathHashes;
  std::u16string m_foldedLink;
  PathIndex m_pages;
  PathIndex m_broken;
  // Link texts registered or dropped since the linked list was last emptied: a
  // text seen before has a normalised path already listed or a page's, so it
  // is dropped without normalising it again.
  TextSet m_seenLinks;
  bool m_seenStale = true;
  std::uint64_t m_seenClears = 0;  // times the seen-link texts were emptied
  std::u16string m_seenBase;
  ResetWatch m_seenWatch{m_seenStale};
  // The names a page defines (every value of name="..." in its text), built
  // at the first in-page link tested while the page's links are registered,
  // and dropped when they are done.
  struct PageNames {
    bool active = false;  // a page's links are being registered
    bool loaded = false;
    std::u16string text;
    TextSet names;
  };
  PageNames m_pageNames;
  // While the full survey runs: the link targets' folders, each listed once
  // when a link first leads into it, that answer the broken-link tests.
  ListedFiles* m_listed = nullptr;
  unsigned m_readAheadThreads;
  std::uint64_t m_readAheadBytes = kReadAheadBytes;
};

}  // namespace sweepkit
