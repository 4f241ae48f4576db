/*
 * Finds what pages, style sheets and scripts refer to, and works out which file of a site a
 * reference means. HtmlScanner walks the text once: each step takes a position and returns the one
 * where reading goes on. Start tags yield references, anchors and bases, while script and style
 * text is passed to scanScript and scanCss, which append to the same list. A reference names its
 * base by index into the scan's bases, with -1 for none. resolveReference later combines a raw
 * link with a folder, and resolveBase uses it to turn a base address into such a folder.
 */
#include "sweepkit/site_markup.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "sweepkit/letter_case.h"
#include "sweepkit/text.h"
#include "sweepkit/utf8.h"

namespace sweepkit::site {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

// A script literal longer than this names no file.
constexpr std::size_t kLongestLiteral = 1024;

bool isSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}
bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isAlnum(char16_t c) { return isAsciiLetter(c) || isDigit(c); }
// Gives -1 for anything that is not a hex digit, so callers test for >= 0 before they use the
// value.
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// True when `text` at `at` starts with `word` (ASCII, lower case) in any letter case.
bool startsWithFolded(View text, std::size_t at, View word) {
  // substr throws when the start lies past the end, so the bound is tested first; a start exactly
  // at the end is allowed and gives an empty text.
  return at <= text.size() && startsWithIgnoringCase(text.substr(at), word, CaseRule::Ascii);
}

// A numeric character reference's code point; one that names no character
// (NUL, a surrogate, past U+10FFFF) becomes U+FFFD.
void appendCodePoint(std::u16string& out, char32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  writeUtf16(cp, std::back_inserter(out));
}

// The value is a single UTF-16 unit, so a character beyond U+FFFF would not fit. Names are
// compared with their letter case: "&AMP;" stays as written.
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

// The tokenizer: one pass over the page text.
class HtmlScanner {
 public:
  using Visit = std::function<void(View, View, View)>;
  // Keeps a view of the text, a reference to the output and a pointer to the visitor, so all three
  // must outlive the scanner.
  HtmlScanner(View text, MarkupScan& out, const Visit* visit = nullptr)
      : m_text(text), m_out(out), m_visit(visit) {}

  void run() {
    const std::size_t n = m_text.size();
    std::size_t pos = 0;
    while (pos < n) {
      const std::size_t lt = m_text.find(u'<', pos);
      // A "<" with nothing behind it starts no tag, and no further one can follow.
      if (lt == npos || lt + 1 >= n) return;
      const char16_t c = m_text[lt + 1];
      if (c == u'!') {
        pos = markupDeclaration(lt + 2);
      } else if (c == u'?') {
        pos = bogusComment(lt + 2);
      } else if (c == u'/') {
        if (lt + 2 < n && isAsciiLetter(m_text[lt + 2])) {
          pos = tag(lt + 2, true);
        } else if (lt + 2 < n && m_text[lt + 2] == u'>') {
          // "</>" is skipped whole and gives nothing.
          pos = lt + 3;
        } else {
          pos = bogusComment(lt + 2);
        }
      } else if (isAsciiLetter(c)) {
        pos = tag(lt + 1, false);
      } else {
        // A "<" before anything else, as in "a < b", is plain text. Going on right behind it means
        // that the second "<" of "<<a>" is still seen as the start of a tag.
        pos = lt + 1;
      }
    }
  }

 private:
  // After "<!": a comment, or a doctype or other declaration read as a bogus comment.
  std::size_t markupDeclaration(std::size_t at) {
    if (m_text.substr(at, 2) == u"--") {
      std::size_t p = at + 2;
      // "<!-->" and "<!--->" end at once.
      if (p < m_text.size() && m_text[p] == u'>') return p + 1;
      if (m_text.substr(p, 2) == u"->") return p + 2;
      for (;;) {
        const std::size_t dashes = m_text.find(u"--", p);
        // A comment that is never closed takes in the rest of the text.
        if (dashes == npos) return m_text.size();
        std::size_t q = dashes + 2;
        if (q < m_text.size() && m_text[q] == u'>') return q + 1;
        if (q + 1 < m_text.size() && m_text[q] == u'!' && m_text[q + 1] == u'>') return q + 2;
        // Moves on by one character, not two, so that a longer run of dashes closes too: in "--->"
        // the first pair is followed by "-", and the pair one further on is followed by ">".
        p = dashes + 1;
      }
    }
    return bogusComment(at);
  }

