// The report's SurveyHost: error and message boxes become lines on standard
// error, and a terminal gets a progress bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "sweepkit/survey_host.h"

namespace sweepkit::report {

class ReportHost : public SurveyHost {
 public:
  // Writes to `err`; draws the bar only when `progressBar` is set.
  ReportHost(std::ostream& err, bool progressBar) : m_err(err), m_progressBar(progressBar) {}

  void beep() override {}
  void showError(std::u16string_view title, std::u16string_view text) override;
  void showMessage(std::u16string_view text) override;
  void processPendingMessages() override {}
  void progress(std::size_t done, std::size_t total) override;

  // Takes the bar off the terminal line, if it is shown.
  void clearBar();

 private:
  static constexpr std::size_t kBarFrom = 20;  // pages: fewer finish before a bar is seen
  static constexpr std::size_t kBarWidth = 40;
  std::ostream& m_err;
  bool m_progressBar;
  bool m_barShown = false;
  std::size_t m_lastFilled = SIZE_MAX;
};

}  // namespace sweepkit::report
