/*
 * Finds broken links and files that nothing links to, by cutting strings and rescanning whole
 * lists. HTMLALL passes the selected pages to LOOKLINK, which extracts link values and feeds them
 * to L5ADD; a link registered for the first time goes on to UNLINK, which tests it. CHECK compares
 * the folder's files with the registered links, so it needs HTMLALL to have filled linkedList
 * first. The phases communicate through the shared SurveyState.
 */
#include "survey_oracle.h"

#include <algorithm>
#include <string>

#include "sweepkit/expand.h"
#include "sweepkit/normalise.h"
#include "sweepkit/page_text.h"
#include "sweepkit/path_style.h"
#include "sweepkit/text.h"

namespace sweepkit::oracle {
namespace {

// 1-based position of needle in text; 0 when absent or when needle is empty.
std::size_t Pos(const std::u16string& needle, const std::u16string& text) {
  if (needle.empty()) return 0;
  const std::size_t at = text.find(needle);
  return at == std::u16string::npos ? 0 : at + 1;
}

// Removes the first n characters (nothing when n <= 0, everything when n >= length).
void DeleteFront(std::u16string& text, long n) {
  if (n <= 0) return;
  text.erase(0, std::min<std::size_t>(static_cast<std::size_t>(n), text.size()));
}

// The first n characters (empty when n <= 0).
std::u16string CopyFront(const std::u16string& text, long n) {
  if (n <= 0) return {};
  return text.substr(0, std::min<std::size_t>(static_cast<std::size_t>(n), text.size()));
}

// When x is absent, Pos gives 0 and the text stays whole.
void cutThrough(std::u16string& text, const std::u16string& x) {
  DeleteFront(text, static_cast<long>(Pos(x, text)));
}

// An absent x gives a count of -1, which CopyFront turns into an empty string.
std::u16string before(const std::u16string& text, const std::u16string& x) {
  return CopyFront(text, static_cast<long>(Pos(x, text)) - 1);
}

}  // namespace

std::vector<std::u16string> literalExtractLinks(const std::u16string& expanded) {
  std::vector<std::u16string> links;
  const std::u16string q = u"\"";
  auto quotedPass = [&](const std::u16string& keyword) {
    std::u16string DUMMY = expanded;
    while (Pos(keyword, DUMMY) > 0) {
      const long x1 = static_cast<long>(Pos(keyword, DUMMY));
      // Pos is 1-based, so this removes everything through the keyword's last character: in x
      // src="a.gif" x1 is 3, and 3 + 4 - 1 = 6 characters go. Losing the keyword each time is also
      // what ends the loop.
      DeleteFront(DUMMY, x1 + static_cast<long>(keyword.size()) - 1);
      cutThrough(DUMMY, q);
      links.push_back(before(DUMMY, q));
      cutThrough(DUMMY, q);
    }
  };
  quotedPass(u"src=");
  {
    std::u16string DUMMY = expanded;
    const std::u16string keyword = u"onmouseover=";
    while (Pos(keyword, DUMMY) > 0) {
      const long x1 = static_cast<long>(Pos(keyword, DUMMY));
      // The keyword has 12 characters, so 11 is its length less one, as in quotedPass.
      DeleteFront(DUMMY, x1 + 11);
      cutThrough(DUMMY, q);
      // Skips to the first apostrophe after the first comma, so "f('a','b.gif')" yields b.gif.
      cutThrough(DUMMY, u",");
      cutThrough(DUMMY, u"'");
      links.push_back(before(DUMMY, u"'"));
    }
  }
  // Each pass restarts from the full text, so values come out grouped by keyword, not in page
  // order.
  quotedPass(u"href=");
  quotedPass(u"background=");
  return links;
}

std::u16string LiteralSurvey::norm(const std::u16string& text) const {
  return BToEn(text, m_state.KIJUNDIR, m_fs.style());
}

void LiteralSurvey::surveyCommand() {
  HTMLALL();
  m_host.processPendingMessages();
  m_state.folderFileList.setMask(u"*.*");
  m_host.processPendingMessages();
  CHECK();
  m_host.processPendingMessages();
  // The re-read follows CHECK, so fileCount below reflects the refreshed list while the orphans
  // come from the list as it stood before.
  m_state.folderFileList.update();
  m_state.orphans.selectAll();
  m_host.processPendingMessages();
  m_state.linkedCount = utf8ToUtf16(std::to_string(m_state.linkedList.size()));
  m_state.fileCount = utf8ToUtf16(std::to_string(m_state.folderFileList.items().size()));
  m_host.beep();
}

void LiteralSurvey::HTMLALL() {
  m_state.brokenLinks.clear();
  m_state.markerColumn.clear();
  m_state.brokenLinkPages.clear();
  m_state.linkedList.clear();
  const ItemList& pages = m_state.pageList.items();
  const std::size_t count = pages.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (pages.isSelected(i)) LOOKLINK(pages.at(i));
  }
}

