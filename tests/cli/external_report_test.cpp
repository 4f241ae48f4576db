/*
 * Runs the site report with external link checking against a loopback HTTP server and compares its
 * JSON, its text and its exit status. CheckedSite builds a small site in memory and passes
 * arguments through the real parser to runSite, collecting both output streams. The cache is off
 * unless a test sets `cache`, so runs do not answer for one another; the cache test first creates
 * a CacheHome to keep its file out of the user's own folder.
 */
#include "external_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "loopback_http_server.h"
#include "report.h"
#include "site_report.h"
#include "sweepkit/memory_file_system.h"

namespace sweepkit::report {
namespace {

using links::testing::LoopbackHttpServer;

// A site whose two pages link to the loopback server; the report runs
// without the cache so each run asks the server, unless `cache` is set.
struct CheckedSite {
  // The first link goes on both index.html and sub/a.htm, so it is reported twice and the others
  // once. The list must not be empty, because front() is read.
  explicit CheckedSite(const std::vector<std::string>& links) : fs(PathStyle::Posix, u"/") {
    std::string index, sub;
    for (const std::string& link : links) index += "<a href=\"" + link + "\">x</a>";
    sub = "<a href=\"" + links.front() + "\">same</a>";
    fs.addFile(u"/site/index.html", index);
    fs.addFile(u"/site/sub/a.htm", sub + "<a href=\"../index.html\">home</a>");
    fs.addFile(u"/site/sub/index.html", "<a href=\"a.htm\">a</a>");
  }
  // A site of pages (names under site/) each holding the one link given.
  explicit CheckedSite(const std::vector<std::pair<std::string, std::string>>& pageLinks)
      : fs(PathStyle::Posix, u"/") {
    std::string index;
    for (const auto& [page, link] : pageLinks) {
      index += "<a href=\"" + page + "\">p</a>";
      // Page names are widened one char at a time, which is right for ASCII names only.
      fs.addFile(u"/site/" + std::u16string(page.begin(), page.end()),
                 "<a href=\"" + link + "\">x</a>");
    }
    fs.addFile(u"/site/index.html", index);
  }
  // Can be called repeatedly: each run clears both streams first, so a test must copy the output
  // it wants to compare later. Arguments that do not parse give kExitFailed, with the message in
  // `err`, just as a failed run would.
  int run(std::vector<std::string> args) {
    out.str({});
    err.str({});
    args.insert(args.begin(), {"--site", "--check-external"});
    if (!cache) args.push_back("--no-cache");
    args.push_back("site");
    Options options;
    std::string error;
    if (!parseArguments(args, &options, &error)) {
      err << error;
      return kExitFailed;
    }
    return runSite(options, fs, out, err, false);
  }
  MemoryFileSystem fs;
  std::ostringstream out, err;
  bool cache = false;
};

// $XDG_CACHE_HOME pointed at a fresh folder for the test's length.
class CacheHome {
 public:
  // Must be created inside a running test, because the folder takes the test's name. Anything left
  // there by an earlier run is removed first, so the cache starts empty.
  CacheHome() {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    m_path = std::filesystem::temp_directory_path() /
             ("sweepkit-report-cache-" + std::to_string(unit.random_seed()) + "-" +
              unit.current_test_info()->name());
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
    // Copied into a string, since setenv may invalidate the pointer that getenv returned.
    if (const char* saved = std::getenv("XDG_CACHE_HOME")) m_saved = saved;
    ::setenv("XDG_CACHE_HOME", m_path.c_str(), 1);
  }
  ~CacheHome() {
    // A variable that was unset before is unset again, not left as an empty string.
    if (m_saved) {
      ::setenv("XDG_CACHE_HOME", m_saved->c_str(), 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
    std::filesystem::remove_all(m_path);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  std::optional<std::string> m_saved;
};

// Three links give four entries, as the first is also on sub/a.htm. Entries follow the page and
// then the link's place in it. The redirect carries the code of its final address, 200, and a link
// that cannot be requested has code 0.
TEST(ExternalReport, JsonGivesEachLinkItsStatusCodeAndFinalAddress) {
  LoopbackHttpServer server;
  CheckedSite site({server.url("/missing"), server.url("/moved"), "mailto:"});
  EXPECT_EQ(site.run({"--json"}), kExitBrokenLinks);
  const std::string json = site.out.str();
  const std::string expected =
      "  \"external\": [\n"
      "    {\"page\": \"index.html\", \"link\": \"" +
      server.url("/missing") +
      "\", \"status\": \"broken\", \"code\": 404, \"final\": \"\"},\n"
      "    {\"page\": \"index.html\", \"link\": \"" +
      server.url("/moved") + "\", \"status\": \"redirect\", \"code\": 200, \"final\": \"" +
      server.url("/ok") +
      "\"},\n"
      "    {\"page\": \"index.html\", \"link\": \"mailto:\", \"status\": \"invalid\", \"code\": 0, "
      "\"final\": \"\"},\n"
      "    {\"page\": \"sub/a.htm\", \"link\": \"" +
      server.url("/missing") +
      "\", \"status\": \"broken\", \"code\": 404, \"final\": \"\"}\n"
      "  ],\n";
  // The expected text runs from the opening of the array to its closing bracket, so an extra or
  // reordered entry fails as well.
  EXPECT_NE(json.find(expected), std::string::npos) << json;
}

// Each link has a page of its own, so a result can be traced to one page and each text group lists
// a single name. The same site is run twice, once for each format.
TEST(ExternalReport, EveryResultKindInJsonAndTextWithItsPage) {
  LoopbackHttpServer server;
  const struct {
    std::string page;
    std::string link;
    std::string status;
    int code;
    std::string final;
    std::string text;  // the state the text report leads the link's group with
  } cases[] = {
      {"ok.html", server.url("/ok"), "ok", 200, "", "正常 200"},
      {"moved.html", server.url("/moved"), "redirect", 200, server.url("/ok"), "移転"},
      {"missing.html", server.url("/missing"), "broken", 404, "", "リンク切れ 404"},
      {"slow.html", server.url("/slow"), "timeout", 0, "", "時間切れ"},
      {"closed.html", LoopbackHttpServer::closedPortUrl(), "refused", 0, "", "接続できない"},
      {"tls.html", server.tlsUrl("/ok"), "tls", 0, "", "TLS の失敗"},
      {"dns.html", "http://no-such-host.invalid/", "dns", 0, "", "ホスト名が見つからない"},
      {"mail.html", "mailto:", "invalid", 0, "", "要求できないアドレス"},
  };
  std::vector<std::pair<std::string, std::string>> pageLinks;
  for (const auto& c : cases) pageLinks.emplace_back(c.page, c.link);
  CheckedSite site(pageLinks);
  // The short timeout keeps /slow from holding up the test; it is passed to both runs so that
  // their results agree.
  EXPECT_EQ(site.run({"--json", "--external-timeout", "1"}), kExitBrokenLinks) << site.err.str();
  const std::string json = site.out.str();
  EXPECT_EQ(site.run({"--external-timeout", "1"}), kExitBrokenLinks) << site.err.str();
  const std::string text = site.out.str();
  for (const auto& c : cases) {
    const std::string entry =
        "{\"page\": \"" + c.page + "\", \"link\": \"" + c.link + "\", \"status\": \"" + c.status +
        "\", \"code\": " + std::to_string(c.code) + ", \"final\": \"" + c.final + "\"}";
    EXPECT_NE(json.find(entry), std::string::npos) << entry << "\n" << json;
    // The arrow and final address appear only for a redirect: the moved row expects its link, a
    // tab, the arrow and the /ok address, then moved.html on the next line.
    const std::string group = "  " + c.text + "\t" + c.link +
                              (c.final.empty() ? "" : "\t→ " + c.final) + "\n    " + c.page + "\n";
    EXPECT_NE(text.find(group), std::string::npos) << group << "\n" << text;
  }
}

// The server's request counter shows where the answers came from, while equal output shows that
// cached answers keep their status, code and final address.
TEST(ExternalReport, ASecondRunIsAnsweredByTheCacheUnlessTurnedOff) {
  LoopbackHttpServer server;
  CacheHome home;
  CheckedSite site({server.url("/ok"), server.url("/moved"), server.url("/missing")});
  site.cache = true;
  EXPECT_EQ(site.run({"--json"}), kExitBrokenLinks) << site.err.str();
  const std::string first = site.out.str();
  const std::size_t asked = server.requests();
  EXPECT_GT(asked, 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(home.path() / "sweepkit" / "external-links.tsv"));

  EXPECT_EQ(site.run({"--json"}), kExitBrokenLinks) << site.err.str();
  // No new request at all, so the broken link and the redirect are answered from the cache too.
  EXPECT_EQ(server.requests(), asked);
  EXPECT_EQ(site.out.str(), first);

  site.cache = false;
  EXPECT_EQ(site.run({"--json"}), kExitBrokenLinks) << site.err.str();
  // The counter runs on over all three runs. If the first made 4 requests, the second adds none
  // and the third, without the cache, brings it to 8.
  EXPECT_EQ(server.requests(), 2 * asked);
  EXPECT_EQ(site.out.str(), first);
}

// The heading counts a link once for each page it is on: /moved on two pages and /missing on one
// make 3, though there are only two groups. The broken link leads even though /moved comes first
// on the page.
TEST(ExternalReport, TextGroupsEachLinkWithItsPagesWorstFirst) {
  LoopbackHttpServer server;
  CheckedSite site({server.url("/moved"), server.url("/missing")});
  site.run({});
  const std::string text = site.out.str();
  const std::string expected =
      "外部リンク (3)\n"
      "  リンク切れ 404\t" +
      server.url("/missing") +
      "\n"
      "    index.html\n"
      "  移転\t" +
      server.url("/moved") + "\t→ " + server.url("/ok") +
      "\n"
      "    index.html\n"
      "    sub/a.htm\n\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// Each row builds a new site and gives the arguments and the exit status they must lead to.
TEST(ExternalReport, ExitStatusCountsBrokenExternalLinksAndMayForgiveNetworkFailures) {
  LoopbackHttpServer server;
  const std::string slow = server.url("/slow");
  const std::string refused = LoopbackHttpServer::closedPortUrl();
  struct {
    std::vector<std::string> links;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{server.url("/ok"), server.url("/moved")}, {}, kExitClean},
      {{server.url("/ok"), server.url("/gone")}, {}, kExitBrokenLinks},
      {{server.url("/ok"), server.url("/gone")}, {"--exclude", "/go"}, kExitClean},
      {{slow}, {"--external-timeout", "1"}, kExitBrokenLinks},
      {{slow}, {"--external-timeout", "1", "--external-failures-ok"}, kExitClean},
      {{"http://no-such-host.invalid/"}, {"--external-failures-ok"}, kExitClean},
      {{refused}, {"--external-failures-ok"}, kExitBrokenLinks},
      {{server.url("/ok")}, {"--external-jobs", "0"}, kExitFailed},
      {{server.url("/ok")}, {"--exclude", "(["}, kExitFailed},
  };
  for (const auto& c : cases) {
    CheckedSite site(c.links);
    EXPECT_EQ(site.run(c.args), c.status)
        << c.links.front() << " " << testing::PrintToString(c.args) << site.err.str();
  }
}

}  // namespace
}  // namespace sweepkit::report
