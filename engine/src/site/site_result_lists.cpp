/*
 * Adds links to the survey's two result lists, storing each text as a number from the list's own
 * text pool. A broken link packs its suggestion, reason and kind into one word; the checks of
 * external links live in a second list made only when one is needed.
 */
#include <stdexcept>

#include "sweepkit/site_survey.h"

namespace sweepkit::site {

void BrokenLinks::push_back(const Entry& entry) {
  static_assert(static_cast<unsigned>(BrokenReason::Outside) < 4, "a reason takes 2 bits");
  static_assert(static_cast<unsigned>(NearMissKind::Romanisation) < 8, "a kind takes 3 bits");
  // Tested before packing: a larger number would spill into the bits of the reason and the kind.
  if (entry.suggest > kSuggestMask) throw std::length_error("BrokenLinks holds too many texts");
  m_links.push_back(Stored{entry.page, entry.link, entry.target,
                           entry.suggest |
                               static_cast<std::uint32_t>(entry.reason) << kReasonShift |
                               static_cast<std::uint32_t>(entry.suggestKind) << kKindShift});
}

void BrokenLinks::push_back(const BrokenLink& link) {
  Entry e;
  e.page = m_texts.intern(link.page);
  e.link = m_texts.intern(link.link);
  e.target = m_texts.intern(link.target);
  e.suggest = m_texts.intern(link.suggest);
  e.reason = link.reason;
  e.suggestKind = link.suggestKind;
  push_back(e);
}

void ExternalLinks::push_back(const ExternalLink& link) {
  m_links.push_back(Entry{m_texts.intern(link.page), m_texts.intern(link.link)});
  // m_checks is either empty or as long as m_links. The first link with a check makes it, with
  // empty places for the links before.
  if (link.check || !m_checks.empty()) {
    m_checks.resize(m_links.size());
    m_checks.back() = link.check;
  }
}

void ExternalLinks::push_back(const Entry& entry) {
  m_links.push_back(entry);
  if (!m_checks.empty()) m_checks.resize(m_links.size());
}

void ExternalLinks::setCheck(std::size_t i, std::optional<links::LinkResult> check) {
  // i must be the place of a link already added.
  if (m_checks.size() < m_links.size()) m_checks.resize(m_links.size());
  m_checks[i] = std::move(check);
}

}  // namespace sweepkit::site
