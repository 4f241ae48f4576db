/*
 * Carries the survey's calls over to Qt, which runs them in the window's own thread while the
 * survey waits for them to return.
 */
#include "qt_survey_host.h"

#include <QApplication>
#include <QMessageBox>

#include "qt_text.h"
#include "sweepkit/shell/message_box.h"
#include "sweepkit/shell/missing_items.h"

namespace sweepkit::ui {
void QtSurveyHost::beep() { QApplication::beep(); }

// Every box has the window's title, whichever title the caller names.
void QtSurveyHost::showError(std::u16string_view /*title*/, std::u16string_view text) {
  shell::showMessageBox(m_window, QMessageBox::Critical, toQString(shell::kBoxTitle),
                        toQString(text), shell::BoxButtons::Yes);
}

void QtSurveyHost::showMessage(std::u16string_view text) {
  shell::showMessageBox(m_window, QMessageBox::NoIcon, toQString(shell::kBoxTitle), toQString(text),
                        shell::BoxButtons::Ok);
}

// User input is handled here too, so window code may run before this returns.
void QtSurveyHost::processPendingMessages() { QCoreApplication::processEvents(); }

void QtSurveyHost::progress(std::size_t done, std::size_t total) {
  if (!m_bar) return;
  const bool running = done < total;
  // The first and last reports bypass the throttle, so the bar is sure to appear and to hide
  // again.
  if (done == 0 || !running || m_throttle.due()) {
    // The range comes first, as setValue ignores a value outside it.
    m_bar->setRange(0, static_cast<int>(total));
    m_bar->setValue(static_cast<int>(done));
    m_bar->setVisible(running);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_throttle.reset();
  }
}

}  // namespace sweepkit::ui
