// A small HTTP server on 127.0.0.1 for the external-link tests and benchmark:
// it listens on a random port inside the test process, answers from a fixed
// table of paths, and stops when destroyed. A second listener speaks TLS with
// a self-signed certificate made when the server starts.
//
// Paths (a query is ignored when choosing the answer):
//   /ok 200; /wait 200 after 150 ms; /slow 200 after 5 s (or at stop)
//   /missing 404, /gone 410, /error 500
//   /moved 301 -> /ok; /moved-twice 308 -> /moved; /moved-relative 301 -> "ok"
//   /temp 302 -> /ok; /moved-then-temp 301 -> /temp; /moved-to-missing 301 -> /missing
//   /loop-a 302 -> /loop-b 302 -> /loop-a; /chain/N 302 -> /chain/N-1, /chain/0 200
//   /no-head, /head-not-implemented, /head-missing: HEAD 405, 501, 404; GET 200
//   /busy: 429 with "Retry-After: 1" on its first request, then 200
//   anything else 404
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sweepkit::links::testing {

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // "http://127.0.0.1:PORT" + path, and the same on the TLS listener.
  std::string url(std::string_view path) const;
  std::string tlsUrl(std::string_view path) const;
  // An http address on 127.0.0.1 where nothing listens.
  static std::string closedPortUrl();

  // Requests answered so far (TLS handshakes not counted).
  std::size_t requests() const { return m_requests; }
  // The most requests that were being answered at one time.
  unsigned mostAtOnce() const { return m_mostAtOnce; }
  // When each request for `path` arrived.
  std::vector<std::chrono::steady_clock::time_point> arrivals(const std::string& path) const;
  // The User-Agent header of the last request.
  std::string lastUserAgent() const;

 private:
  struct Tls;
  void accept();
  void serve();
  void answer(int fd, bool tls);

  int m_listener = -1;
  int m_tlsListener = -1;
  int m_port = 0;
  int m_tlsPort = 0;
  Tls* m_tls = nullptr;

  std::atomic<bool> m_stop{false};
  std::atomic<std::size_t> m_requests{0};
  std::atomic<unsigned> m_atOnce{0};
  std::atomic<unsigned> m_mostAtOnce{0};
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;                    // a connection waits to be answered
  std::condition_variable m_stopCv;                // delayed answers end early at stop
  std::deque<std::pair<int, bool>> m_connections;  // accepted sockets, TLS or not
  std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> m_arrivals;
  std::string m_lastUserAgent;
  std::thread m_acceptor;
  std::vector<std::thread> m_handlers;
};

}  // namespace sweepkit::links::testing
