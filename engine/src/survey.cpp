/*
 * Walks the selected pages, pulls link targets out of their text, sorts them into linked and
 * broken lists, and then finds folder files that nothing refers to. HTMLALL hands each page to
 * LOOKLINK, which passes every extracted value to L5ADD; a target new to both the linked list and
 * the page list goes on to UNLINK, which decides whether it is broken. Results live in the shared
 * SurveyState, and PathIndex caches hold the normalised paths of its lists for quick lookups.
 * CHECK reads the linked list that HTMLALL leaves behind, so it belongs after that pass. HTMLALL0
 * refreshes the marker column without extracting links.
 */
#include "sweepkit/survey.h"

#include <algorithm>

#include "sweepkit/expand.h"
#include "sweepkit/normalise.h"
#include "sweepkit/page_text.h"

namespace sweepkit {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// Finds a needle at or after positions that only ever grow, remembering the
// last answer, so a pass over a text costs time linear in the text even when
// the needle is missing from the rest of it.
class ForwardFinder {
 public:
  ForwardFinder(std::u16string_view text, std::u16string_view needle)
      : m_text(text), m_needle(needle) {}

  // The first occurrence at or after `from`, or npos.
  std::size_t find(std::size_t from) {
    // Final because callers never move backwards: a needle missing after one position is missing
    // after all later ones.
    if (m_exhausted) return npos;
    // A match at 40 found from 10 stays the first match for any start from 10 to 40; a start of 41
    // searches again.
    if (m_last != npos && m_last >= from && m_searchedFrom <= from) return m_last;
    m_searchedFrom = from;
    m_last = m_text.find(m_needle, from);
    if (m_last == npos) m_exhausted = true;
    return m_last;
  }

 private:
  std::u16string_view m_text;
  std::u16string_view m_needle;
  std::size_t m_last = npos;
  std::size_t m_searchedFrom = 0;
  bool m_exhausted = false;
};

// One extraction pass: for each `keyword`, the value between the next two
// double quotes (or, for the handler pass, between the first pair of single
// quotes after the first "," after the next double quote).
template <typename Emit>
void extractPass(std::u16string_view text, std::u16string_view keyword, bool handler, Emit emit) {
  ForwardFinder keywords(text, keyword);
  ForwardFinder dquote(text, u"\"");
  ForwardFinder comma(text, u",");
  ForwardFinder squote(text, u"'");
  // Cut through the first `finder` needle at or after pos, when there is one.
  auto cutThrough = [](ForwardFinder& finder, std::size_t& pos) {
    // With no needle left, pos stays put and the caller carries on from there.
    const std::size_t at = finder.find(pos);
    if (at != npos) pos = at + 1;
  };
  std::size_t pos = 0;
  for (std::size_t at = keywords.find(pos); at != npos; at = keywords.find(pos)) {
    pos = at + keyword.size();
    cutThrough(dquote, pos);
    if (handler) {
      // In onmouseover="swap('x','b.gif')" the cut at the comma skips 'x', so the value is b.gif.
      cutThrough(comma, pos);
      cutThrough(squote, pos);
      const std::size_t end = squote.find(pos);
      emit(end == npos ? std::u16string_view() : text.substr(pos, end - pos));
    } else {
      const std::size_t end = dquote.find(pos);
      // For src="a.gif" at 0, pos goes from 4 to 5, end is 10 and a.gif is emitted; an unclosed
      // quote emits an empty value.
      emit(end == npos ? std::u16string_view() : text.substr(pos, end - pos));
      // Stepping over the closing quote keeps it from being read as the next value's opening one.
      if (end != npos) pos = end + 1;
    }
  }
}

}  // namespace

std::u16string foldAsciiUpper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return out;
}

Survey::Survey(SurveyState& state, FileSystem& fs, SurveyHost& host)
    : m_state(state), m_fs(fs), m_host(host) {}

std::u16string Survey::normalise(std::u16string_view text) const {
  return BToEn(text, m_state.KIJUNDIR, m_fs.style());
}

void Survey::refresh(PathIndex& index, const ItemList& list, bool folded, std::size_t limit) {
  // Anything that changes what a stored path would look like, or an index reaching past the limit,
  // forces a rebuild; otherwise only entries from index.indexed on are added.
  if (index.list != &list || index.generation != list.generation() ||
      index.base != m_state.KIJUNDIR || index.style != m_fs.style() || index.folded != folded ||
      index.indexed > std::min(limit, list.size())) {
    index.list = &list;
    index.generation = list.generation();
    index.base = m_state.KIJUNDIR;
    index.style = m_fs.style();
    index.folded = folded;
    index.indexed = 0;
    index.paths.clear();
  }
  const std::size_t end = std::min(limit, list.size());
  for (; index.indexed < end; ++index.indexed) {
    std::u16string path = normalise(list.at(index.indexed));
    index.paths.insert(folded ? foldAsciiUpper(path) : std::move(path));
  }
}

bool Survey::pageListHas(const std::u16string& exactPath) {
  refresh(m_pages, m_state.pageList.items(), false, SIZE_MAX);
  return m_pages.paths.count(exactPath) != 0;
}

