/*
 * Checks external links against an HTTP server inside the test process, and the link cache against
 * files in a temporary folder. Two tests check the same links twice with one cache file: the first
 * run fills it, and the request counts of the second show which answers came from it. The cache
 * tests need no network: they store results with chosen times, save them, append hand-written
 * lines and load the file at another chosen time. The last test changes environment variables,
 * which the whole process shares.
 */
#include "sweepkit/linkcheck/external_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "loopback_http_server.h"
#include "sweepkit/linkcheck/link_cache.h"

namespace sweepkit::links {
namespace {

using testing::LoopbackHttpServer;

// A folder that lives as long as the object. Its name holds the running test's name, which keeps
// the tests apart, so create it inside a test body, where current_test_info() is not null.
class TempFolder {
 public:
  TempFolder() {
    m_path =
        std::filesystem::temp_directory_path() /
        ("sweepkit-links-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed can leave a folder of the same name behind; an old links.tsv in it
    // would turn first-run requests into cache hits.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() { std::filesystem::remove_all(m_path); }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

TEST(ExternalCheck, EachAddressOnceAndASecondRunAsksTheCacheOnly) {
  LoopbackHttpServer server;
  TempFolder temp;
  const std::vector<std::string> links = {
      server.url("/ok"),
      server.url("/ok#part"),  // the same address: asked once
      " " + server.url("/missing"),
      server.url("/moved"),
      server.url("/skip-me"),  // excluded
      "mailto:",
      "mailto:me@example.com",
      "page.html",
  };
  ExternalCheckOptions options;
  options.exclude = {"skip-"};
  // TempFolder does not create the cache subfolder, so the second run can answer from the file
  // only if the first run made it.
  options.cacheFile = temp.path() / "cache" / "links.tsv";
  options.check.timeout = std::chrono::milliseconds(1500);
  // One slot per link, in the order of the links. The excluded link, the mail address and the
  // relative page get nullopt, while a bare mailto: counts as Invalid.
  const std::vector<std::optional<LinkResult>> expected = {
      LinkResult{LinkStatus::Ok, 200, ""},
      LinkResult{LinkStatus::Ok, 200, ""},
      LinkResult{LinkStatus::Broken, 404, ""},
      LinkResult{LinkStatus::Redirect, 200, server.url("/ok")},
      std::nullopt,
      LinkResult{LinkStatus::Invalid, 0, ""},
      std::nullopt,
      std::nullopt,
  };

  const ExternalCheck first = checkExternalLinks(links, options, *makeSystemTransport(), nullptr);
  EXPECT_EQ(first.results, expected);
  // Of eight links, /ok and /ok#part share one address, and /missing and /moved make three; the
  // other four cause no request.
  EXPECT_EQ(first.addresses, 3u);
  EXPECT_EQ(first.requested, 3u);
  EXPECT_EQ(server.arrivals("/ok").size(), 2u);  // HEAD for /ok and for /moved's target
  const std::size_t asked = server.requests();

  const ExternalCheck second = checkExternalLinks(links, options, *makeSystemTransport(), nullptr);
  EXPECT_EQ(second.results, expected);
  EXPECT_EQ(second.requested, 0u);
  EXPECT_EQ(second.fromCache, 3u);
  EXPECT_EQ(server.requests(), asked);

  // The cache file is filled by now, so three new requests show that it is ignored.
  options.useCache = false;
  const ExternalCheck uncached =
      checkExternalLinks(links, options, *makeSystemTransport(), nullptr);
  EXPECT_EQ(uncached.results, expected);
  EXPECT_EQ(uncached.requested, 3u);
  EXPECT_GT(server.requests(), asked);
}

TEST(ExternalCheck, BadExclusionPatternIsNamed) {
  std::string error;
  EXPECT_TRUE(validExcludePattern("^https?://ads\\.", &error));
  EXPECT_FALSE(validExcludePattern("([a-z", &error));
  EXPECT_FALSE(error.empty());
}

TEST(LinkCache, KeepsFreshEntriesAndSkipsLinesThatDoNotRead) {
  TempFolder temp;
  const auto file = temp.path() / "links.tsv";
  using Clock = LinkCache::Clock;
  // A fixed time that the appended lines below repeat as their first field, so the ages do not
  // depend on the clock.
  const Clock::time_point t0{std::chrono::seconds(1'700'000'000)};
  LinkCache cache;
  cache.put("http://a/", {LinkStatus::Redirect, 200, "https://a/"}, t0);
  // Loaded at t0 + 1 h, this entry is 31 hours old, over the 24-hour limit.
  cache.put("http://old/", {LinkStatus::Ok, 200, ""}, t0 - std::chrono::hours(30));
  cache.put("http://tab/", {LinkStatus::Redirect, 200, "https://x/\tbad"}, t0);  // not storable
  ASSERT_TRUE(cache.save(file));
  {
    std::ofstream out(file, std::ios::app | std::ios::binary);
    // In turn: a line without fields, an unknown status word and an empty address.
    out << "garbage line\n1700000000\tnonsense\t200\thttp://b/\t\n1700000000\tok\t200\t\t\n";
  }
  const LinkCache loaded =
      LinkCache::load(file, t0 + std::chrono::hours(1), std::chrono::hours(24));
  EXPECT_EQ(loaded.size(), 1u);
  ASSERT_NE(loaded.find("http://a/"), nullptr);
  EXPECT_EQ(*loaded.find("http://a/"), (LinkResult{LinkStatus::Redirect, 200, "https://a/"}));
  // A day later the entry is too old; from before it was found, it is not trusted.
  EXPECT_EQ(LinkCache::load(file, t0 + std::chrono::hours(25), std::chrono::hours(24)).size(), 0u);
  EXPECT_EQ(LinkCache::load(file, t0 - std::chrono::hours(1), std::chrono::hours(24)).size(), 0u);
  EXPECT_EQ(LinkCache::load(temp.path() / "none.tsv", t0, std::chrono::hours(24)).size(), 0u);
}

TEST(LinkCache, KeepsNoResultThatDescribesTheNetworkRatherThanTheAddress) {
  TempFolder temp;
  const auto file = temp.path() / "links.tsv";
  using Clock = LinkCache::Clock;
  const Clock::time_point t0{std::chrono::seconds(1'700'000'000)};
  const struct {
    LinkStatus status;
    bool kept;
  } cases[] = {
      {LinkStatus::Ok, true},   {LinkStatus::Redirect, true}, {LinkStatus::Broken, true},
      {LinkStatus::Tls, true},  {LinkStatus::Invalid, true},  {LinkStatus::Timeout, false},
      {LinkStatus::Dns, false}, {LinkStatus::Refused, false},
  };
  LinkCache cache;
  for (const auto& c : cases) {
    const std::string url = "http://" + std::string(statusName(c.status)) + "/";
    cache.put(url, {LinkStatus::Ok, 200, ""}, t0);  // an earlier answer is replaced either way
    // For Timeout, Dns and Refused this must also drop the Ok just stored, since the lookup below
    // expects no entry.
    cache.put(url, {c.status, 0, ""}, t0);
  }
  ASSERT_TRUE(cache.save(file));
  {
    // Written by a version that kept them: still not trusted.
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << "1700000000\ttimeout\t0\thttp://old-timeout/\t\n"
        << "1700000000\tdns\t0\thttp://old-dns/\t\n"
        << "1700000000\trefused\t0\thttp://old-refused/\t\n";
  }
  const LinkCache loaded =
      LinkCache::load(file, t0 + std::chrono::hours(1), std::chrono::hours(24));
  for (const auto& c : cases) {
    const std::string url = "http://" + std::string(statusName(c.status)) + "/";
    const LinkResult* found = loaded.find(url);
    EXPECT_EQ(found != nullptr, c.kept) << url;
    if (found) {
      EXPECT_EQ(found->status, c.status) << url;
    }
  }
  // The five kept statuses. The loop above looks up just its own addresses, so this count is what
  // catches an old- line that was loaded.
  EXPECT_EQ(loaded.size(), 5u);
}

TEST(ExternalCheck, ATimeoutOrRefusedConnectionIsAskedAgainOnTheNextRun) {
  LoopbackHttpServer server;
  TempFolder temp;
  const std::vector<std::string> links = {server.url("/ok"), server.url("/slow"),
                                          LoopbackHttpServer::closedPortUrl()};
  ExternalCheckOptions options;
  options.cacheFile = temp.path() / "links.tsv";
  // /slow answers after 5 s, far beyond 300 ms, so it times out.
  options.check.timeout = std::chrono::milliseconds(300);
  const std::vector<std::optional<LinkResult>> expected = {
      LinkResult{LinkStatus::Ok, 200, ""},
      LinkResult{LinkStatus::Timeout, 0, ""},
      LinkResult{LinkStatus::Refused, 0, ""},
  };
  const ExternalCheck first = checkExternalLinks(links, options, *makeSystemTransport(), nullptr);
  EXPECT_EQ(first.results, expected);
  EXPECT_EQ(first.requested, 3u);
  const std::size_t slowAsked = server.arrivals("/slow").size();

  const ExternalCheck second = checkExternalLinks(links, options, *makeSystemTransport(), nullptr);
  EXPECT_EQ(second.results, expected);
  EXPECT_EQ(second.fromCache, 1u);
  EXPECT_EQ(second.requested, 2u);
  EXPECT_EQ(server.arrivals("/ok").size(), 1u);
  EXPECT_GT(server.arrivals("/slow").size(), slowAsked);
}

TEST(LinkCache, UserCacheFolderFollowsTheEnvironment) {
  const char* savedXdg = std::getenv("XDG_CACHE_HOME");
  // Copied because setenv may invalidate the pointer; afterwards savedXdg serves just to tell a
  // set variable from an unset one.
  const std::string saved = savedXdg ? savedXdg : "";
  ::setenv("XDG_CACHE_HOME", "/tmp/xdg-cache", 1);
  // EXPECT and not ASSERT: a failure must not return before the variable is restored.
  EXPECT_EQ(userCacheFolder(), std::filesystem::path("/tmp/xdg-cache/sweepkit"));
  ::setenv("XDG_CACHE_HOME", "relative", 1);
  ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
  // A relative XDG_CACHE_HOME is passed over for .cache under HOME. HOME was set above if missing,
  // so getenv does not return null here.
  EXPECT_EQ(userCacheFolder(), std::filesystem::path(std::getenv("HOME")) / ".cache" / "sweepkit");
  if (savedXdg) {
    ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CACHE_HOME");
  }
}

}  // namespace
}  // namespace sweepkit::links
