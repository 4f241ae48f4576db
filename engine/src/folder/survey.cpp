#include "sweepkit/survey.h"

#include <algorithm>
#include <memory>

#include "folder/listed_files.h"
#include "folder/page_scan.h"
#include "sweepkit/cores.h"
#include "sweepkit/error.h"
#include "sweepkit/expand.h"
#include "sweepkit/normalise.h"
#include "sweepkit/page_marker.h"
#include "sweepkit/page_text.h"
#include "sweepkit/path_style.h"
#include "sweepkit/side_task.h"

namespace sweepkit {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

}  // namespace

Survey::Survey(SurveyState& state, FileSystem& fs, SurveyHost& host)
    : m_state(state), m_fs(fs), m_host(host), m_readAheadThreads(usableCores()) {
  m_state.linkedList.addObserver(&m_seenWatch);
  m_state.pageList.items().addObserver(&m_seenWatch);
}

Survey::~Survey() {
  m_state.linkedList.removeObserver(&m_seenWatch);
  m_state.pageList.items().removeObserver(&m_seenWatch);
}

void Survey::PathIndex::watch(const ItemList* target) {
  if (list) list->removeObserver(this);
  list = target;
  if (list) list->addObserver(this);
  stale = true;
}

std::u16string Survey::normalise(std::u16string_view text) const {
  return BToEn(text, m_state.KIJUNDIR, m_fs.style());
}

// Brings an index up to date with the first `limit` entries of a list. It is rebuilt from nothing
// when it is stale, when base folder, style or folding changed, or when it covers too much;
// otherwise only the new tail is normalised. With 5 entries indexed and 8 in the list, entries 5
// to 7 are added.
void Survey::refresh(PathIndex& index, const ItemList& list, bool folded, std::size_t limit) {
  if (index.list != &list) index.watch(&list);
  if (index.stale || index.base != m_state.KIJUNDIR || index.style != m_fs.style() ||
      index.folded != folded || index.indexed > std::min(limit, list.size())) {
    index.stale = false;
    index.base = m_state.KIJUNDIR;
    index.style = m_fs.style();
    index.folded = folded;
    index.indexed = 0;
    index.paths.clear();
  }
  const std::size_t end = std::min(limit, list.size());
  for (; index.indexed < end; ++index.indexed) {
    std::u16string path = normalise(list.at(index.indexed));
    index.paths.insert(folded ? foldCase(path, CaseRule::Ascii) : path);
  }
}

bool Survey::pageListHas(const std::u16string& exactPath) {
  refresh(m_pages, m_state.pageList.items(), false, SIZE_MAX);
  return m_pages.paths.contains(exactPath);
}

void Survey::reportMissingPage(std::u16string_view HTML) { m_host.pageMissing(HTML); }

