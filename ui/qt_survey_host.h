// QtSurveyHost: the window's SurveyHost. Error and message boxes are modal Qt
// message boxes over the window, titled as the window is, the beep is the system's, the
// pending-message step handles every waiting event, and progress shows in a progress bar of the
// window that is repainted while user input stays blocked.
#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include "sweepkit/progress_throttle.h"
#include "sweepkit/survey_host.h"

namespace sweepkit::ui {

class QtSurveyHost : public SurveyHost {
 public:
  // Boxes open over `window`; nothing is owned.
  explicit QtSurveyHost(QWidget* window) : m_window(window) {}

  // The bar that shows progress; hidden between runs. May be null.
  void setProgressBar(QProgressBar* bar) { m_bar = bar; }

  void beep() override;
  void showError(std::u16string_view title, std::u16string_view text) override;
  void showMessage(std::u16string_view text) override;
  void processPendingMessages() override;
  void progress(std::size_t done, std::size_t total) override;

 private:
  QPointer<QWidget> m_window;
  QPointer<QProgressBar> m_bar;
  ProgressThrottle m_throttle;  // repaints during a pass
};

}  // namespace sweepkit::ui
