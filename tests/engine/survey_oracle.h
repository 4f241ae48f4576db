// The survey's link registration, broken-link test, orphan detection and
// extraction passes written as literal step-by-step loops: every comparison
// normalises both sides afresh and walks every entry, every pass cuts its
// working text from the front. Slow on purpose; tests compare the engine's
// indexed survey with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/file_system.h"
#include "sweepkit/survey.h"
#include "sweepkit/survey_host.h"

namespace sweepkit::oracle {

// The four extraction passes ("src=", "onmouseover=", "href=", "background=")
// over an expanded page text, each cutting its working text from the front:
// the values in registration order.
std::vector<std::u16string> literalExtractLinks(const std::u16string& expanded);

class LiteralSurvey {
 public:
  LiteralSurvey(SurveyState& state, FileSystem& fs, SurveyHost& host)
      : m_state(state), m_fs(fs), m_host(host) {}

  // The survey command step by step: HTMLALL, the folder file list's mask
  // reset, CHECK, its re-read, every orphan selected, both counts, one beep,
  // with a pending-message step between the phases.
  void surveyCommand();
  void HTMLALL();
  void LOOKLINK(const std::u16string& HTML);
  void L5ADD(const std::u16string& F, const std::u16string& S);
  void UNLINK(const std::u16string& F, const std::u16string& S);
  void CHECK();

 private:
  std::u16string norm(const std::u16string& text) const;

  SurveyState& m_state;
  FileSystem& m_fs;
  SurveyHost& m_host;
};

}  // namespace sweepkit::oracle