  std::size_t bogusComment(std::size_t at) {
    // A bogus comment ends at the first ">", whatever stands before it, quotes included.
    const std::size_t gt = m_text.find(u'>', at);
    return gt == npos ? m_text.size() : gt + 1;
  }

  struct Attribute {
    std::u16string name;  // lower case
    std::u16string value;
  };

  // A start or end tag from its name's first letter; returns where the text goes on.
  std::size_t tag(std::size_t at, bool end) {
    const std::size_t n = m_text.size();
    std::size_t p = at;
    std::u16string name;
    while (p < n && !isSpace(m_text[p]) && m_text[p] != u'/' && m_text[p] != u'>') {
      name.push_back(lowerAscii(m_text[p++]));
    }
    // The attributes of the current tag are kept in one member that startTag and attribute() read;
    // without this they would still see those of the tag before.
    m_attributes.clear();
    for (;;) {
      while (p < n && (isSpace(m_text[p]) || m_text[p] == u'/')) ++p;
      if (p >= n) return n;  // a tag cut off by the end of the text is dropped
      if (m_text[p] == u'>') {
        ++p;
        break;
      }
      Attribute attribute;
      // The first character may be "=", which then belongs to the name.
      attribute.name.push_back(lowerAscii(m_text[p++]));
      // The skip above leaves p on a character that is no blank, "/" or ">", and that character is
      // always taken into the name. So each round moves on, even over odd input such as "==".
      while (p < n && !isSpace(m_text[p]) && m_text[p] != u'/' && m_text[p] != u'>' &&
             m_text[p] != u'=') {
        attribute.name.push_back(lowerAscii(m_text[p++]));
      }
      // Blanks may stand around the "=": `href = "x"` is one attribute. q looks ahead, so that p
      // moves past them only once it is known what follows.
      std::size_t q = p;
      while (q < n && isSpace(m_text[q])) ++q;
      if (q < n && m_text[q] == u'=') {
        p = q + 1;
        while (p < n && isSpace(m_text[p])) ++p;
        if (p >= n) return n;
        const char16_t quote = m_text[p];
        std::size_t valueEnd;
        if (quote == u'"' || quote == u'\'') {
          valueEnd = m_text.find(quote, p + 1);
          // A quote that is never closed runs to the end of the text, so the tag is dropped like
          // one that is cut off. A ">" inside quotes does not end the tag.
          if (valueEnd == npos) return n;
          attribute.value = decodeCharacterReferences(m_text.substr(p + 1, valueEnd - p - 1));
          p = valueEnd + 1;
        } else {
          valueEnd = p;
          // A "/" does not end a value without quotes, as in href=docs/a.html.
          while (valueEnd < n && !isSpace(m_text[valueEnd]) && m_text[valueEnd] != u'>') {
            ++valueEnd;
          }
          attribute.value = decodeCharacterReferences(m_text.substr(p, valueEnd - p));
          p = valueEnd;
        }
      } else {
        // No "=" follows: the attribute stays with an empty value, and the next one starts at q.
        p = q;
      }
      m_attributes.push_back(std::move(attribute));
    }
    // Must come before startTag, which goes through all attributes and would otherwise add a
    // reference for each repeat.
    dropRepeatedAttributes();
    // An end tag's attributes are read only to find its real ">"; they give no references.
    if (end) return p;
    startTag(name);
    return textContent(name, p);
  }

