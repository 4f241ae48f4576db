/*
 * Adds links to the result lists as numbers of pooled texts, with external check results in a
 * parallel list.
 */
#include "sweepkit/site_survey.h"

namespace sweepkit::site {

void BrokenLinks::push_back(const BrokenLink& link) {
  Entry e;
  e.page = m_texts.intern(link.page);
  e.link = m_texts.intern(link.link);
  e.target = m_texts.intern(link.target);
  e.suggest = m_texts.intern(link.suggest);
  e.reason = link.reason;
  e.suggestKind = link.suggestKind;
  m_links.push_back(e);
}

void ExternalLinks::push_back(const ExternalLink& link) {
  m_links.push_back(Entry{m_texts.intern(link.page), m_texts.intern(link.link)});
  // Checks take no room until one exists; a first check on the third link leaves two empty slots
  // before it.
  if (link.check || !m_checks.empty()) {
    m_checks.resize(m_links.size());
    m_checks.back() = link.check;
  }
}

// The index must be that of a link already added.
void ExternalLinks::setCheck(std::size_t i, std::optional<links::LinkResult> check) {
  if (m_checks.size() < m_links.size()) m_checks.resize(m_links.size());
  m_checks[i] = std::move(check);
}

}  // namespace sweepkit::site
