// Character references (&amp;, &#38;, &#x26; and the common named ones) as
// an attribute value decodes them.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "site/markup_chars.h"
#include "sweepkit/site_markup.h"
#include "sweepkit/utf8.h"

namespace sweepkit::site {
namespace {

using namespace markup;
using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

// A numeric character reference's code point; one that names no character
// (NUL, a surrogate, past U+10FFFF) becomes U+FFFD.
void appendCodePoint(std::u16string& out, char32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  writeUtf16(cp, std::back_inserter(out));
}

struct NamedReference {
  View name;
  char16_t value;
};
// The named references that occur in URLs and names of old pages.
constexpr std::array<NamedReference, 12> kNamed = {{
    {u"amp", u'&'},
    {u"lt", u'<'},
    {u"gt", u'>'},
    {u"quot", u'"'},
    {u"apos", u'\''},
    {u"nbsp", u'\u00A0'},
    {u"copy", u'\u00A9'},
    {u"reg", u'\u00AE'},
    {u"yen", u'\u00A5'},
    {u"tilde", u'~'},
    {u"sol", u'/'},
    {u"num", u'#'},
}};

}  // namespace

std::u16string decodeCharacterReferences(std::u16string_view text) {
  if (text.find(u'&') == npos) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (text[i] != u'&') {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t p = i + 1;
    if (p < n && text[p] == u'#') {
      ++p;
      const bool hex = p < n && (text[p] == u'x' || text[p] == u'X');
      if (hex) ++p;
      const std::size_t digits = p;
      char32_t cp = 0;
      while (p < n && (hex ? hexValue(text[p]) >= 0 : isDigit(text[p]))) {
        if (cp <= 0x10FFFF) cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(hexValue(text[p]));
        ++p;
      }
      if (p == digits) {
        out.push_back(text[i++]);
        continue;
      }
      if (p < n && text[p] == u';') ++p;
      appendCodePoint(out, cp);
      i = p;
      continue;
    }
    std::size_t end = p;
    while (end < n && isAlnum(text[end])) ++end;
    const View name = text.substr(p, end - p);
    const bool semicolon = end < n && text[end] == u';';
    const auto named = std::find_if(kNamed.begin(), kNamed.end(),
                                    [&](const NamedReference& r) { return r.name == name; });
    // In an attribute a reference without its ";" is left as written when a
    // letter, digit or "=" follows; "&amp" alone still decodes.
    if (named != kNamed.end() && (semicolon || end >= n || text[end] != u'=')) {
      out.push_back(named->value);
      i = end + (semicolon ? 1 : 0);
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace sweepkit::site
