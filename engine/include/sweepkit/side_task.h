// Work that may run on a thread of its own beside the caller's.
#pragma once

#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace sweepkit {

// Work the caller hands off while it goes on with its own, where a thread can
// be had; else, or when never started, the caller runs it itself when it
// waits for it. Either way the work has run once when finish() returns, and
// what it threw (running out of memory, an engine error) is thrown there. A
// task still running when it is destroyed (the caller leaves early) is
// waited for, and what it threw is dropped with it.
class SideTask {
 public:
  explicit SideTask(std::function<void()> work) : m_work(std::move(work)) {}
  ~SideTask() {
    if (m_thread.joinable()) m_thread.join();
  }
  SideTask(const SideTask&) = delete;
  SideTask& operator=(const SideTask&) = delete;

  // Starts the work on a new thread; with no thread to be had, finish() runs it.
  void start() {
    if (m_taken) return;
    try {
      m_thread = std::thread([this] {
        try {
          m_work();
        } catch (...) {
          m_failure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      return;  // no thread: the work waits for finish()
    }
    m_taken = true;
  }

  // Waits for the work, or runs it here when it has not run, and throws what it threw.
  void finish() {
    if (m_thread.joinable()) {
      m_thread.join();
      if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
      return;
    }
    if (m_taken) return;
    m_taken = true;
    m_work();
  }

 private:
  std::function<void()> m_work;
  bool m_taken = false;  // started on its thread, or run here
  std::thread m_thread;
  std::exception_ptr m_failure;
};

}  // namespace sweepkit