void LiteralSurvey::LOOKLINK(const std::u16string& HTML) {
  const std::u16string path = pagePath(m_state.KIJUNDIR, HTML, m_fs.style());
  // A missing page is reported and skipped, leaving no entry in markerColumn.
  if (!m_fs.fileExists(path)) {
    m_host.beep();
    m_host.showError(kErrorTitle, HTML + std::u16string(kMissingPageSuffix));
    return;
  }
  const std::u16string DUMMY0 = loadPageText(m_fs, path);
  const std::u16string DUMMY00 = KAKUTYO(DUMMY0);
  // The marker is sought in the text before KAKUTYO, the links in its result. An empty marker
  // gives "-" because Pos returns 0.
  m_state.markerColumn.append(Pos(m_state.markerText, DUMMY0) > 0 ? std::u16string(u"found")
                                                                  : std::u16string(u"-"));

  for (const std::u16string& S2 : literalExtractLinks(DUMMY00)) L5ADD(HTML, S2);
}

// Duplicates are judged on normalised text, but S is stored as written. A link to any listed page,
// selected or not, is neither registered nor tested.
void LiteralSurvey::L5ADD(const std::u16string& F, const std::u16string& S) {
  const std::u16string S2 = norm(S);
  bool LFlg = true;
  const ItemList& linked = m_state.linkedList;
  for (std::size_t i = 0; i < linked.size(); ++i) {
    if (norm(linked.at(i)) == S2) LFlg = false;
  }
  const ItemList& pages = m_state.pageList.items();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (norm(pages.at(i)) == S2) LFlg = false;
  }
  if (LFlg) {
    m_state.linkedList.append(S);
    UNLINK(F, S);
  }
}

void LiteralSurvey::UNLINK(const std::u16string& F, const std::u16string& S) {
  const std::u16string S2 = norm(S);
  if (m_fs.fileExists(S2)) return;
  if (S == u"#TOP") return;
  bool LFLG = true;
  for (std::size_t i = 0; i < m_state.brokenLinks.size(); ++i) {
    if (norm(m_state.brokenLinks.at(i)) == S2) LFLG = false;
  }
  // An in-page link such as #a counts as found when the raw text of page F contains name="a", with
  // exactly that letter case and those double quotes.
  if (CopyFront(S, 1) == u"#") {
    const std::u16string text = loadPageText(m_fs, pagePath(m_state.KIJUNDIR, F, m_fs.style()));
    std::u16string anchor = S;
    DeleteFront(anchor, 1);
    if (Pos(u"name=\"" + anchor + u"\"", text) > 0) LFLG = false;
  }
  if (LFLG) {
    // Both lists grow together, so the same index gives a broken link and the page it was first
    // registered from.
    m_state.brokenLinkPages.append(F);
    m_state.brokenLinks.append(S);
  }
}

void LiteralSurvey::CHECK() {
  const std::size_t LINKMax = m_state.linkedList.size();
  m_state.orphans.clear();
  m_host.processPendingMessages();
  // Ignores letter case for a to z only; other characters must match exactly.
  auto match = [](const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      auto up = [](char16_t c) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
      };
      if (up(a[i]) != up(b[i])) return false;
    }
    return true;
  };
  const ItemList& files = m_state.folderFileList.items();
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::u16string SBAK = files.at(f);
    const std::u16string S2 = norm(SBAK);
    bool LINKflg = false;
    for (std::size_t i = 0; i < LINKMax; ++i) {
      if (match(norm(m_state.linkedList.at(i)), S2)) LINKflg = true;
    }
    // Listed pages count as linked, so they are not reported as orphans even when no link names
    // them.
    const ItemList& pages = m_state.pageList.items();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (match(norm(pages.at(i)), S2)) LINKflg = true;
    }
    if (!LINKflg) m_state.orphans.append(SBAK);
  }
}

}  // namespace sweepkit::oracle
