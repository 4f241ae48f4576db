/*
 * Draws the survey's progress on one terminal line, and takes the bar off it before an error or
 * message line is written to the same stream.
 */
#include "progress_bar.h"

#include <ostream>

#include "sweepkit/text.h"

namespace sweepkit::report {

void ProgressBar::update(std::size_t done, std::size_t total) {
  if (!m_shown || total == 0 || total < m_behaviour.shownFrom) return;
  // Integer division: of 200, both 5 and 9 done give 1, so the second call redraws nothing.
  const std::size_t filled = done * kWidth / total;
  const bool restart = m_behaviour.redrawAtStart && done == 0;
  if (filled == m_lastFilled && done != total && !restart) return;
  m_lastFilled = filled;
  m_err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << done
        << '/' << total << std::flush;
  m_drawn = true;
  if (done == total && m_behaviour.clearWhenDone) clear();
}

void ProgressBar::clear() {
  if (!m_drawn) return;
  // The frame takes 43 columns, so 72 blanks also cover a "done/total" of up to 29 characters.
  m_err << '\r' << std::string(kWidth + 32, ' ') << '\r' << std::flush;
  m_drawn = false;
}

void ReportHost::showError(std::u16string_view, std::u16string_view text) {
  clearBar();
  m_err << toNativeName(text) << '\n';
}

void ReportHost::showMessage(std::u16string_view text) {
  clearBar();
  m_err << toNativeName(text) << '\n';
}

}  // namespace sweepkit::report
