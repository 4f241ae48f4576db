/*
 * Checks many web addresses in parallel and returns one result for each, in input order. The
 * constructor of Checker sorts the addresses into a list per host; run then starts the workers and
 * reports progress until they end. A worker takes an address and a slot of its host with pick, and
 * checkOne follows the redirects, calling request for each hop. Slots taken by pick or acquire go
 * back through release. m_mutex guards the hosts, the queue and the counters, and m_cv wakes
 * threads that wait for these to change.
 */
#include "sweepkit/linkcheck/link_checker.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "sweepkit/linkcheck/web_address.h"

namespace sweepkit::links {
namespace {

using Clock = std::chrono::steady_clock;

bool isRedirect(int code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}
bool isPermanent(int code) { return code == 301 || code == 308; }

// A HEAD answer that a GET may answer better: refused (405, 501) or any other
// error status but 429, a redirect without a target, or no HTTP answer at all.
bool headAnsweredWrongly(const HttpResponse& r) {
  if (r.failure == HttpResponse::Failure::Other) return true;
  if (r.failure != HttpResponse::Failure::None) return false;
  if (r.code >= 400) return r.code != 429;
  return isRedirect(r.code) && r.location.empty();
}

std::optional<LinkStatus> failureStatus(HttpResponse::Failure failure) {
  switch (failure) {
    case HttpResponse::Failure::Timeout:
      return LinkStatus::Timeout;
    case HttpResponse::Failure::Dns:
      return LinkStatus::Dns;
    case HttpResponse::Failure::Refused:
      return LinkStatus::Refused;
    case HttpResponse::Failure::Tls:
      return LinkStatus::Tls;
    case HttpResponse::Failure::Invalid:
      return LinkStatus::Invalid;
    case HttpResponse::Failure::Other:
      return LinkStatus::Broken;
    case HttpResponse::Failure::None:
    case HttpResponse::Failure::Cancelled:
      break;
  }
  return std::nullopt;
}

class Checker {
 public:
  Checker(const std::vector<std::string>& urls, const CheckOptions& options,
          HttpTransport& transport)
      : m_urls(urls), m_options(options), m_transport(transport), m_results(urls.size()) {
    // With 0 jobs run would start no worker and leave the addresses unchecked; with 0 per host
    // pick would find every host busy and wait for ever.
    m_options.jobs = std::max(1u, m_options.jobs);
    m_options.perHost = std::max(1u, m_options.perHost);
    if (m_options.userAgent.empty()) m_options.userAgent = defaultUserAgent();
    for (std::size_t i = 0; i < urls.size(); ++i) {
      const WebAddress address = readWebAddress(urls[i]);
      if (address.kind != WebAddress::Kind::Http) {
        m_results[i] = LinkResult{LinkStatus::Invalid, 0, {}};
        ++m_done;
        continue;
      }
      Host& host = m_hosts[address.host];
      // Only the first address of a host finds its list empty, so a host stands in m_queue once.
      if (host.pending.empty()) m_queue.push_back(address.host);
      host.pending.push_back(i);
      ++m_pending;
    }
  }

  std::vector<std::optional<LinkResult>> run(CheckProgress* progress) {
    const std::size_t total = m_urls.size();
    std::vector<std::thread> workers;
    const std::size_t count = std::min<std::size_t>(m_options.jobs, m_pending);
    for (std::size_t i = 0; i < count; ++i) workers.emplace_back([this] { work(); });
    std::unique_lock lock(m_mutex);
    for (;;) {
      // The 100 ms limit keeps progress and cancelled called while requests are slow. m_working is
      // also 0 before the first worker runs; m_started tells that from the end.
      m_cv.wait_for(lock, std::chrono::milliseconds(100),
                    [&] { return m_working == 0 && m_started == count; });
      const bool finished = m_working == 0 && m_started == count;
      const std::size_t done = m_done;
      lock.unlock();
      if (progress) {
        progress->progress(done, total);
        if (!finished && !m_cancel && progress->cancelled()) {
          // m_cancel is atomic, yet it is set under the mutex: otherwise a worker that has just
          // read it as false could begin to wait after the notify and miss it.
          std::lock_guard guard(m_mutex);
          m_cancel = true;
          m_cv.notify_all();
        }
      }
      lock.lock();
      if (finished) break;
    }
    lock.unlock();
    for (std::thread& t : workers) t.join();
    if (m_error) std::rethrow_exception(m_error);
    // Entries left at nullopt are addresses that a cancel kept from an answer. The move makes run
    // good for one call.
    return std::move(m_results);
  }

