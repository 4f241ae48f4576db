/*
 * Runs the link checker against the loopback server and compares status, code and final address
 * for each kind of answer. Further tests cover the limit on requests per host, cancelling while
 * requests are in flight, and the reading of Retry-After values. The expected values depend on the
 * server's table of paths and its delays, so a change there has to be matched here.
 */
#include "sweepkit/linkcheck/link_checker.h"

#include <gtest/gtest.h>

#include "loopback_http_server.h"

namespace sweepkit::links {
namespace {

using testing::LoopbackHttpServer;

// The timeout lies well below the 5 s that /slow takes, so that address ends as Timeout, and well
// above the 150 ms of /wait.
CheckOptions quickOptions() {
  CheckOptions options;
  options.timeout = std::chrono::milliseconds(1500);
  return options;
}

// The code is 0 where no HTTP answer arrived. The final address stays empty when there is no other
// address to report, which includes a purely temporary redirect such as /temp.
struct Case {
  std::string url;
  LinkStatus status;
  int code;
  std::string final;
};

TEST(LinkChecker, EveryResultKindFromTheLoopbackServer) {
  LoopbackHttpServer server;
  // The two /chain addresses mark the redirect limit: /chain/10 reaches /chain/0 after ten
  // redirects and is Ok, while /chain/11 would need an eleventh and is Broken, with the last 302
  // and its unvisited target reported. The paths whose HEAD fails but whose GET gives 200 must
  // come out Ok, so a failed HEAD alone does not condemn a link.
  const std::vector<Case> cases = {
      {server.url("/ok"), LinkStatus::Ok, 200, ""},
      {server.url("/temp"), LinkStatus::Ok, 200, ""},
      {server.url("/chain/10"), LinkStatus::Ok, 200, ""},
      {server.url("/no-head"), LinkStatus::Ok, 200, ""},
      {server.url("/head-not-implemented"), LinkStatus::Ok, 200, ""},
      {server.url("/head-missing"), LinkStatus::Ok, 200, ""},
      {server.url("/busy"), LinkStatus::Ok, 200, ""},
      {server.url("/moved"), LinkStatus::Redirect, 200, server.url("/ok")},
      {server.url("/moved-twice"), LinkStatus::Redirect, 200, server.url("/ok")},
      {server.url("/moved-relative"), LinkStatus::Redirect, 200, server.url("/ok")},
      // Only the permanent part of a chain is what the page should now say.
      {server.url("/moved-then-temp"), LinkStatus::Redirect, 200, server.url("/temp")},
      {server.url("/missing"), LinkStatus::Broken, 404, ""},
      {server.url("/gone"), LinkStatus::Broken, 410, ""},
      {server.url("/error"), LinkStatus::Broken, 500, ""},
      {server.url("/moved-to-missing"), LinkStatus::Broken, 404, server.url("/missing")},
      {server.url("/loop-a"), LinkStatus::Broken, 302, server.url("/loop-a")},
      {server.url("/chain/11"), LinkStatus::Broken, 302, server.url("/chain/0")},
      {server.url("/slow"), LinkStatus::Timeout, 0, ""},
      {LoopbackHttpServer::closedPortUrl(), LinkStatus::Refused, 0, ""},
      {server.tlsUrl("/ok"), LinkStatus::Tls, 0, ""},
      {"http://no-such-host.invalid/", LinkStatus::Dns, 0, ""},
      {"http://:80/no-host", LinkStatus::Invalid, 0, ""},
  };
  std::vector<std::string> urls;
  for (const Case& c : cases) urls.push_back(c.url);
  const auto results = checkAddresses(urls, quickOptions(), *makeSystemTransport(), nullptr);
  ASSERT_EQ(results.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(results[i]) << cases[i].url;
    // Compared by name so that a failure prints words.
    EXPECT_EQ(statusName(results[i]->status), statusName(cases[i].status)) << cases[i].url;
    EXPECT_EQ(results[i]->code, cases[i].code) << cases[i].url;
    EXPECT_EQ(results[i]->final, cases[i].final) << cases[i].url;
  }
  // 429 was answered by waiting the second Retry-After asked for, then asking again.
  const auto busy = server.arrivals("/busy");
  ASSERT_EQ(busy.size(), 2u);
  // The 100 ms below the full second allow for the server stamping a request only after reading
  // it, which takes a varying time.
  EXPECT_GE(busy[1] - busy[0], std::chrono::milliseconds(900));
  EXPECT_EQ(server.lastUserAgent().rfind("Sweepkit/", 0), 0u) << server.lastUserAgent();
}

TEST(LinkChecker, NoMoreRequestsToOneHostAtOnceThanAllowed) {
  LoopbackHttpServer server;
  std::vector<std::string> urls;
  // The query makes twelve different addresses, so none are merged, while the server ignores it
  // and gives each the /wait answer.
  for (int i = 0; i < 12; ++i) urls.push_back(server.url("/wait?n=" + std::to_string(i)));
  CheckOptions options = quickOptions();
  // More jobs than the host may have at once, so the limit per host is the one that binds.
  options.jobs = 8;
  options.perHost = 2;
  const auto results = checkAddresses(urls, options, *makeSystemTransport(), nullptr);
  for (const auto& r : results) ASSERT_TRUE(r && r->status == LinkStatus::Ok);
  EXPECT_LE(server.mostAtOnce(), 2u);
  // One request each: a HEAD answered with 200 needs no GET after it.
  EXPECT_EQ(server.requests(), 12u);
}

// Stops at the first progress call after the requests have started.
class StopAtOnce final : public CheckProgress {
 public:
  void progress(std::size_t, std::size_t) override { ++calls; }
  bool cancelled() override { return true; }
  int calls = 0;
};

TEST(LinkChecker, CancelEndsRequestsInFlightAndLeavesThemWithoutResult) {
  LoopbackHttpServer server;
  CheckOptions options;
  // Far longer than the 5 s of /slow, so a timeout cannot be what leaves the results empty.
  options.timeout = std::chrono::seconds(30);
  StopAtOnce stop;
  const auto results = checkAddresses({server.url("/slow"), server.url("/slow?2")}, options,
                                      *makeSystemTransport(), &stop);
  // Without the cancel, /slow answers 200 after 5 s and the results would be Ok.
  EXPECT_FALSE(results[0]);
  EXPECT_FALSE(results[1]);
  EXPECT_GE(stop.calls, 1);
}

TEST(RetryAfter, SecondsOrAnHttpDate) {
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(784111777));
  // No value means the header could not be read, which differs from 0, a wait that is already
  // over. A date in the past gives 0 and not a negative wait.
  struct {
    std::string value;
    std::optional<long long> seconds;
  } cases[] = {
      {"120", 120},
      {" 3 ", 3},
      {"0", 0},
      {"Sun, 06 Nov 1994 08:49:47 GMT", 10},  // now is 08:49:37
      {"Sun, 06 Nov 1994 08:00:00 GMT", 0},   // in the past
      {"Sun, 06 Nov 1994 08:49:47 PST", std::nullopt},
      {"soon", std::nullopt},
      {"", std::nullopt},
      {"-5", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = parseRetryAfter(c.value, now);
    // Checked first, so that the expected value is only dereferenced below when there is one.
    ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.value;
    if (got) {
      EXPECT_EQ(got->count(), *c.seconds) << c.value;
    }
  }
}

}  // namespace
}  // namespace sweepkit::links
