// The report's progress bar on a terminal, and the callbacks that feed it: the
// two survey hosts (the folder survey's, and the whole-site survey's, which
// also counts the external-link check's addresses).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "sweepkit/survey_host.h"

namespace sweepkit::report {

// "[####    ] done/total" on one terminal line, redrawn with "\r" only when the
// filled part changes, so a fast survey does not flood the terminal.
class ProgressBar {
 public:
  // How the bar reacts to the calls of one kind of survey.
  struct Behaviour {
    std::size_t shownFrom = 1;   // smaller totals draw nothing: they finish before it is seen
    bool redrawAtStart = false;  // a done == 0 call always draws (a new pass starts)
    bool clearWhenDone = false;  // done == total takes the bar off the line
  };

  // Writes to `err`; draws nothing unless `shown`.
  ProgressBar(std::ostream& err, bool shown, Behaviour behaviour)
      : m_err(err), m_shown(shown), m_behaviour(behaviour) {}

  void update(std::size_t done, std::size_t total);

  // Takes the bar off the terminal line, if it is shown.
  void clear();

 private:
  static constexpr std::size_t kWidth = 40;
  std::ostream& m_err;
  bool m_shown;
  Behaviour m_behaviour;
  bool m_drawn = false;
  std::size_t m_lastFilled = SIZE_MAX;
};

// The folder survey's host: error and message boxes become lines on standard
// error, and a terminal gets the progress bar.
class ReportHost : public SurveyHost {
 public:
  // Writes to `err`; draws the bar only when `progressBar` is set.
  ReportHost(std::ostream& err, bool progressBar)
      : ReportHost(err, progressBar, {kBarFrom, true, true}) {}

  void beep() override {}
  void showError(std::u16string_view title, std::u16string_view text) override;
  void showMessage(std::u16string_view text) override;
  void processPendingMessages() override {}
  bool runsEvents() const override { return false; }
  void progress(std::size_t done, std::size_t total) override { m_bar.update(done, total); }

  // Takes the bar off the terminal line, if it is shown.
  void clearBar() { m_bar.clear(); }

 protected:
  ReportHost(std::ostream& err, bool progressBar, ProgressBar::Behaviour behaviour)
      : m_err(err), m_bar(err, progressBar, behaviour) {}

 private:
  static constexpr std::size_t kBarFrom = 20;  // pages: fewer finish before a bar is seen
  std::ostream& m_err;
  ProgressBar m_bar;
};

// The whole-site survey's host: the same, but its bar is drawn from the first
// file on and left on the line at the end of a phase until the caller clears it.
class SiteBar : public ReportHost {
 public:
  SiteBar(std::ostream& err, bool progressBar) : ReportHost(err, progressBar, {1, false, false}) {}
};

}  // namespace sweepkit::report