  // A repeated attribute is dropped: the first one counts. A tag has a few
  // attributes, but a crafted one may have millions: sorted, never pairwise.
  void dropRepeatedAttributes() {
    const std::size_t n = m_attributes.size();
    if (n < 2) return;
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    // The sort must be stable: equal names then stay in the order they were written, so the first
    // of each run is the one to keep. For href, id, href the order becomes 0, 2, 1, and attribute
    // 2 is dropped.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return m_attributes[a].name < m_attributes[b].name;
    });
    std::vector<bool> drop(n, false);
    bool any = false;
    for (std::size_t k = 1; k < n; ++k) {
      if (m_attributes[order[k]].name == m_attributes[order[k - 1]].name) {
        drop[order[k]] = true;
        any = true;
      }
    }
    if (!any) return;
    std::size_t kept = 0;
    // Closes the gaps in place and keeps the order of the attributes that stay. The test before
    // the move spares an element from being moved onto itself.
    for (std::size_t i = 0; i < n; ++i) {
      if (drop[i]) continue;
      if (kept != i) m_attributes[kept] = std::move(m_attributes[i]);
      ++kept;
    }
    m_attributes.resize(kept);
  }

  // Where the text goes on after the start tag `name` ending at `p`: past the
  // raw text of script, style and their kind.
  std::size_t textContent(const std::u16string& name, std::size_t p) {
    const bool script = name == u"script";
    const bool style = name == u"style";
    const bool raw = script || style || name == u"xmp" || name == u"iframe" || name == u"noembed" ||
                     name == u"noframes" || name == u"textarea" || name == u"title";
    // Nothing closes plaintext: all that follows is text, so the scan ends here.
    if (name == u"plaintext") return m_text.size();
    if (!raw) return p;
    // `end` is where "</" stands, not behind it, so run() reads the end tag like any other.
    // Without an end tag the content reaches to the end of the text.
    const std::size_t end = findEndTag(name, p);
    const View content = m_text.substr(p, end - p);
    if (script) scanScript(content, -1, m_out.refs);
    if (style) scanCss(content, -1, m_out.refs);
    return end;
  }

  // Where "</name" followed by a blank, "/" or ">" starts at or after `p`, or the end.
  std::size_t findEndTag(View name, std::size_t p) const {
    for (;;) {
      const std::size_t at = m_text.find(u"</", p);
      if (at == npos) return m_text.size();
      const std::size_t after = at + 2 + name.size();
      // The character after the name decides: "</scripts>" does not close a script. A name that
      // ends exactly with the text does count.
      if (startsWithFolded(m_text, at + 2, name) &&
          (after >= m_text.size() || isSpace(m_text[after]) || m_text[after] == u'/' ||
           m_text[after] == u'>')) {
        return at;
      }
      p = at + 2;
    }
  }

  // The pointer leads into m_attributes and holds only until the next tag is read. Null means that
  // the attribute is absent, while an empty value gives a pointer to an empty string.
  const std::u16string* attribute(View name) const {
    for (const Attribute& a : m_attributes) {
      if (a.name == name) return &a.value;
    }
    return nullptr;
  }

  void add(std::u16string value, RefKind kind = RefKind::Link, int base = -1,
           bool expands = false) {
    m_out.refs.push_back(RawRef{std::move(value), kind, base, expands});
  }

  void startTag(const std::u16string& name) {
    if (m_visit) {
      // The visitor sees each start tag's attributes with names in lower case, values decoded and
      // repeats already dropped. End tags are not reported.
      for (const Attribute& a : m_attributes) (*m_visit)(name, a.name, a.value);
    }
    const bool applet = name == u"applet";
    const bool object = name == u"object";
    int codebase = -1;
    if (applet || object || name == u"embed") {
      if (const std::u16string* cb = attribute(u"codebase")) {
        add(*cb, RefKind::Soft);
        // The codebase is stored as written, and references carry its index. It has to be stored
        // before the loop below, since codebase may be written after the attributes that depend on
        // it.
        m_out.bases.push_back(*cb);
        codebase = static_cast<int>(m_out.bases.size() - 1);
      }
    }
    if (name == u"base") {
      // The first base tag that has an href counts, even when the href is empty; hence the flag
      // beside the string.
      if (const std::u16string* href = attribute(u"href"); href && !m_out.hasDocumentBase) {
        m_out.documentBase = *href;
        m_out.hasDocumentBase = true;
      }
      // Leaves before the attribute loop, which would otherwise add the base's href as a link of
      // its own.
      return;
    }
    if (name == u"meta") {
      const std::u16string* equiv = attribute(u"http-equiv");
      const std::u16string* content = attribute(u"content");
      if (equiv && content && equalIgnoringCase(*equiv, u"refresh", CaseRule::Ascii))
        refresh(*content);
    }
    for (const Attribute& a : m_attributes) {
      const std::u16string& n = a.name;
      // An id is an anchor on any tag, but a name only on a and map: on inputs or meta tags it
      // names something else.
      if (n == u"id" || (n == u"name" && (name == u"a" || name == u"map"))) {
        m_out.anchors.push_back(a.value);
      }
      if (n == u"src" || n == u"href" || n == u"background" || n == u"poster" || n == u"lowsrc" ||
          n == u"dynsrc" || n == u"usemap" || n == u"action" || n == u"longdesc" || n == u"cite" ||
          n == u"manifest") {
        if (const std::size_t script = javascriptUrl(a.value); script != npos) {
          // A javascript: URL is a script: its string literals that name a
          // file are references, the URL itself is no link.
          scanScript(View(a.value).substr(script), -1, m_out.refs);
        } else {
          // The codebase applies to src but not to href or the other names in this group.
          add(a.value, RefKind::Link, n == u"src" ? codebase : -1, n == u"href");
        }
      } else if (n == u"srcset" || n == u"imagesrcset") {
        srcset(a.value);
      } else if (n == u"data" && object) {
        add(a.value, RefKind::Link, codebase);
      } else if (n == u"archive" && (applet || object)) {
        list(a.value, codebase);
      } else if (n == u"code" && (applet || object)) {
        // The class is looked for in the archives first: it need not exist on
        // its own when an archive is named.
        add(className(a.value), attribute(u"archive") ? RefKind::Soft : RefKind::Link, codebase);
      } else if (n == u"style") {
        // A style attribute holds bare declarations; scanCss looks only for url() and @import, so
        // it needs no rule around them.
        scanCss(a.value, -1, m_out.refs);
      } else if (n.size() > 2 && n[0] == u'o' && n[1] == u'n') {
        // Any name longer than "on" that starts with it is taken as an event handler, without a
        // list of known events.
        scanScript(a.value, -1, m_out.refs);
      }
    }
    if (name == u"param") {
      const std::u16string* value = attribute(u"value");
      const std::u16string* paramName = attribute(u"name");
      if (value) {
        // The case folding here yields upper case, so the names compared below must be written in
        // capitals.
        const std::u16string key =
            paramName ? foldCase(*paramName, CaseRule::Ascii) : std::u16string();
        const bool namesFile = key == u"MOVIE" || key == u"SRC" || key == u"FILENAME" ||
                               key == u"URL" || key == u"CODE" || key == u"ARCHIVE";
        // The value of any other parameter, or of one without a name, may be anything, so it is
        // added only as a soft reference.
        add(*value, namesFile ? RefKind::Link : RefKind::Soft);
      }
    }
  }

  // Where the script of a "javascript:" URL starts (after leading blanks and
  // the scheme in any letter case); npos when the value is no such URL.
  static std::size_t javascriptUrl(View value) {
    std::size_t p = 0;
    while (p < value.size() && isSpace(value[p])) ++p;
    // 11 is the length of "javascript:".
    return startsWithFolded(value, p, u"javascript:") ? p + 11 : npos;
  }

  // "Foo", "Foo.class" or "pkg.Foo" as the path of its class file.
  static std::u16string className(View code) {
    std::u16string path(code);
    // The size test keeps a bare ".class" from being cut down to an empty name.
    if (path.size() > 6 && endsWithIgnoringCase(path, u".class", CaseRule::Ascii)) {
      path.resize(path.size() - 6);
    }
    // Dots are package separators only when no "/" is there: "pkg.Foo.class" loses its ending and
    // becomes "pkg/Foo.class", while "pkg/a.b" keeps its dot.
    if (path.find(u'/') == npos) std::replace(path.begin(), path.end(), u'.', u'/');
    return path + u".class";
  }

  // A comma-separated list of archives.
  void list(View value, int base) {
    std::size_t p = 0;
    // p may equal the size, after a trailing comma or for an empty value; that round yields an
    // empty item, which is not added, and then p passes the size and the loop ends.
    while (p <= value.size()) {
      std::size_t comma = value.find(u',', p);
      if (comma == npos) comma = value.size();
      View item = value.substr(p, comma - p);
      while (!item.empty() && isSpace(item.front())) item.remove_prefix(1);
      while (!item.empty() && isSpace(item.back())) item.remove_suffix(1);
      if (!item.empty()) add(std::u16string(item), RefKind::Link, base);
      p = comma + 1;
    }
  }

  // Image candidates: a URL, then an optional descriptor, then a comma.
  void srcset(View value) {
    std::size_t p = 0;
    const std::size_t n = value.size();
    while (p < n) {
      while (p < n && (isSpace(value[p]) || value[p] == u',')) ++p;
      std::size_t start = p;
      while (p < n && !isSpace(value[p])) ++p;
      View url = value.substr(start, p - start);
      // A URL that runs into the next candidate sheds its trailing commas.
      bool endsCandidate = false;
      // In "a.png, b.png" the blank ends the first URL as "a.png,". The comma comes off, and since
      // it closed the candidate there is no descriptor to skip. Commas inside a URL stay, as data:
      // URLs need them.
      while (!url.empty() && url.back() == u',') {
        url.remove_suffix(1);
        endsCandidate = true;
      }
      if (!url.empty()) add(std::u16string(url));
      if (!endsCandidate) {
        while (p < n && value[p] != u',') {
          if (value[p] == u'(') {  // a descriptor may hold commas inside parentheses
            const std::size_t close = value.find(u')', p);
            // Goes to the ")" so that the step below passes it. Without a ")" p ends one past n,
            // which the loops bear because they test with "<".
            p = close == npos ? n : close;
          }
          ++p;
        }
      }
    }
  }

  // content="5; url=next.html" (the url= part optional, the value maybe quoted).
  void refresh(View content) {
    std::size_t p = 0;
    const std::size_t n = content.size();
    while (p < n && (isSpace(content[p]) || isDigit(content[p]) || content[p] == u'.')) ++p;
    if (p < n && (content[p] == u';' || content[p] == u',')) ++p;
    while (p < n && isSpace(content[p])) ++p;
    // "url" counts as a keyword only when "=" follows. Otherwise p stays put, and content such as
    // "0; urls.html" is read as the address itself.
    if (startsWithFolded(content, p, u"url")) {
      std::size_t q = p + 3;
      while (q < n && isSpace(content[q])) ++q;
      if (q < n && content[q] == u'=') {
        p = q + 1;
        while (p < n && isSpace(content[p])) ++p;
      }
    }
    View url = content.substr(std::min(p, n));
    if (!url.empty() && (url.front() == u'"' || url.front() == u'\'')) {
      const std::size_t close = url.find(url.front(), 1);
      // Takes what stands between the quotes; without a closing quote it takes all the rest.
      url = url.substr(1, close == npos ? npos : close - 1);
    }
    while (!url.empty() && isSpace(url.back())) url.remove_suffix(1);
    // A plain "5" only reloads the same page and gives no reference.
    if (!url.empty()) add(std::u16string(url), RefKind::Refresh);
  }

  View m_text;
  MarkupScan& m_out;
  const Visit* m_visit;
  std::vector<Attribute> m_attributes;
};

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
      // An "x" in either letter case marks hex digits: "&#x41;" gives 4 * 16 + 1 = 65, the same as
      // "&#65;".
      const bool hex = p < n && (text[p] == u'x' || text[p] == u'X');
      if (hex) ++p;
      const std::size_t digits = p;
      char32_t cp = 0;
      while (p < n && (hex ? hexValue(text[p]) >= 0 : isDigit(text[p]))) {
        // Once the value is past U+10FFFF further digits are read but not added, so a long run
        // cannot overflow; appendCodePoint then turns it into U+FFFD.
        if (cp <= 0x10FFFF) cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(hexValue(text[p]));
        ++p;
      }
      // No digits, as in "&#;": only the "&" is copied here, and the characters behind it follow
      // as plain text.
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
    // The name is the whole run of letters and digits, so "&copy2" is looked up as "copy2" and
    // stays as written.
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