void Survey::reportMissingPage(std::u16string_view HTML) {
  m_host.pageMissing(HTML);
  m_host.beep();
  std::u16string text(HTML);
  text.append(kMissingPageSuffix);
  m_host.showError(kErrorTitle, text);
}

void Survey::HTMLALL() {
  m_state.brokenLinks.clear();
  m_state.markerColumn.clear();
  m_state.brokenLinkPages.clear();
  m_state.linkedList.clear();

  const ItemList& pages = m_state.pageList.items();
  const std::size_t count = pages.size();
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += pages.isSelected(i) ? 1 : 0;
  std::size_t done = 0;
  m_host.progress(0, total);
  // The size is read again each turn, so a list that shrinks during the pass ends it early, and
  // pages added past count are not visited.
  for (std::size_t i = 0; i < count && i < pages.size(); ++i) {
    if (!pages.isSelected(i)) continue;
    const std::u16string HTML = pages.at(i);
    LOOKLINK(HTML);
    m_host.progress(++done, total);
  }
}

void Survey::LOOKLINK(std::u16string_view HTML) {
  const std::u16string path = pagePath(m_state.KIJUNDIR, HTML, m_fs.style());
  if (!m_fs.fileExists(path)) {
    reportMissingPage(HTML);
    return;
  }
  const std::u16string DUMMY0 = loadPageText(m_fs, path);
  const std::u16string DUMMY00 = KAKUTYO(DUMMY0);
  // The marker is looked up in the text as loaded, the links below in what KAKUTYO returns.
  m_state.markerColumn.append(markerResult(DUMMY0, m_state.markerText));

  const auto registerLink = [&](std::u16string_view S2) { L5ADD(HTML, S2); };
  extractPass(DUMMY00, u"src=", false, registerLink);
  extractPass(DUMMY00, u"onmouseover=", true, registerLink);
  extractPass(DUMMY00, u"href=", false, registerLink);
  extractPass(DUMMY00, u"background=", false, registerLink);
}

void Survey::L5ADD(std::u16string_view F, std::u16string_view S) {
  std::u16string S2 = normalise(S);
  ItemList& linked = m_state.linkedList;
  refresh(m_linked, linked, false, SIZE_MAX);
  // Compared by exact normalised path, so a target is checked once, for the first page that names
  // it, and listed pages are never checked.
  if (m_linked.paths.count(S2) != 0 || pageListHas(S2)) return;
  linked.append(std::u16string(S));
  m_linked.paths.insert(std::move(S2));
  // Counting the new entry as indexed spares the next refresh from normalising it again.
  m_linked.indexed = linked.size();
  UNLINK(F, S);
}

void Survey::UNLINK(std::u16string_view F, std::u16string_view S) {
  std::u16string S2 = normalise(S);
  if (m_fs.fileExists(S2)) return;
  if (S == u"#TOP") return;

  bool LFLG = true;
  refresh(m_broken, m_state.brokenLinks, false, SIZE_MAX);
  if (m_broken.paths.count(S2) != 0) LFLG = false;

  // A link within the page counts as found when page F holds its exact name attribute: "#a" looks
  // for name="a".
  if (!S.empty() && S.front() == u'#') {
    const std::u16string text =
        loadPageText(m_fs, pagePath(m_state.KIJUNDIR, F, m_fs.style()));
    std::u16string needle = u"name=\"";
    needle.append(S.substr(1));
    needle.push_back(u'"');
    if (text.find(needle) != npos) LFLG = false;
  }

  if (LFLG) {
    // Both lists grow together, so the same position in each gives a broken link and its page.
    m_state.brokenLinkPages.append(std::u16string(F));
    m_state.brokenLinks.append(std::u16string(S));
    // The index is extended by hand only if this append is the sole difference; otherwise the next
    // refresh catches up.
    if (m_broken.generation == m_state.brokenLinks.generation() &&
        m_broken.indexed + 1 == m_state.brokenLinks.size()) {
      m_broken.paths.insert(std::move(S2));
      m_broken.indexed = m_state.brokenLinks.size();
    }
  }
}

void Survey::CHECK() {
  // Taken before messages are processed, so links appended meanwhile stay out of the index below.
  const std::size_t LINKMax = m_state.linkedList.size();
  m_state.orphans.clear();
  m_host.processPendingMessages();

  // Separate from m_linked and m_pages, which hold unfolded paths and would be rebuilt on each
  // switch.
  PathIndex linked;
  refresh(linked, m_state.linkedList, true, LINKMax);
  PathIndex pages;
  refresh(pages, m_state.pageList.items(), true, SIZE_MAX);

  const ItemList& files = m_state.folderFileList.items();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::u16string& SBAK = files.at(i);
    // Folding here matches the folded indexes, so ASCII letter case alone does not make a file an
    // orphan.
    const std::u16string S2 = foldAsciiUpper(normalise(SBAK));
    if (linked.paths.count(S2) == 0 && pages.paths.count(S2) == 0) {
      m_state.orphans.append(SBAK);
    }
  }
}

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
      // An unselected page gets a blank entry here, whereas HTMLALL adds nothing for it.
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
