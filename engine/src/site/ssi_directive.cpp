/*
 * Scans page text from one "<!--#" to the next, cuts out each body and hands it to a parser that
 * appends what it finds to one shared list, so references keep text order. One directive can add
 * several references, or none.
 */
#include "site/ssi_directive.h"

#include "sweepkit/letter_case.h"

namespace sweepkit::site {
namespace {

using View = std::u16string_view;

bool space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

// The directive body between "<!--#" and "-->".
void readDirective(View body, std::vector<SsiReference>& out) {
  std::size_t i = 0;
  while (i < body.size() && !space(body[i])) ++i;
  // No blank is skipped first, so "<!--# include" yields an empty element and is ignored.
  const std::u16string element = lowerAscii(body.substr(0, i));
  if (element != u"include" && element != u"exec") return;
  while (i < body.size()) {
    while (i < body.size() && space(body[i])) ++i;
    const std::size_t nameStart = i;
    while (i < body.size() && body[i] != u'=' && !space(body[i])) ++i;
    const std::u16string name = lowerAscii(body.substr(nameStart, i - nameStart));
    while (i < body.size() && space(body[i])) ++i;
    // A word without "=" is dropped and reading resumes at the next word: in `include x
    // virtual="a"`, x goes and virtual still counts.
    if (i >= body.size() || body[i] != u'=') {
      if (i == nameStart) ++i;
      continue;
    }
    ++i;
    while (i < body.size() && space(body[i])) ++i;
    std::u16string value;
    if (i < body.size() && (body[i] == u'"' || body[i] == u'\'' || body[i] == u'`')) {
      const char16_t quote = body[i++];
      const std::size_t end = body.find(quote, i);
      const std::size_t stop = end == View::npos ? body.size() : end;
      value = body.substr(i, stop - i);
      // With no closing quote this is one past the body's size, which ends the loop.
      i = stop + 1;
    } else {
      const std::size_t start = i;
      while (i < body.size() && !space(body[i])) ++i;
      value = body.substr(start, i - start);
    }
    SsiReference::Kind kind;
    if (element == u"include" && name == u"virtual") {
      kind = SsiReference::Kind::Virtual;
    } else if (element == u"include" && name == u"file") {
      kind = SsiReference::Kind::File;
    } else if (element == u"exec" && name == u"cgi") {
      kind = SsiReference::Kind::Cgi;
    } else {
      // The value is already consumed, so its words are never read as parameter names.
      continue;
    }
    if (!value.empty()) out.push_back(SsiReference{kind, std::move(value)});
  }
}

}  // namespace

std::vector<SsiReference> scanSsiDirectives(View text) {
  std::vector<SsiReference> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = text.find(u"<!--#", at);
    if (open == View::npos) break;
    const std::size_t start = open + 5;
    const std::size_t close = text.find(u"-->", start);
    const std::size_t end = close == View::npos ? text.size() : close;
    readDirective(text.substr(start, end - start), out);
    // An unclosed directive ran to the text's end; going on would wrap npos + 3 to 2 and rescan
    // forever.
    if (close == View::npos) break;
    at = close + 3;
  }
  return out;
}

// False for a page holding only `exec cmd` or empty values.
bool hasSsiDirective(View text) { return !scanSsiDirectives(text).empty(); }

}  // namespace sweepkit::site
