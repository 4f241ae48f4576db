// How often a long pass reports its progress: at most once per interval, so a
// large site is not slowed down by painting and reporting.
#pragma once

#include <chrono>

namespace sweepkit {

class ProgressThrottle {
 public:
  static constexpr std::chrono::milliseconds kInterval{100};

  // The first interval starts now.
  ProgressThrottle() : m_last(std::chrono::steady_clock::now()) {}

  // True when a whole interval has passed since the last true answer (or the
  // start, or reset()); the next interval then starts.
  bool due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_last < kInterval) return false;
    m_last = now;
    return true;
  }

  // A report was made by other means: the next interval starts now.
  void reset() { m_last = std::chrono::steady_clock::now(); }

 private:
  std::chrono::steady_clock::time_point m_last;
};

}  // namespace sweepkit
