// The engine's one way to report failure: an `EngineError` exception.
//
// A failure that the window shows in its error box (a page that cannot be
// opened, a folder that cannot be entered) is thrown as EngineError with the
// text to show. It ends the command that was running; whatever the command had
// appended to the lists stays. The window and the command-line report catch it
// at the command boundary.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace sweepkit {

class EngineError : public std::exception {
 public:
  explicit EngineError(std::u16string message);

  // The text to show, as UTF-16.
  const std::u16string& message() const noexcept { return m_message; }
  // The same text as UTF-8 (lone surrogates become U+FFFD).
  const char* what() const noexcept override { return m_utf8.c_str(); }

 private:
  std::u16string m_message;
  std::string m_utf8;
};

}  // namespace sweepkit
