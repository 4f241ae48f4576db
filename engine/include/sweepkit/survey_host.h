// What the survey engine needs from the program around it: the window, the
// command-line report, or a test's recorder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sweepkit/texts.h"

namespace sweepkit {

class SurveyHost {
 public:
  virtual ~SurveyHost() = default;

  // The system's default sound.
  virtual void beep() = 0;

  // A selected page was not found: the missing-page report. By default a
  // beep, then the error box with kErrorTitle and the name followed by
  // kMissingPageSuffix. A host that gathers such pages into one report of its
  // own overrides it.
  virtual void pageMissing(std::u16string_view name) {
    beep();
    std::u16string text(name);
    text.append(kMissingPageSuffix);
    showError(kErrorTitle, text);
  }

  // A modal error box with the error icon, `title` and `text`, and one Yes
  // button; returns when it is closed.
  virtual void showError(std::u16string_view title, std::u16string_view text) = 0;

  // A plain message box with `text` and an OK button; returns when it is closed.
  virtual void showMessage(std::u16string_view text) = 0;

  // Handles the events waiting in the queue (repaints) and returns.
  virtual void processPendingMessages() = 0;

  // False for a host whose processPendingMessages does nothing: then no
  // handler of the host's runs between the steps of a command, and a step
  // may start ahead, on another thread, during the one before it.
  virtual bool runsEvents() const { return true; }

  // `done` of `total` pages handled by the running pass. Called with done == 0
  // before the first page and with done == total after the last one.
  virtual void progress(std::size_t done, std::size_t total) = 0;
};

// A host that does nothing: for tests and callers that want no effects.
class NullSurveyHost : public SurveyHost {
 public:
  void beep() override {}
  void showError(std::u16string_view, std::u16string_view) override {}
  void showMessage(std::u16string_view) override {}
  void processPendingMessages() override {}
  bool runsEvents() const override { return false; }
  void progress(std::size_t, std::size_t) override {}
};

}  // namespace sweepkit