 private:
  // Limits of one host, shared by its ports. An entry outlives its pending list, because requests
  // in flight and redirects still need the other two fields.
  struct Host {
    unsigned inFlight = 0;
    Clock::time_point notBefore{};
    std::deque<std::size_t> pending;
  };
  struct Job {
    std::size_t index;
    std::string host;
  };

  void work() {
    {
      std::lock_guard lock(m_mutex);
      ++m_started;
      ++m_working;
    }
    try {
      while (std::optional<Job> job = pick()) {
        std::optional<LinkResult> result = checkOne(m_urls[job->index], job->host);
        std::lock_guard lock(m_mutex);
        m_results[job->index] = std::move(result);
        ++m_done;
      }
    } catch (...) {
      std::lock_guard lock(m_mutex);
      // The first exception is kept for run. A slot held when it was thrown may not come back, but
      // m_cancel makes pick and acquire return before they look at slots.
      if (!m_error) m_error = std::current_exception();
      m_cancel = true;
    }
    std::lock_guard lock(m_mutex);
    --m_working;
    m_cv.notify_all();
  }

  // The next address whose host may take a request now, its host's slot taken;
  // waits while every host with addresses left is busy; nullopt when none is
  // left or the check was cancelled.
  std::optional<Job> pick() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      if (m_cancel || m_pending == 0) return std::nullopt;
      const Clock::time_point now = Clock::now();
      Clock::time_point wake = Clock::time_point::max();
      for (std::size_t n = 0; n < m_queue.size(); ++n) {
        // The scan starts at m_next and wraps round, so hosts take turns and one with many
        // addresses does not hold back the rest.
        const std::size_t at = (m_next + n) % m_queue.size();
        Host& host = m_hosts[m_queue[at]];
        if (host.inFlight >= m_options.perHost) continue;
        if (host.notBefore > now) {
          wake = std::min(wake, host.notBefore);
          continue;
        }
        Job job{host.pending.front(), m_queue[at]};
        host.pending.pop_front();
        ++host.inFlight;
        --m_pending;
        // After the erase the next host has moved to this index: with three hosts and at = 1,
        // m_next is 1, the former third; with at = 2, 2 % 2 wraps to 0.
        if (host.pending.empty()) {
          m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(at));
          m_next = m_queue.empty() ? 0 : at % m_queue.size();
        } else {
          m_next = (at + 1) % m_queue.size();
        }
        return job;
      }
      // No host is merely paused, so only a notify can change the outcome.
      if (wake == Clock::time_point::max()) {
        m_cv.wait(lock);
      } else {
        m_cv.wait_until(lock, wake);
      }
    }
  }

  // Takes a slot of `host` for one request; false when cancelled first.
  bool acquire(const std::string& host) {
    // Used for retries and for redirects, whose host may be new to m_hosts and gets its entry
    // here. The caller holds no other slot while it waits, so workers redirected to each other's
    // hosts cannot block one another for good.
    std::unique_lock lock(m_mutex);
    for (;;) {
      if (m_cancel) return false;
      Host& h = m_hosts[host];
      const Clock::time_point now = Clock::now();
      if (h.inFlight < m_options.perHost && h.notBefore <= now) {
        ++h.inFlight;
        return true;
      }
      if (h.notBefore > now) {
        m_cv.wait_until(lock, h.notBefore);
      } else {
        m_cv.wait(lock);
      }
    }
  }

  void release(const std::string& host, Clock::time_point notBefore = {}) {
    std::lock_guard lock(m_mutex);
    Host& h = m_hosts[host];
    --h.inFlight;
    // A pause is never shortened: when one request brings a 30 s wait and another on the same host
    // then ends without one, the later time stays.
    h.notBefore = std::max(h.notBefore, notBefore);
    m_cv.notify_all();
  }

  HttpResponse fetch(const std::string& url, bool head) {
    HttpRequest request;
    request.url = url;
    request.head = head;
    request.timeout = m_options.timeout;
    request.userAgent = m_options.userAgent;
    request.cancel = &m_cancel;
    return m_transport.fetch(request);
  }

  // One answer for `url`: HEAD, then GET when HEAD was answered wrongly, and
  // again after the wait a 429 asks for. `haveSlot`: a slot of `host` is
  // already taken. The slot is given back before returning.
  HttpResponse request(const std::string& url, const std::string& host, bool haveSlot) {
    for (unsigned attempt = 0;; ++attempt) {
      if (!haveSlot && !acquire(host)) {
        HttpResponse cancelled;
        cancelled.failure = HttpResponse::Failure::Cancelled;
        return cancelled;
      }
      // This round gives the slot back, so a retry has to take a new one after the pause.
      haveSlot = false;
      HttpResponse r = fetch(url, true);
      if (headAnsweredWrongly(r)) r = fetch(url, false);
      // With retriesOn429 at 2 there are up to three rounds; a 429 in the last one goes back to
      // checkOne, which calls it broken.
      if (r.failure == HttpResponse::Failure::None && r.code == 429 &&
          attempt < m_options.retriesOn429) {
        std::chrono::seconds wait = parseRetryAfter(r.retryAfter, std::chrono::system_clock::now())
                                        .value_or(std::chrono::seconds(1));
        // A server that asks for 3600 s gets maxRetryAfter at most; without a readable header the
        // wait starts from 1 s.
        wait = std::clamp(wait, std::chrono::seconds(0), m_options.maxRetryAfter);
        // The pause is set on the host, so requests of other workers to it wait too.
        release(host, Clock::now() + wait);
        continue;
      }
      release(host);
      return r;
    }
  }

  // Follows the chain from url to its last answer. permanentTarget is where the unbroken run of
  // permanent redirects at the start leads: A 301 to B, B 302 to C, C 200 gives Redirect with B,
  // since C is only temporary. A 302 first gives Ok, even if a 301 follows.
  std::optional<LinkResult> checkOne(const std::string& url, std::string host) {
    std::string current = url;
    std::unordered_set<std::string> visited{current};
    bool leadingPermanent = true;
    std::string permanentTarget;
    unsigned hops = 0;
    bool haveSlot = true;
    for (;;) {
      const HttpResponse r = request(current, host, haveSlot);
      haveSlot = false;
      if (r.failure == HttpResponse::Failure::Cancelled) return std::nullopt;
      // Empty for the address itself; after a redirect it names the place in the chain that gave
      // the answer.
      const std::string where = hops ? current : std::string();
      if (const std::optional<LinkStatus> failed = failureStatus(r.failure)) {
        return LinkResult{*failed, 0, where};
      }
      if (isRedirect(r.code) && !r.location.empty()) {
        const bool permanent = leadingPermanent && isPermanent(r.code);
        const WebAddress next = readWebAddress(r.location);
        if (next.kind != WebAddress::Kind::Http) {
          // Sent off the web (another scheme): the chain ends there.
          if (permanent) permanentTarget = r.location;
          return LinkResult{permanentTarget.empty() ? LinkStatus::Ok : LinkStatus::Redirect, r.code,
                            permanentTarget};
        }
        // With maxRedirects at 5 the sixth redirect fails, as does one to an address already
        // visited; the target is reported without being requested.
        if (++hops > m_options.maxRedirects || !visited.insert(next.url).second) {
          return LinkResult{LinkStatus::Broken, r.code, next.url};
        }
        if (permanent) {
          permanentTarget = next.url;
        } else {
          leadingPermanent = false;
        }
        current = next.url;
        host = next.host;
        continue;
      }
      // 300 counts as a good answer. Other codes from 301 up are broken here, among them a 304 and
      // a redirect without a target.
      if (r.code >= 300 && r.code != 300) return LinkResult{LinkStatus::Broken, r.code, where};
      if (!permanentTarget.empty())
        return LinkResult{LinkStatus::Redirect, r.code, permanentTarget};
      return LinkResult{LinkStatus::Ok, r.code, {}};
    }
  }

  const std::vector<std::string>& m_urls;
  CheckOptions m_options;
  HttpTransport& m_transport;
  std::vector<std::optional<LinkResult>> m_results;

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::unordered_map<std::string, Host> m_hosts;
  std::vector<std::string> m_queue;  // hosts with addresses left, served in turn
  std::size_t m_next = 0;
  std::size_t m_pending = 0;
  std::size_t m_done = 0;
  std::size_t m_started = 0;
  std::size_t m_working = 0;
  // Atomic because run and the transport read it without the mutex.
  std::atomic<bool> m_cancel{false};
  std::exception_ptr m_error;
};

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last: January and February belong to
  // the year before.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 y is 1969, so era is 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Reads exactly the given count of digits and takes them off text. On failure text is left alone,