void Survey::HTMLALL() {
  m_state.brokenLinks.clear();
  m_state.markerColumn.clear();
  m_state.brokenLinkPages.clear();
  m_state.linkedList.clear();

  const ItemList& pages = m_state.pageList.items();
  const std::size_t count = pages.size();
  std::vector<std::u16string> selected;
  for (std::size_t i = 0; i < count; ++i) {
    if (pages.isSelected(i)) selected.push_back(pages.at(i));
  }
  const std::size_t total = selected.size();

  // Pages are read and scanned ahead on worker threads; existence tests,
  // registrations and reports stay here, in page order, so the lists come out
  // exactly as if each page were scanned in turn.
  std::unique_ptr<PageReadAhead> readAhead;
  if (m_readAheadThreads > 0 && m_fs.concurrentReads() && total > 1) {
    std::vector<std::u16string> paths;
    paths.reserve(total);
    for (const std::u16string& HTML : selected) {
      paths.push_back(pagePath(m_state.KIJUNDIR, HTML, m_fs.style()));
    }
    // Runs of up to 64 pages, a run ahead per worker in the window, while
    // a small folder still spreads over every worker. Before it registers
    // its first page, this thread lists the folder and indexes the page
    // paths, which for a large site takes as long as scanning a few thousand
    // pages: the window lets the workers go on that far meanwhile, within
    // the byte allowance, instead of waiting with their cores idle. A page
    // result held holds only the texts no earlier page sent.
    constexpr std::size_t kStartWindow = 2048;
    const std::size_t batch = std::clamp<std::size_t>(total / (4 * m_readAheadThreads), 1, 64);
    const std::size_t window = std::max((m_readAheadThreads + 2) * batch + 8, kStartWindow);
    readAhead =
        std::make_unique<PageReadAhead>(m_fs, std::move(paths), m_state.markerText,
                                        m_readAheadThreads, window, m_readAheadBytes, batch);
  }

  ListedFiles listed(m_fs, m_state.KIJUNDIR);
  struct Listed {
    ListedFiles*& slot;
    ~Listed() { slot = nullptr; }
  } listedUntilDone{m_listed};
  m_listed = &listed;

  m_host.progress(0, total);
  syncSeenLinks();
  refresh(m_linkedFolded, m_state.linkedList, true, SIZE_MAX);
  std::uint64_t seenClears = m_seenClears;
  // The last page not registered from its read-ahead result: a result that
  // left out texts sent for a page since then is not used.
  std::size_t lastNotRegistered = SIZE_MAX;
  auto notRegistered = [&](std::size_t k) {
    lastNotRegistered = k;
    readAhead->pageNotRegistered(k);
  };
  for (std::size_t k = 0; k < total; ++k) {
    const std::u16string& HTML = selected[k];
    if (!readAhead) {
      LOOKLINK(HTML);
    } else if (!m_fs.fileExists(pagePath(m_state.KIJUNDIR, HTML, m_fs.style()))) {
      reportMissingPage(HTML);
      notRegistered(k);
    } else {
      PageReadAhead::Result result = readAhead->take(k);
      syncSeenLinks();
      if (seenClears != m_seenClears) {  // the texts seen so far were forgotten
        seenClears = m_seenClears;
        if (k > 0) notRegistered(k - 1);
      }
      const bool whole = !result.links.repeatsLeftOut || lastNotRegistered == SIZE_MAX ||
                         lastNotRegistered < result.repeatsSince;
      if (result.ok && whole) {
        registerPage(HTML, result.links.markerFound, result.links.links, true);
      } else {
        // Read again here: this reports a failure as it stands now.
        LOOKLINK(HTML);
        notRegistered(k);
      }
    }
    m_host.progress(k + 1, total);
  }
}

void Survey::LOOKLINK(std::u16string_view HTML) {
  const std::u16string path = pagePath(m_state.KIJUNDIR, HTML, m_fs.style());
  if (!m_fs.fileExists(path)) {
    reportMissingPage(HTML);
    return;
  }
  PageLinks scan;
  try {
    scan = scanPageFile(m_fs.readFile(path), m_state.markerText);
  } catch (const ExpansionTooLarge&) {
    throw EngineError(shorthandsTooLargeMessage(path));
  }
  registerPage(HTML, scan.markerFound, scan.links);
}

void Survey::registerPage(std::u16string_view HTML, bool markerFound,
                          const std::vector<std::u16string>& links, bool fromReadAhead) {
  m_state.markerColumn.append(markerFound ? u"found" : u"-");
  struct Done {
    PageNames& names;
    ~Done() { names = PageNames{}; }
  } done{m_pageNames};
  m_pageNames.active = true;
  if (!fromReadAhead) {
    for (const std::u16string& link : links) addLink(HTML, link, TextSet::hashOf(link));
    return;
  }
  // A read-ahead result holds only texts that no earlier result sent (but for
  // a rare few sent twice, which the path tests drop): looking each up among
  // the texts seen would nearly always miss, and keeping them there would
  // hold every link text of the site a second time. The page's paths are
  // worked out first, so the path sets' look-ups of all its links, in sets
  // larger than the caches, start loading together.
  const std::size_t n = links.size();
  if (m_pagePaths.size() < n) m_pagePaths.resize(n);
  m_pagePathHashes.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    BToEn(links[i], m_state.KIJUNDIR, m_fs.style(), m_pagePaths[i]);
    m_pagePathHashes[i] = TextSet::hashOf(m_pagePaths[i]);
    m_linked.paths.prefetch(m_pagePathHashes[i]);
    m_pages.paths.prefetch(m_pagePathHashes[i]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    addLink(HTML, links[i], 0, false, &m_pagePaths[i], m_pagePathHashes[i]);
  }
}

