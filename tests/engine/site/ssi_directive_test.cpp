/*
 * Runs scanSsiDirectives over short page texts and compares the references it returns, flattened
 * by listed into one string of kind, value and semicolon, so that a single comparison covers
 * number, order, kind and value. hasSsiDirective is checked apart, on one text with a directive
 * and one with a plain comment.
 */
#include "site/ssi_directive.h"

#include <gtest/gtest.h>

#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

std::string listed(std::u16string_view text) {
  std::string out;
  for (const SsiReference& r : scanSsiDirectives(text)) {
    out += r.kind == SsiReference::Kind::Virtual ? "virtual:"
           : r.kind == SsiReference::Kind::File  ? "file:"
                                                 : "cgi:";
    out += utf16ToUtf8(r.value) + ";";
  }
  return out;
}

TEST(SsiDirective, IncludeAndExecNameFiles) {
  struct Case {
    const char16_t* text;
    const char* expected;
  };
  // An empty expectation means no reference at all, as for exec with cmd, a space before the hash
  // sign or an empty value. A value cut off by the end of the text still counts.
  const Case cases[] = {
      {u"<!--#include virtual=\"/inc/header.inc\" -->", "virtual:/inc/header.inc;"},
      {u"<!--#include file='menu.ssi'-->", "file:menu.ssi;"},
      {u"<!--#INCLUDE VIRTUAL=footer.html -->", "virtual:footer.html;"},
      {u"<!--#exec cgi=\"/cgi-bin/count.cgi\" -->", "cgi:/cgi-bin/count.cgi;"},
      {u"a<!--#include virtual=\"a.inc\" file=\"b.inc\" -->b", "virtual:a.inc;file:b.inc;"},
      {u"<!--#exec cmd=\"ls /\" -->", ""},
      {u"<!--#echo var=\"DATE_LOCAL\" -->", ""},
      {u"<!--#config timefmt=\"%Y\" --><!--#include virtual=\"x.inc\"-->", "virtual:x.inc;"},
      {u"<!-- #include virtual=\"no.inc\" -->", ""},
      {u"<!--#include virtual=\"\" -->", ""},
      {u"<!--#include virtual=\"cut.inc", "virtual:cut.inc;"},
      {u"<!--#", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.text), c.expected) << utf16ToUtf8(c.text);
  EXPECT_TRUE(hasSsiDirective(u"x <!--#include file=\"a.inc\" -->"));
  EXPECT_FALSE(hasSsiDirective(u"<!-- a comment -->"));
}

}  // namespace
}  // namespace sweepkit::site