void scanHtml(std::u16string_view text, MarkupScan& out) { HtmlScanner(text, out).run(); }

void forEachAttribute(std::u16string_view text,
                      const std::function<void(std::u16string_view, std::u16string_view,
                                               std::u16string_view)>& visit) {
  // The scanner always collects references, so the visitor's run needs somewhere to put them; they
  // are thrown away.
  MarkupScan ignored;
  HtmlScanner(text, ignored, &visit).run();
}

// Appends to `out` and gives each reference the same `base`. Comments and plain strings are
// stepped over whole, so that a url() inside them is not taken for a reference.
void scanCss(std::u16string_view text, int base, std::vector<RawRef>& out) {
  const std::size_t n = text.size();
  std::size_t p = 0;
  // Reads a string from its opening quote at `at` and sets `after` behind the closing one. A line
  // break that is not escaped ends the string as well, so a missing quote cannot swallow the rest
  // of the sheet.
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
      std::size_t i = p + 4;
      while (i < n && isSpace(text[i])) ++i;
      std::u16string value;
      if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
        // `at` is passed by value, so i can safely be both the start and the place for the result.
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
      // Steps over whatever still stands before the ")", such as blanks behind a quoted value.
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
      bool usable = true;
      std::size_t i = p + 1;
      for (; i < n && text[i] != c; ++i) {
        char16_t d = text[i];
        if ((d == u'\n' || d == u'\r') && c != u'`') break;  // unterminated: ends at the line
        if (d == u'\\' && i + 1 < n) {
          // An escaped character stands for itself, so "a\/b.html" gives "a/b.html". This also
          // steps over an escaped quote, which must not end the literal.
          d = text[++i];
          if (d == u'n' || d == u'r' || d == u't') usable = false;
        } else if (c == u'`' && d == u'$' && i + 1 < n && text[i + 1] == u'{') {
          // A template with "${" gets part of its text only when the script runs, so it names no
          // fixed file.
          usable = false;
        } else if (d == u'\n' || d == u'\r') {
          usable = false;
        }
        // Lets one character past the limit in and no more: the size test below can then tell that
        // the literal is too long, and memory stays bounded.
        if (value.size() <= kLongestLiteral) value.push_back(d);
      }
      const bool closed = i < n && text[i] == c;
      // An unclosed literal ends at its line break, where reading goes on, so one stray quote
      // costs a single line.
      p = closed ? i + 1 : i;
      if (closed && usable && !value.empty() && value.size() <= kLongestLiteral) {
        // Any string may turn out to be no file name at all, so these are only soft references.
        out.push_back(RawRef{std::move(value), RefKind::Soft, base, false});
      }
    } else {
      ++p;
    }
  }
}