// While registerPage runs, the page is read at most once, on the first question, and its names are
// kept in a set. Outside it the file is read anew at each call, as F may differ each time.
bool Survey::pageDefinesName(std::u16string_view F, std::u16string_view name) {
  constexpr std::u16string_view kOpen = u"name=\"";
  if (!m_pageNames.active) {
    const std::u16string text = loadPageText(m_fs, pagePath(m_state.KIJUNDIR, F, m_fs.style()));
    std::u16string needle(kOpen);
    needle.append(name);
    needle.push_back(u'"');
    return text.find(needle) != npos;
  }
  PageNames& page = m_pageNames;
  if (!page.loaded) {
    page.text = loadPageText(m_fs, pagePath(m_state.KIJUNDIR, F, m_fs.style()));
    page.loaded = true;
    // name="X" occurs in the text exactly when, for X without a double quote,
    // some name=" is followed by X and then the next double quote.
    const std::u16string_view text = page.text;
    for (std::size_t at = text.find(kOpen); at != npos; at = text.find(kOpen, at + 1)) {
      const std::size_t start = at + kOpen.size();
      const std::size_t close = text.find(u'"', start);
      if (close == npos) break;
      page.names.insert(text.substr(start, close - start));
    }
  }
  // A collected name ends at the first quote, so a name that itself holds one, such as a"b, has to
  // be searched for in the text.
  if (name.find(u'"') == npos) return page.names.contains(name);
  std::u16string needle(kOpen);
  needle.append(name);
  needle.push_back(u'"');
  return page.text.find(needle) != npos;
}

void Survey::syncSeenLinks() {
  refresh(m_linked, m_state.linkedList, false, SIZE_MAX);
  // The seen-texts shortcut holds while the linked list only grew and the
  // base folder and page list stayed as they were (a reset of either list
  // marks it stale).
  if (m_seenStale || m_linked.indexed != m_state.linkedList.size() ||
      m_seenBase != m_state.KIJUNDIR) {
    m_seenLinks.clear();
    m_seenStale = false;
    m_seenBase = m_state.KIJUNDIR;
    ++m_seenClears;
  }
}

void Survey::L5ADD(std::u16string_view F, std::u16string_view S) {
  addLink(F, S, TextSet::hashOf(S));
}

void Survey::addLink(std::u16string_view F, std::u16string_view S, std::uint64_t rawHash,
                     bool throughSeen, const std::u16string* givenS2, std::uint64_t givenHash2) {
  ItemList& linked = m_state.linkedList;
  syncSeenLinks();
  if (throughSeen && m_seenLinks.contains(S, rawHash)) return;
  // Normalised into room kept from link to link: most texts end here.
  if (!givenS2) BToEn(S, m_state.KIJUNDIR, m_fs.style(), m_normalisedLink);
  const std::u16string& S2 = givenS2 ? *givenS2 : m_normalisedLink;
  // One hash of the normalised path for the linked and page tests and the insert.
  const std::uint64_t hash2 = givenS2 ? givenHash2 : TextSet::hashOf(S2);
  bool known = m_linked.paths.contains(S2, hash2);
  if (!known) {
    refresh(m_pages, m_state.pageList.items(), false, SIZE_MAX);
    known = m_pages.paths.contains(S2, hash2);
  }
  if (throughSeen) m_seenLinks.insert(S, rawHash);
  if (known) return;
  linked.append(std::u16string(S));
  m_linked.paths.insert(S2, hash2);
  m_linked.indexed = linked.size();
  PathIndex& folded = m_linkedFolded;
  if (folded.list == &linked && !folded.stale && folded.folded && folded.base == m_state.KIJUNDIR &&
      folded.style == m_fs.style() && folded.indexed + 1 == linked.size()) {
    std::u16string& key = m_foldedLink;
    key.assign(S2);
    for (char16_t& c : key) c = foldLetter(c, CaseRule::Ascii);
    folded.paths.insert(key, key == S2 ? hash2 : TextSet::hashOf(key));
    folded.indexed = linked.size();
  }
  brokenLinkTest(F, S, S2, hash2);
}

