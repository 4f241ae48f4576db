// The references of style sheets (url(...) and @import) and scripts (string
// literals), read with their comments and quoting.
#include <string>
#include <vector>

#include "site/markup_chars.h"
#include "sweepkit/site_markup.h"

namespace sweepkit::site {
namespace {

using namespace markup;
using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

// A script literal longer than this names no file.
constexpr std::size_t kLongestLiteral = 1024;

}  // namespace

// Appends the references to `out` in the order they stand, each with the `base` given. Comments
// and strings outside url() and @import are stepped over whole, so a "url(" inside them is not
// taken for a reference.
void scanCss(std::u16string_view text, int base, std::vector<RawRef>& out) {
  const std::size_t n = text.size();
  std::size_t p = 0;
  // Returns the text between the quotes with the escaping backslashes removed. `after` is set past
  // the closing quote, or past the line break that ends an unclosed string, or to the end of the
  // text.
  auto quoted = [&](std::size_t at, std::size_t* after) {
    const char16_t q = text[at];
    std::u16string value;
    std::size_t i = at + 1;
    for (; i < n && text[i] != q && text[i] != u'\n'; ++i) {
      if (text[i] == u'\\' && i + 1 < n) {
        ++i;
        if (text[i] == u'\r' || text[i] == u'\n') continue;  // an escaped line break
      }
      value.push_back(text[i]);
    }
    *after = i < n ? i + 1 : n;
    return value;
  };
  while (p < n) {
    const char16_t c = text[p];
    if (c == u'/' && p + 1 < n && text[p + 1] == u'*') {
      const std::size_t close = text.find(u"*/", p + 2);
      p = close == npos ? n : close + 2;
    } else if (c == u'"' || c == u'\'') {
      std::size_t after;
      quoted(p, &after);
      p = after;
    } else if ((c == u'u' || c == u'U') && startsWithFolded(text, p, u"url(") &&
               (p == 0 || !(isAlnum(text[p - 1]) || text[p - 1] == u'-' || text[p - 1] == u'_'))) {
      // "url(" counts only at the start of a word, so "curl(" is passed over; the 4 steps past its
      // letters and bracket.
      std::size_t i = p + 4;
      while (i < n && isSpace(text[i])) ++i;
      std::u16string value;
      if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
        // The start is passed by value, so the same variable can take the end position.
        value = quoted(i, &i);
      } else {
        const std::size_t close = text.find(u')', i);
        const std::size_t end = close == npos ? n : close;
        View v = text.substr(i, end - i);
        while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
        for (std::size_t k = 0; k < v.size(); ++k) {
          if (v[k] == u'\\' && k + 1 < v.size()) ++k;
          value.push_back(v[k]);
        }
        i = end;
      }
      // Skips whatever stands between the value and the bracket. With no bracket left, the rest of
      // the text is given up.
      const std::size_t close = text.find(u')', i);
      p = close == npos ? n : close + 1;
      if (!value.empty()) out.push_back(RawRef{std::move(value), RefKind::Link, base, false});
    } else if (c == u'@' && startsWithFolded(text, p, u"@import")) {
      std::size_t i = p + 7;
      while (i < n && isSpace(text[i])) ++i;
      if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
        std::size_t after;
        std::u16string value = quoted(i, &after);
        if (!value.empty()) out.push_back(RawRef{std::move(value), RefKind::Link, base, false});
        p = after;
      } else {
        p = i;  // url(...) is found by the next round
      }
    } else {
      ++p;
    }
  }
}

// Gathers string literals as soft references, since a script does not say which of its strings are
// file names. Comments are skipped, so a quote inside one opens no literal.
void scanScript(std::u16string_view text, int base, std::vector<RawRef>& out) {
  const std::size_t n = text.size();
  std::size_t p = 0;
  while (p < n) {
    const char16_t c = text[p];
    if (c == u'/' && p + 1 < n && text[p + 1] == u'/') {
      const std::size_t eol = text.find_first_of(u"\r\n", p + 2);
      p = eol == npos ? n : eol;
    } else if (c == u'/' && p + 1 < n && text[p + 1] == u'*') {
      const std::size_t close = text.find(u"*/", p + 2);
      p = close == npos ? n : close + 2;
    } else if (c == u'"' || c == u'\'' || c == u'`') {
      std::u16string value;
      // A literal with a tab or line-break escape, a ${ part or a template line break is not
      // reported, but is still read to its closing quote so that the scan resumes in the right
      // place.
      bool usable = true;
      std::size_t i = p + 1;
      for (; i < n && text[i] != c; ++i) {
        char16_t d = text[i];
        if ((d == u'\n' || d == u'\r') && c != u'`') break;  // unterminated: ends at the line
        if (d == u'\\' && i + 1 < n) {
          // The escaped character stands for itself, so "a\/b.htm" gives a/b.htm, and an escaped
          // quote does not end the literal.
          d = text[++i];
          if (d == u'n' || d == u'r' || d == u't') usable = false;
        } else if (c == u'`' && d == u'$' && i + 1 < n && text[i + 1] == u'{') {
          usable = false;
        } else if (d == u'\n' || d == u'\r') {
          usable = false;
        }
        // Lets the value reach 1025 characters and no more: one over the limit is enough for the
        // test below to reject it, however long the literal runs.
        if (value.size() <= kLongestLiteral) value.push_back(d);
      }
      const bool closed = i < n && text[i] == c;
      // An unclosed literal leaves the position on the line break, and scanning goes on from
      // there.
      p = closed ? i + 1 : i;
      if (closed && usable && !value.empty() && value.size() <= kLongestLiteral) {
        out.push_back(RawRef{std::move(value), RefKind::Soft, base, false});
      }
    } else {
      ++p;
    }
  }
}

}  // namespace sweepkit::site
