// What the differential fuzz targets share: turning fuzz bytes into texts, a
// small reader that cuts an input into parts, and the check that prints both
// sides of a difference and aborts, so the fuzzer keeps the input that made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/text.h"

namespace sweepkit::fuzz {

// The fuzz bytes as a text: well-formed UTF-8 as its characters, every other
// byte as a lone surrogate (the file-name mapping), so a dictionary word stays
// itself and any code unit, surrogates included, can still be reached.
inline std::u16string textOf(std::string_view bytes) { return fromNativeName(bytes); }

// A text made printable for a report: ASCII as is, the rest as \uXXXX.
inline std::string show(std::u16string_view text, std::size_t limit = 400) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const char16_t c = text[i];
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  if (text.size() > limit) out += "...(" + std::to_string(text.size()) + " units)";
  return out;
}

inline std::string show(const std::vector<std::u16string>& texts) {
  std::string out = "[" + std::to_string(texts.size()) + "]";
  for (std::size_t i = 0; i < texts.size() && i < 40; ++i) out += " \"" + show(texts[i], 80) + "\"";
  return out;
}

// Reports a difference between the engine and its reference, then aborts.
[[noreturn]] inline void differ(const char* what, const std::string& expected,
                                const std::string& actual) {
  std::fprintf(stderr, "\n*** %s differs\n  reference: %s\n  engine:    %s\n", what,
               expected.c_str(), actual.c_str());
  std::abort();
}

template <typename T>
void expectSame(const char* what, const T& expected, const T& actual) {
  if (!(expected == actual)) differ(what, show(expected), show(actual));
}

inline void expectSame(const char* what, bool expected, bool actual) {
  if (expected != actual) differ(what, expected ? "true" : "false", actual ? "true" : "false");
}

// Fails with `what` when `condition` does not hold.
inline void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "\n*** broken: %s\n", what);
    std::abort();
  }
}

// Cuts an input into lines, front to back.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : m_rest(bytes) {}
  bool done() const { return m_rest.empty(); }
  // The text up to the next LF (not included), or all that is left.
  std::string_view line() {
    const std::size_t at = m_rest.find('\n');
    const std::string_view out = m_rest.substr(0, at);
    m_rest.remove_prefix(at == std::string_view::npos ? m_rest.size() : at + 1);
    return out;
  }
  std::string_view rest() const { return m_rest; }

 private:
  std::string_view m_rest;
};

}  // namespace sweepkit::fuzz
