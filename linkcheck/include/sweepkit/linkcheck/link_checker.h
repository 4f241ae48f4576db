// Checks many addresses over HTTP at once, politely: a bounded number of
// requests in flight overall and per host, a host that answers 429 left alone
// for the time its Retry-After asks, HEAD first and GET when HEAD is refused
// or answered wrongly, redirects followed by the checker itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sweepkit/linkcheck/http_transport.h"
#include "sweepkit/linkcheck/link_status.h"

namespace sweepkit::links {

struct CheckOptions {
  unsigned jobs = 8;     // requests in flight at once, overall (at least 1)
  unsigned perHost = 2;  // requests in flight at once to one host name (at least 1)
  std::chrono::milliseconds timeout{10000};  // per request
  unsigned maxRedirects = 10;
  // A 429 answer is retried this many times, each after the wait its
  // Retry-After asks (at most maxRetryAfter; 1 s when it names none).
  unsigned retriesOn429 = 2;
  std::chrono::seconds maxRetryAfter{60};
  std::string userAgent;  // empty: defaultUserAgent()
};

// "Sweepkit/VERSION (external link check)".
std::string defaultUserAgent();

// The caller's view of a running check. Both calls come from the thread that
// called checkAddresses, a few times a second and once at the end.
class CheckProgress {
 public:
  virtual ~CheckProgress() = default;
  virtual void progress(std::size_t done, std::size_t total) = 0;
  // True to stop: requests in flight are ended, no new one starts, and the
  // addresses not finished stay without a result.
  virtual bool cancelled() { return false; }
};

// Checks each of `urls` (absolute http/https addresses, see web_address.h) and
// returns one entry per address in the same order: its result, or nullopt for
// one not finished when the check was cancelled.
//
// Result rules: a final 2xx answer is Ok; when the chain starts with
// permanent redirects (301, 308) it is Redirect and `final` is where the
// leading permanent redirects end (the address to write in the page); a 4xx or
// 5xx is Broken with its status, also after redirects (then `final` is where
// it ended); more than maxRedirects hops or a hop back to an address already
// visited is Broken with the last redirect's status. HEAD is repeated as GET
// when it gets a 4xx or 5xx other than 429, or no HTTP answer.
std::vector<std::optional<LinkResult>> checkAddresses(const std::vector<std::string>& urls,
                                                      const CheckOptions& options,
                                                      HttpTransport& transport,
                                                      CheckProgress* progressOrNull);

// The wait a Retry-After value asks for: delay-seconds, or an HTTP date
// (compared with `now`); nullopt when it is neither.
std::optional<std::chrono::seconds> parseRetryAfter(std::string_view value,
                                                    std::chrono::system_clock::time_point now);

}  // namespace sweepkit::links