bool hasPercentEscape(std::u16string_view text) {
  for (std::size_t i = text.find(u'%'); i != npos; i = text.find(u'%', i + 1)) {
    // Two hex digits must follow the "%": "100%" and "%zz" hold no escape.
    if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      return true;
    }
  }
  return false;
}

std::u16string percentDecode(std::u16string_view text,
                             const std::function<std::u16string(std::string_view)>& legacy) {
  if (!hasPercentEscape(text)) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (text[i] == u'%' && i + 2 < n + 0 && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      // Neighbouring escapes are gathered and decoded together, because one character may take
      // several bytes: "%C3%A9" is the two bytes of "é".
      std::string bytes;
      while (i + 2 < n && text[i] == u'%' && hexValue(text[i + 1]) >= 0 &&
             hexValue(text[i + 2]) >= 0) {
        bytes.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
        i += 3;
      }
      const std::u16string asUtf8 = fromNativeName(bytes);
      // A lone surrogate in the result marks bytes that were not UTF-8. The whole run then goes to
      // `legacy` if there is one.
      if (!hasLoneSurrogate(asUtf8) || !legacy) {
        out += asUtf8;  // UTF-8, or the raw bytes of a native name
      } else {
        out += legacy(bytes);
      }
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

namespace {

bool hasScheme(View link) {
  if (link.empty() || !isAsciiLetter(link[0])) return false;
  for (std::size_t i = 1; i < link.size(); ++i) {
    const char16_t c = link[i];
    if (c == u':') return true;
    // A character that no scheme may hold, before any ":", rules one out: "mailto:x" has a scheme,
    // "a/b:c" is a relative path.
    if (!(isAlnum(c) || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  return false;
}

// The link as a browser reads it: outer blanks and control characters gone,
// tabs and line breaks inside removed.
std::u16string cleaned(View link) {
  while (!link.empty() && link.front() <= u' ') link.remove_prefix(1);
  while (!link.empty() && link.back() <= u' ') link.remove_suffix(1);
  std::u16string out;
  out.reserve(link.size());
  for (char16_t c : link) {
    if (c != u'\t' && c != u'\n' && c != u'\r') out.push_back(c);
  }
  return out;
}

// A site URL prefix matches at the start of `link` when it is followed by the
// end, "/", "?" or "#" (or the prefix itself ends in "/").
bool matchesSiteUrl(View link, View prefix, std::size_t* rest) {
  while (!prefix.empty() && prefix.back() == u'/') prefix.remove_suffix(1);
  // An empty prefix would match every link, so it matches none.
  if (prefix.empty() || link.size() < prefix.size()) return false;
  if (!startsWithIgnoringCase(link, prefix, CaseRule::Ascii)) return false;
  if (link.size() > prefix.size()) {
    const char16_t next = link[prefix.size()];
    if (next != u'/' && next != u'\\' && next != u'?' && next != u'#') return false;
  }
  *rest = prefix.size();
  return true;
}

}  // namespace

Resolved resolveReference(std::u16string_view rawLink, std::u16string_view baseFolder,
                          const std::vector<std::u16string>& siteUrls,
                          const std::function<std::u16string(std::string_view)>& legacy) {
  Resolved r;
  std::u16string link = cleaned(rawLink);
  bool fromRoot = false;
  // The site's own addresses have a scheme too, so they must come off before the test for external
  // links below. The first prefix that matches is used.
  for (const std::u16string& prefix : siteUrls) {
    std::size_t rest;
    if (matchesSiteUrl(link, prefix, &rest)) {
      link = link.substr(rest);
      fromRoot = true;
      break;
    }
  }
  if (!fromRoot && (hasScheme(link) || (link.size() >= 2 && (link[0] == u'/' || link[0] == u'\\') &&
                                        (link[1] == u'/' || link[1] == u'\\')))) {
    r.kind = Resolved::Kind::External;
    return r;
  }
  View path(link);
  // The fragment is cut before the query, since a "?" behind "#" belongs to the fragment:
  // "a.html#x?y" has the fragment "x?y" and no query.
  if (const std::size_t hash = path.find(u'#'); hash != npos) {
    r.fragment = std::u16string(path.substr(hash + 1));
    r.hasFragment = true;
    path = path.substr(0, hash);
  }
  if (const std::size_t query = path.find(u'?'); query != npos) path = path.substr(0, query);
  // Links such as "#top" or "?x" stay on the same page, and the fragment is already stored. After
  // a site address an empty path means the root instead, so it goes on.
  if (path.empty() && !fromRoot) {
    r.kind = Resolved::Kind::Empty;
    return r;
  }
  std::vector<std::u16string> segments;
  // Only a relative path starts from the base folder; one with a leading slash or a site address
  // starts from the root. path.front() is valid because an empty path has returned above unless
  // fromRoot is set.
  if (!fromRoot && path.front() != u'/' && path.front() != u'\\') {
    std::size_t i = 0;
    while (i < baseFolder.size()) {
      std::size_t j = baseFolder.find(u'/', i);
      if (j == npos) j = baseFolder.size();
      if (j > i) segments.emplace_back(baseFolder.substr(i, j - i));
      i = j + 1;
    }
  }
  int above = 0;  // levels climbed above the root
  bool trailing = true;
  std::size_t i = 0;
  // "<=" gives a path that ends in "/" one last empty segment, which marks it as a folder.
  while (i <= path.size()) {
    std::size_t j = i;
    while (j < path.size() && path[j] != u'/' && path[j] != u'\\') ++j;
    // Decoding comes after the split, so an encoded "/" does not start a new segment, while
    // "%2e%2e" is still seen as "..".
    const std::u16string segment = percentDecode(path.substr(i, j - i), legacy);
    const bool last = j >= path.size();
    if (segment == u"..") {
      // From the base "docs/x", "../img/a.png" drops "x" and gives "docs/img/a.png". With nothing
      // left to drop, the step is counted in `above`: "../../a.html" from "docs" climbs one level
      // past the root.
      if (!segments.empty()) {
        segments.pop_back();
      } else {
        ++above;
      }
      trailing = true;
    } else if (segment == u".") {
      trailing = true;
    } else if (!segment.empty()) {
      segments.push_back(segment);
      trailing = false;
    } else {
      // Empty segments, from a leading or doubled slash, add nothing to the path.
      trailing = true;
    }
    if (last) break;
    i = j + 1;
  }
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (k) r.path.push_back(u'/');
    r.path += segments[k];
  }
  r.folder = trailing;
  if (above > 0) {
    std::u16string climbed;
    for (int k = 0; k < above; ++k) climbed += u"../";
    // The climbed levels are put back in front, so the example from "docs" gives "../a.html" and
    // is marked as outside.
    r.path = climbed + r.path;
    r.kind = Resolved::Kind::Outside;
    return r;
  }
  r.kind = Resolved::Kind::Local;
  return r;
}

bool resolveBase(std::u16string_view value, std::u16string_view folder,
                 const std::vector<std::u16string>& siteUrls, std::u16string* out) {
  const Resolved r = resolveReference(value, folder, siteUrls);
  if (r.kind == Resolved::Kind::Empty) {
    *out = std::u16string(folder);
    return true;
  }
  // An external base, or one above the root, gives false and leaves *out untouched.
  if (r.kind != Resolved::Kind::Local) return false;
  *out = r.path;
  if (!r.folder) {  // "dir/page.html": the base is the folder of the page
    const std::size_t slash = out->rfind(u'/');
    // A page without a "/" lies in the root, whose folder is the empty string.
    out->resize(slash == npos ? 0 : slash);
  }
  return true;
}

}  // namespace sweepkit::site
