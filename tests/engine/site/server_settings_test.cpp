/*
 * Checks readServerSettings, which reads the text of a server configuration file and returns link
 * targets, index names, and the extensions served as pages or run as programs. Each test feeds it
 * several directives in one string and compares whole lists, so order counts and an extra entry
 * fails. Directives that name no fixed file add nothing.
 */
#include "site/server_settings.h"

#include <gtest/gtest.h>

namespace sweepkit::site {
namespace {

using Texts = std::vector<std::u16string>;

TEST(ServerSettings, RedirectsRewritesAndErrorDocumentsNameTheirTargets) {
  const ServerSettings s = readServerSettings(
      u"# moved\n"
      u"Redirect /old.html /docs/timetable.cgi\n"
      u"redirect 301 /a.html http://example.org/b.html\r\n"
      u"Redirect permanent /c.html /c2.html\n"
      u"Redirect gone /removed.html\n"
      u"RedirectMatch 302 ^/news/(.*)$ /archive/$1\n"
      u"RedirectMatch ^/x$ /x.html\n"
      u"RedirectPermanent /y /y.html\n"
      u"RewriteEngine On\n"
      u"RewriteRule ^about$ about.shtml [L]\n"
      u"RewriteRule ^(.*)\\.htm$ $1.html [R=301]\n"
      u"RewriteRule ^private - [F]\n"
      u"ErrorDocument 404 /errors/notfound.html\n"
      u"ErrorDocument 500 \"Sorry, something went wrong\"\n"
      u"ErrorDocument 403 http://example.org/forbidden.html\n"
      u"  # Redirect /commented /nothing.html\n");
  // Targets come in the order of the lines, with the optional status word skipped and the carriage
  // return cut off. Left out are those that name no fixed file: gone, "-", a quoted message, and
  // /archive/$1 or $1.html, which depend on the request.
  EXPECT_EQ(s.targets, (Texts{u"/docs/timetable.cgi", u"http://example.org/b.html", u"/c2.html",
                              u"/x.html", u"/y.html", u"about.shtml", u"/errors/notfound.html",
                              u"http://example.org/forbidden.html"}));
}

TEST(ServerSettings, IndexNamesAndHandlers) {
  // The backslash joins index.cgi to the line before it, and "disabled" neither becomes a name nor
  // clears the earlier ones. The handler or type decides the list: server-parsed, text/html and
  // PHP give pages, cgi-script gives programs, and image/svg+xml gives neither. Extensions lose
  // the dot and are lower-cased, so .INC is stored as inc.
  const ServerSettings s = readServerSettings(
      u"DirectoryIndex top.shtml \\\n  index.cgi\n"
      u"DirectoryIndex disabled\n"
      u"AddHandler server-parsed .html .INC\n"
      u"AddType text/html .shtml\n"
      u"AddHandler application/x-httpd-php .php5\n"
      u"AddHandler cgi-script .cgi .pl\n"
      u"AddType image/svg+xml .svg\n"
      u"<Files secret.txt>\nDeny from all\n</Files>\n");
  EXPECT_EQ(s.indexNames, (Texts{u"top.shtml", u"index.cgi"}));
  EXPECT_EQ(s.pageExtensions, (Texts{u"html", u"inc", u"shtml", u"php5"}));
  EXPECT_EQ(s.programExtensions, (Texts{u"cgi", u"pl"}));
  EXPECT_TRUE(s.targets.empty());
}

TEST(ServerSettings, OddInputReadsAsNothing) {
  // Most of these texts stop before the operand that would name a file: "Redirect 301" has a
  // status but no path. A lone backslash has no next line to join, and a lone quote is never
  // closed.
  for (const char16_t* text : {u"", u"\n\n", u"Redirect", u"Redirect 301", u"\\", u"\"",
                               u"ErrorDocument 404", u"RewriteRule ^a$"}) {
    const ServerSettings s = readServerSettings(text);
    EXPECT_TRUE(s.targets.empty() && s.indexNames.empty());
  }
}

}  // namespace
}  // namespace sweepkit::site
