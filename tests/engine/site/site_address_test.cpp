/*
 * Checks SiteAddressGuess, which works out the web address a folder of files was served under.
 * Evidence goes in through addCname, addPage and addLink; guess then asks a callback whether a
 * path exists and returns addresses with their source. A helper flattens that list to one string,
 * so a single comparison covers addresses, sources and order, and an empty string means no guess.
 */
#include "site/site_address.h"

#include <gtest/gtest.h>

#include <set>

#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

std::string guessed(const SiteAddressGuess& g, const std::set<std::u16string>& files) {
  std::string out;
  // The callback answers from the set in place of a disk. The view is copied because the set is
  // keyed by whole strings.
  for (const SiteAddress& a :
       g.guess([&](std::u16string_view p) { return files.count(std::u16string(p)) != 0; })) {
    out += utf16ToUtf8(a.url) + " " + utf16ToUtf8(addressSourceCode(a.source)) + ";";
  }
  return out;
}

const std::set<std::u16string> kFiles{u"index.html", u"blog/a.html", u"blog/b.html", u"img/c.gif",
                                      u"blog/index.html"};

TEST(SiteAddress, CnameNamesTheHost) {
  SiteAddressGuess g;
  // The host is lower-cased and its line end dropped. The entry carries no scheme, so both are
  // offered, http first.
  g.addCname(u"www.Example.org\n");
  EXPECT_EQ(guessed(g, kFiles), "http://www.example.org cname;https://www.example.org cname;");
}

TEST(SiteAddress, PagesGiveTheirOwnAddresses) {
  SiteAddressGuess g;
  g.addPage(u"blog/a.html",
            readPageAddresses(u"<link rel=\"stylesheet\" href=\"s.css\">"
                              u"<link rel=\"canonical\" href=\"http://ex.org/~me/blog/a.html\">"));
  g.addPage(u"blog/index.html",
            readPageAddresses(u"<meta property=\"og:url\" content=\"https://ex.org/~me/blog/\">"));
  g.addPage(u"blog/b.html", readPageAddresses(u"<base href=\"http://ex.org/~me/blog/\">"));
  EXPECT_EQ(guessed(g, kFiles), "http://ex.org/~me canonical;https://ex.org/~me canonical;");
}

TEST(SiteAddress, PagesThatDisagreeGiveNothing) {
  SiteAddressGuess g;
  g.addPage(u"blog/a.html",
            readPageAddresses(u"<link rel=\"canonical\" href=\"http://one.org/blog/a.html\">"));
  g.addPage(u"blog/b.html",
            readPageAddresses(u"<link rel=\"canonical\" href=\"http://two.org/blog/b.html\">"));
  EXPECT_EQ(guessed(g, kFiles), "");
}

TEST(SiteAddress, LinksUnderWhichMostTargetsExist) {
  SiteAddressGuess g;
  for (const char16_t* link :
       {u"http://ex.org/~me/blog/a.html", u"http://ex.org/~me/blog/b.html",
        u"http://ex.org/~me/img/c.gif", u"http://ex.org/~me/gone.html", u"http://other.org/x"}) {
    g.addLink(link);
  }
  EXPECT_EQ(guessed(g, kFiles), "http://ex.org/~me links;https://ex.org/~me links;");
  // Both targets exist here, yet two links are too few to give an address.
  SiteAddressGuess few;
  few.addLink(u"http://ex.org/blog/a.html");
  few.addLink(u"http://ex.org/blog/b.html");
  EXPECT_EQ(guessed(few, kFiles), "");
}

}  // namespace
}  // namespace sweepkit::site
