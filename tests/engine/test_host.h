// A SurveyHost that records what the engine asked of the window, for tests.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "sweepkit/survey_host.h"

namespace sweepkit::testing {

class RecordingHost : public SurveyHost {
 public:
  void beep() override {
    ++beeps;
    events.push_back(u"beep");
  }
  void showError(std::u16string_view title, std::u16string_view text) override {
    errors.emplace_back(title, text);
    events.push_back(u"error:" + std::u16string(text));
  }
  void showMessage(std::u16string_view text) override { messages.emplace_back(text); }
  void processPendingMessages() override { ++pendingSteps; }
  void progress(std::size_t done, std::size_t total) override {
    progressCalls.emplace_back(done, total);
  }

  int beeps = 0;
  int pendingSteps = 0;
  std::vector<std::pair<std::u16string, std::u16string>> errors;  // (title, text)
  std::vector<std::u16string> messages;
  std::vector<std::u16string> events;  // beeps and errors in order
  std::vector<std::pair<std::size_t, std::size_t>> progressCalls;
};

}  // namespace sweepkit::testing
