/*
 * Checks how a link as written in a page becomes an address to request, and how a redirect target
 * is resolved against the address that was asked. Both tests are tables of input and expected
 * text, and each failure prints the input it belongs to.
 */
#include "sweepkit/linkcheck/web_address.h"

#include <gtest/gtest.h>

namespace sweepkit::links {
namespace {

TEST(WebAddress, LinksAsWrittenReadAsAddressesToRequest) {
  using Kind = WebAddress::Kind;
  // Address and host are filled only for Http. A tab inside the host is dropped, while a space
  // there makes the link Invalid; in the path a space becomes %20 and each byte outside ASCII is
  // percent-encoded. The host is put in lower case, but the path keeps its case.
  struct {
    std::string link;
    Kind kind;
    std::string url;
    std::string host;
  } cases[] = {
      {"http://example.com", Kind::Http, "http://example.com/", "example.com"},
      {"  HTTP://Example.COM/Path/A.html#top \n", Kind::Http, "http://example.com/Path/A.html",
       "example.com"},
      {"https://example.com:8443/x?q=1#f", Kind::Http, "https://example.com:8443/x?q=1",
       "example.com"},
      {"https://example.com?q", Kind::Http, "https://example.com/?q", "example.com"},
      {"//cdn.example.com/lib.js", Kind::Http, "https://cdn.example.com/lib.js", "cdn.example.com"},
      {"http:\\\\example.com\\a\\b.html", Kind::Http, "http://example.com/a/b.html", "example.com"},
      {"http://exa\tmple.com/a b/\xE6\x97\xA5.html", Kind::Http,
       "http://example.com/a%20b/%E6%97%A5.html", "example.com"},
      {"http://user@example.com/", Kind::Http, "http://user@example.com/", "example.com"},
      {"http://[::1]:80/", Kind::Http, "http://[::1]:80/", "[::1]"},
      {"http://", Kind::Invalid, "", ""},
      {"http:///path", Kind::Http, "http://path/", "path"},  // as a browser reads it
      {"http://:80/", Kind::Invalid, "", ""},
      {"http://exa mple.com/", Kind::Invalid, "", ""},
      {"http://example.com:99999/", Kind::Invalid, "", ""},
      {"http://example.com:80x/", Kind::Invalid, "", ""},
      {"mailto:", Kind::Invalid, "", ""},
      {"mailto:?subject=hi", Kind::Invalid, "", ""},
      {"mailto:me@example.com", Kind::Other, "", ""},
      {"ftp://example.com/file", Kind::Other, "", ""},
      {"javascript:void(0)", Kind::Other, "", ""},
      {"page.html", Kind::Other, "", ""},
  };
  for (const auto& c : cases) {
    const WebAddress a = readWebAddress(c.link);
    EXPECT_EQ(static_cast<int>(a.kind), static_cast<int>(c.kind)) << c.link;
    EXPECT_EQ(a.url, c.url) << c.link;
    EXPECT_EQ(a.host, c.host) << c.link;
  }
}

TEST(WebAddress, RedirectTargetsResolvedAgainstTheAddressAsked) {
  // Relative references start from the folder /a/b/, without the page name and query. So
  // "../up.html?q=2" gives /a/up.html?q=2, and surplus ".." steps stop at the root. A reference
  // that is only a query keeps the page name and replaces the query.
  const std::string base = "http://example.com/a/b/page.html?x=1";
  struct {
    std::string reference;
    std::string resolved;
  } cases[] = {
      {"https://other.org/x", "https://other.org/x"},
      {"//cdn.example.com/y", "http://cdn.example.com/y"},
      {"/top.html", "http://example.com/top.html"},
      {"next.html", "http://example.com/a/b/next.html"},
      {"../up.html?q=2", "http://example.com/a/up.html?q=2"},
      {"../../../../far/", "http://example.com/far/"},
      {"./", "http://example.com/a/b/"},
      {"..", "http://example.com/a/"},
      {"?y=2", "http://example.com/a/b/page.html?y=2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolveAddress(base, c.reference), c.resolved) << c.reference;
  // A base without a path still needs a slash between host and reference.
  EXPECT_EQ(resolveAddress("http://example.com", "x"), "http://example.com/x");
}

}  // namespace
}  // namespace sweepkit::links