// but *value may hold a part. Callers pass at most 9, which fit in unsigned.
bool readNumber(std::string_view& text, std::size_t digits, unsigned* value) {
  if (text.size() < digits) return false;
  *value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  text.remove_prefix(digits);
  return true;
}

bool readLiteral(std::string_view& text, std::string_view literal) {
  if (text.substr(0, literal.size()) != literal) return false;
  text.remove_prefix(literal.size());
  return true;
}

// An HTTP date, "Sun, 06 Nov 1994 08:49:37 GMT", as seconds since 1970.
std::optional<long long> parseHttpDate(std::string_view text) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::size_t comma = text.find(", ");
  if (comma == std::string_view::npos) return std::nullopt;
  text.remove_prefix(comma + 2);
  unsigned day, year, hour, minute, second;
  if (!readNumber(text, 2, &day) || !readLiteral(text, " ")) return std::nullopt;
  unsigned month = 0;
  while (month < 12 && !readLiteral(text, kMonths[month])) ++month;
  // The tests stop at the first failure, so the ranges are looked at only once the numbers have
  // been read. Second 60 allows for a leap second.
  if (month == 12 || !readLiteral(text, " ") || !readNumber(text, 4, &year) ||
      !readLiteral(text, " ") || !readNumber(text, 2, &hour) || !readLiteral(text, ":") ||
      !readNumber(text, 2, &minute) || !readLiteral(text, ":") || !readNumber(text, 2, &second) ||
      !readLiteral(text, " GMT") || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 60) {
    return std::nullopt;
  }
  return daysFromCivil(year, month + 1, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace

std::string defaultUserAgent() {
  return std::string("Sweepkit/") + SWEEPKIT_VERSION + " (external link check)";
}

std::optional<std::chrono::seconds> parseRetryAfter(std::string_view value,
                                                    std::chrono::system_clock::time_point now) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  if (value.find_first_not_of("0123456789") == std::string_view::npos) {
    // Ten digits could overflow unsigned, so longer values become this cap.
    if (value.size() > 9) return std::chrono::seconds(999999999);
    unsigned seconds = 0;
    readNumber(value, value.size(), &seconds);
    return std::chrono::seconds(seconds);
  }
  const std::optional<long long> at = parseHttpDate(value);
  if (!at) return std::nullopt;
  const long long nowSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  return std::chrono::seconds(std::max(0LL, *at - nowSeconds));
}

// Result i belongs to urls[i]. Progress is reported on the calling thread, while the transport is
// called from several workers at once; an exception it throws comes out here.
std::vector<std::optional<LinkResult>> checkAddresses(const std::vector<std::string>& urls,
                                                      const CheckOptions& options,
                                                      HttpTransport& transport,
                                                      CheckProgress* progressOrNull) {
  Checker checker(urls, options, transport);
  return checker.run(progressOrNull);
}

}  // namespace sweepkit::links
