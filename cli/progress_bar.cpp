#include "progress_bar.h"

#include <ostream>

#include "sweepkit/text.h"

namespace sweepkit::report {

void ReportHost::showError(std::u16string_view, std::u16string_view text) {
  clearBar();
  m_err << toNativeName(text) << '\n';
}

void ReportHost::showMessage(std::u16string_view text) {
  clearBar();
  m_err << toNativeName(text) << '\n';
}

void ReportHost::progress(std::size_t done, std::size_t total) {
  if (!m_progressBar || total < kBarFrom) return;
  const std::size_t filled = done * kBarWidth / total;
  if (done != total && filled == m_lastFilled && done != 0) return;
  m_lastFilled = filled;
  m_err << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] " << done
        << '/' << total << std::flush;
  m_barShown = true;
  if (done == total) clearBar();
}

void ReportHost::clearBar() {
  if (!m_barShown) return;
  m_err << '\r' << std::string(kBarWidth + 32, ' ') << '\r' << std::flush;
  m_barShown = false;
}

}  // namespace sweepkit::report
