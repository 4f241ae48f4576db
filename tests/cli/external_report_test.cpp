/*
 * Checks how the site report shows external links and which exit status they lead to. CheckedSite
 * builds a small site in memory whose links lead mostly to a loopback server, runs the report on
 * it and keeps both output streams for the tests to search. The first link given to it stands on
 * two pages and the others on one, and the expected counts and groupings depend on that.
 */
#include "external_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "loopback_http_server.h"
#include "report.h"
#include "site_report.h"
#include "sweepkit/memory_file_system.h"

namespace sweepkit::report {
namespace {

using links::testing::LoopbackHttpServer;

// A site whose two pages link to the loopback server; the report runs
// without the cache so each run asks the server.
struct CheckedSite {
  // `links` must not be empty: its first entry is also put on sub/a.htm. The links between the
  // site's own pages all have a target, so a broken-links status comes from the external ones.
  explicit CheckedSite(const std::vector<std::string>& links) : fs(PathStyle::Posix, u"/") {
    std::string index, sub;
    for (const std::string& link : links) index += "<a href=\"" + link + "\">x</a>";
    sub = "<a href=\"" + links.front() + "\">same</a>";
    fs.addFile(u"/site/index.html", index);
    fs.addFile(u"/site/sub/a.htm", sub + "<a href=\"../index.html\">home</a>");
    fs.addFile(u"/site/sub/index.html", "<a href=\"a.htm\">a</a>");
  }
  int run(std::vector<std::string> args) {
    // Both streams are emptied first, so after a second run they hold that run's output alone.
    out.str({});
    err.str({});
    args.insert(args.begin(), {"--site", "--check-external", "--no-cache"});
    args.push_back("site");
    Options options;
    std::string error;
    // Arguments that do not parse give the same status as a run that could not finish, with the
    // message in `err`.
    if (!parseArguments(args, &options, &error)) {
      err << error;
      return kExitFailed;
    }
    return runSite(options, fs, out, err, false);
  }
  MemoryFileSystem fs;
  std::ostringstream out, err;
};

TEST(ExternalReport, JsonGivesEachLinkItsStatusCodeAndFinalAddress) {
  LoopbackHttpServer server;
  // "/missing" comes first and so stands on both pages, which makes four entries out of three
  // links. "mailto:" has no address and is expected as invalid with code 0.
  CheckedSite site({server.url("/missing"), server.url("/moved"), "mailto:"});
  EXPECT_EQ(site.run({"--json"}), kExitBrokenLinks);
  const std::string json = site.out.str();
  // Entries follow the pages, and within a page the order of its links. A redirect shows the code
  // and address it ended at, here 200 and "/ok".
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
  EXPECT_NE(json.find(expected), std::string::npos) << json;
}

TEST(ExternalReport, TextGroupsEachLinkWithItsPagesWorstFirst) {
  LoopbackHttpServer server;
  // "/moved" comes first in the page and stands on two pages, yet the broken link is expected
  // above it. The heading counts occurrences and not addresses: two on index.html and one on
  // sub/a.htm make 3.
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

TEST(ExternalReport, ExitStatusCountsBrokenExternalLinksAndMayForgiveNetworkFailures) {
  LoopbackHttpServer server;
  const std::string slow = server.url("/slow");
  const std::string refused = LoopbackHttpServer::closedPortUrl();
  // --external-failures-ok is expected to forgive a timeout and a host name that does not resolve,
  // but not a refused connection, which stays a broken link. An excluded "/gone" no longer counts.
  // The last two rows hold option values that must be rejected: zero jobs and an unfinished
  // pattern.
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
    // Each case gets a new site, while the server is shared by them all.
    CheckedSite site(c.links);
    EXPECT_EQ(site.run(c.args), c.status)
        << c.links.front() << " " << testing::PrintToString(c.args) << site.err.str();
  }
}

}  // namespace
}  // namespace sweepkit::report