void Survey::UNLINK(std::u16string_view F, std::u16string_view S) {
  const std::u16string S2 = normalise(S);
  brokenLinkTest(F, S, S2, TextSet::hashOf(S2));
}

void Survey::brokenLinkTest(std::u16string_view F, std::u16string_view S, const std::u16string& S2,
                            std::uint64_t hash2) {
  if (m_listed ? m_listed->fileExists(S2) : m_fs.fileExists(S2)) return;
  if (S == u"#TOP") return;

  bool LFLG = true;
  refresh(m_broken, m_state.brokenLinks, false, SIZE_MAX);
  if (m_broken.paths.contains(S2, hash2)) LFLG = false;

  if (!S.empty() && S.front() == u'#' && pageDefinesName(F, S.substr(1))) LFLG = false;

  if (LFLG) {
    m_state.brokenLinkPages.append(std::u16string(F));
    m_state.brokenLinks.append(std::u16string(S));
    if (!m_broken.stale && m_broken.indexed + 1 == m_state.brokenLinks.size()) {
      m_broken.paths.insert(S2, hash2);
      m_broken.indexed = m_state.brokenLinks.size();
    }
  }
}

void Survey::CHECK() {
  const std::size_t LINKMax = m_state.linkedList.size();
  m_state.orphans.clear();
  m_host.processPendingMessages();

  // Each file's folded path and its hash, worked out on a thread of its own
  // while the indexes are brought up to date here, where there are many.
  const ItemList& files = m_state.folderFileList.items();
  std::vector<std::u16string> keys(files.size());
  std::vector<std::uint64_t> hashes(files.size());
  const std::u16string base = m_state.KIJUNDIR;
  const PathStyle style = m_fs.style();
  auto makeKeys = [&] {
    for (std::size_t i = 0; i < files.size(); ++i) {
      BToEn(files.at(i), base, style, keys[i]);
      for (char16_t& c : keys[i]) c = foldLetter(c, CaseRule::Ascii);
      hashes[i] = TextSet::hashOf(keys[i]);
    }
  };
  constexpr std::size_t kKeysApart = 4096;
  SideTask keyMaker(makeKeys);
  if (m_readAheadThreads > 0 && files.size() >= kKeysApart) keyMaker.start();

  PathIndex& linked = m_linkedFolded;
  refresh(linked, m_state.linkedList, true, LINKMax);
  PathIndex pages;
  refresh(pages, m_state.pageList.items(), true, SIZE_MAX);

  keyMaker.finish();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!linked.paths.contains(keys[i], hashes[i]) && !pages.paths.contains(keys[i], hashes[i])) {
      m_state.orphans.append(files.at(i));
    }
  }
}

// Leaves the linked list alone, so CHECK can still use it. Unselected pages get a blank row in the
// marker column.
void Survey::HTMLALL0() {
  m_state.brokenLinks.clear();
  m_state.markerColumn.clear();
  m_state.brokenLinkPages.clear();

  const ItemList& pages = m_state.pageList.items();
  const std::size_t count = pages.size();
  m_host.progress(0, count);
  for (std::size_t i = 0; i < count && i < pages.size(); ++i) {
    if (pages.isSelected(i)) {
      const std::u16string HTML = pages.at(i);
      LOOKLINK0(HTML);
    } else {
      m_state.markerColumn.append(u" ");
    }
    m_host.progress(i + 1, count);
  }
}

void Survey::LOOKLINK0(std::u16string_view HTML) {
  const std::u16string path = pagePath(m_state.KIJUNDIR, HTML, m_fs.style());
  if (!m_fs.fileExists(path)) {
    reportMissingPage(HTML);
    return;
  }
  const std::u16string DUMMY0 = loadPageText(m_fs, path);
  m_state.markerColumn.append(markerResult(DUMMY0, m_state.markerText));
}

}  // namespace sweepkit
