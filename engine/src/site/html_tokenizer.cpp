// The HTML tokenizer: tags, attributes and the raw text of script and style
// elements, read in one pass; what names a resource becomes a reference.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "site/markup_chars.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/site_markup.h"
#include "text/find_unit.h"

namespace sweepkit::site {
namespace {

using namespace markup;
using View = std::u16string_view;
using namespace std::string_view_literals;
constexpr std::size_t npos = View::npos;

// The tokenizer: one pass over the page text.
class HtmlScanner {
 public:
  using Visit = std::function<void(View, View, View)>;
  HtmlScanner(View text, MarkupScan& out, const Visit* visit = nullptr)
      : m_text(text), m_out(out), m_visit(visit) {}

  void run() {
    const std::size_t n = m_text.size();
    std::size_t pos = 0;
    while (pos < n) {
      const std::size_t lt = findUnit(m_text, u'<', pos);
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
          pos = lt + 3;
        } else {
          pos = bogusComment(lt + 2);
        }
      } else if (isAsciiLetter(c)) {
        pos = tag(lt + 1, false);
      } else {
        pos = lt + 1;
      }
    }
  }

 private:
  // After "<!": a comment, or a doctype or other declaration read as a bogus comment.
  std::size_t markupDeclaration(std::size_t at) {
    if (m_text.substr(at, 2) == u"--"sv) {
      std::size_t p = at + 2;
      // "<!-->" and "<!--->" end at once.
      if (p < m_text.size() && m_text[p] == u'>') return p + 1;
      if (m_text.substr(p, 2) == u"->") return p + 2;
      for (;;) {
        const std::size_t dashes = m_text.find(u"--", p);
        if (dashes == npos) return m_text.size();
        std::size_t q = dashes + 2;
        if (q < m_text.size() && m_text[q] == u'>') return q + 1;
        if (q + 1 < m_text.size() && m_text[q] == u'!' && m_text[q + 1] == u'>') return q + 2;
        p = dashes + 1;
      }
    }
    return bogusComment(at);
  }

  std::size_t bogusComment(std::size_t at) {
    const std::size_t gt = findUnit(m_text, u'>', at);
    return gt == npos ? m_text.size() : gt + 1;
  }

  struct Attribute {
    View written;         // the name as the text has it
    bool folded = false;  // it holds capitals: lower-cased in foldedName
    std::u16string foldedName;
    std::u16string value;
    // The name in lower case.
    View name() const { return folded ? View(foldedName) : written; }
  };

  // A start or end tag from its name's first letter; returns where the text
  // goes on. The tag's name and attributes go into buffers kept from tag to
  // tag, so a page's tags allocate only while their texts outgrow them.
  std::size_t tag(std::size_t at, bool end) {
    const std::size_t n = m_text.size();
    std::size_t p = at;
    while (p < n && !isSpace(m_text[p]) && m_text[p] != u'/' && m_text[p] != u'>') ++p;
    m_name = lowerAsciiView(m_text.substr(at, p - at), m_nameBuffer);
    m_count = 0;
    for (;;) {
      while (p < n && (isSpace(m_text[p]) || m_text[p] == u'/')) ++p;
      if (p >= n) return n;  // a tag cut off by the end of the text is dropped
      if (m_text[p] == u'>') {
        ++p;
        break;
      }
      if (m_count == m_attributes.size()) m_attributes.emplace_back();
      Attribute& attribute = m_attributes[m_count];
      attribute.value.clear();
      // The first character may be "=", which then belongs to the name.
      const std::size_t nameStart = p++;
      while (p < n && !isSpace(m_text[p]) && m_text[p] != u'/' && m_text[p] != u'>' &&
             m_text[p] != u'=') {
        ++p;
      }
      attribute.written = m_text.substr(nameStart, p - nameStart);
      attribute.folded = lowerAsciiView(attribute.written, attribute.foldedName).data() !=
                         attribute.written.data();
      std::size_t q = p;
      while (q < n && isSpace(m_text[q])) ++q;
      if (q < n && m_text[q] == u'=') {
        p = q + 1;
        while (p < n && isSpace(m_text[p])) ++p;
        if (p >= n) return n;
        const char16_t quote = m_text[p];
        std::size_t valueEnd;
        if (quote == u'"' || quote == u'\'') {
          valueEnd = findUnit(m_text, quote, p + 1);
          if (valueEnd == npos) return n;
          setValue(attribute, m_text.substr(p + 1, valueEnd - p - 1));
          p = valueEnd + 1;
        } else {
          valueEnd = p;
          while (valueEnd < n && !isSpace(m_text[valueEnd]) && m_text[valueEnd] != u'>') {
            ++valueEnd;
          }
          setValue(attribute, m_text.substr(p, valueEnd - p));
          p = valueEnd;
        }
      } else {
        p = q;
      }
      ++m_count;
    }
    dropRepeatedAttributes();
    if (end) return p;
    startTag(m_name);
    return textContent(m_name, p);
  }

  // The value, its character references decoded; copied into the buffer it
  // had when it holds none.
  static void setValue(Attribute& attribute, View written) {
    if (findUnit(written, u'&') == npos) {
      attribute.value.assign(written);
    } else {
      attribute.value = decodeCharacterReferences(written);
    }
  }

  // The tag's attributes, m_count of them.
  struct Attributes {
    const Attribute* first;
    const Attribute* last;
    const Attribute* begin() const { return first; }
    const Attribute* end() const { return last; }
  };
  Attributes attributes() const { return {m_attributes.data(), m_attributes.data() + m_count}; }

  // A repeated attribute is dropped: the first one counts. A tag has a few
  // attributes, compared pairwise; a crafted one may have millions, sorted.
  void dropRepeatedAttributes() {
    const std::size_t n = m_count;
    if (n < 2) return;
    constexpr std::size_t kPairwise = 16;
    std::vector<bool> drop;
    bool any = false;
    if (n <= kPairwise) {
      std::array<bool, kPairwise> dropSmall{};
      for (std::size_t i = 1; i < n; ++i) {
        for (std::size_t j = 0; j < i && !dropSmall[i]; ++j) {
          dropSmall[i] = !dropSmall[j] && m_attributes[i].name() == m_attributes[j].name();
        }
        any = any || dropSmall[i];
      }
      if (!any) return;
      drop.assign(dropSmall.begin(), dropSmall.begin() + n);
    } else {
      std::vector<std::size_t> order(n);
      for (std::size_t i = 0; i < n; ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return m_attributes[a].name() < m_attributes[b].name();
      });
      drop.assign(n, false);
      for (std::size_t k = 1; k < n; ++k) {
        if (m_attributes[order[k]].name() == m_attributes[order[k - 1]].name()) {
          drop[order[k]] = true;
          any = true;
        }
      }
      if (!any) return;
    }
    // Swapped, not moved, so every slot keeps a buffer for the next tag.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (drop[i]) continue;
      if (kept != i) std::swap(m_attributes[kept], m_attributes[i]);
      ++kept;
    }
    m_count = kept;
  }

  // Where the text goes on after the start tag `name` ending at `p`: past the
  // raw text of script, style and their kind.
  std::size_t textContent(View name, std::size_t p) {
    const bool script = name == u"script"sv;
    const bool style = name == u"style"sv;
    const bool raw = script || style || name == u"xmp"sv || name == u"iframe"sv ||
                     name == u"noembed"sv || name == u"noframes"sv || name == u"textarea"sv ||
                     name == u"title"sv;
    if (name == u"plaintext"sv) return m_text.size();
    if (!raw) return p;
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
      if (startsWithFolded(m_text, at + 2, name) &&
          (after >= m_text.size() || isSpace(m_text[after]) || m_text[after] == u'/' ||
           m_text[after] == u'>')) {
        return at;
      }
      p = at + 2;
    }
  }

  const std::u16string* attribute(View name) const {
    for (const Attribute& a : attributes()) {
      if (a.name() == name) return &a.value;
    }
    return nullptr;
  }

  void add(std::u16string value, RefKind kind = RefKind::Link, int base = -1,
           bool expands = false) {
    m_out.refs.push_back(RawRef{std::move(value), kind, base, expands});
  }

  void startTag(View name) {
    if (m_visit) {
      for (const Attribute& a : attributes()) (*m_visit)(name, a.name(), a.value);
    }
    const bool applet = name == u"applet"sv;
    const bool object = name == u"object"sv;
    int codebase = -1;
    if (applet || object || name == u"embed"sv) {
      if (const std::u16string* cb = attribute(u"codebase")) {
        add(*cb, RefKind::Soft);
        m_out.bases.push_back(*cb);
        codebase = static_cast<int>(m_out.bases.size() - 1);
      }
    }
    if (name == u"base"sv) {
      if (const std::u16string* href = attribute(u"href"); href && !m_out.hasDocumentBase) {
        m_out.documentBase = *href;
        m_out.hasDocumentBase = true;
      }
      return;
    }
    if (name == u"meta"sv) {
      const std::u16string* equiv = attribute(u"http-equiv");
      const std::u16string* content = attribute(u"content");
      if (equiv && content && equalIgnoringCase(*equiv, u"refresh", CaseRule::Ascii))
        refresh(*content);
    }
    for (const Attribute& a : attributes()) {
      const View n = a.name();
      if (n == u"id"sv || (n == u"name"sv && (name == u"a"sv || name == u"map"sv))) {
        m_out.anchors.push_back(a.value);
      }
      if (n == u"src"sv || n == u"href"sv || n == u"background"sv || n == u"poster"sv ||
          n == u"lowsrc"sv || n == u"dynsrc"sv || n == u"usemap"sv || n == u"action"sv ||
          n == u"longdesc"sv || n == u"cite"sv || n == u"manifest"sv) {
        if (const std::size_t script = javascriptUrl(a.value); script != npos) {
          // A javascript: URL is a script: its string literals that name a
          // file are references, the URL itself is no link.
          scanScript(View(a.value).substr(script), -1, m_out.refs);
        } else {
          add(a.value, RefKind::Link, n == u"src"sv ? codebase : -1, n == u"href"sv);
        }
      } else if (n == u"srcset"sv || n == u"imagesrcset"sv) {
        srcset(a.value);
      } else if (n == u"data"sv && object) {
        add(a.value, RefKind::Link, codebase);
      } else if (n == u"archive"sv && (applet || object)) {
        list(a.value, codebase);
      } else if (n == u"code"sv && (applet || object)) {
        // The class is looked for in the archives first: it need not exist on
        // its own when an archive is named.
        add(className(a.value), attribute(u"archive") ? RefKind::Soft : RefKind::Link, codebase);
      } else if (n == u"style"sv) {
        scanCss(a.value, -1, m_out.refs);
      } else if (n.size() > 2 && n[0] == u'o' && n[1] == u'n') {
        scanScript(a.value, -1, m_out.refs);
      }
    }
    if (name == u"param"sv) {
      const std::u16string* value = attribute(u"value");
      const std::u16string* paramName = attribute(u"name");
      if (value) {
        const std::u16string key =
            paramName ? foldCase(*paramName, CaseRule::Ascii) : std::u16string();
        const bool namesFile = key == u"MOVIE" || key == u"SRC" || key == u"FILENAME" ||
                               key == u"URL" || key == u"CODE" || key == u"ARCHIVE";
        add(*value, namesFile ? RefKind::Link : RefKind::Soft);
      }
    }
  }

  // Where the script of a "javascript:" URL starts (after leading blanks and
  // the scheme in any letter case); npos when the value is no such URL.
  static std::size_t javascriptUrl(View value) {
    std::size_t p = 0;
    while (p < value.size() && isSpace(value[p])) ++p;
    return startsWithFolded(value, p, u"javascript:") ? p + 11 : npos;
  }

  // "Foo", "Foo.class" or "pkg.Foo" as the path of its class file.
  static std::u16string className(View code) {
    std::u16string path(code);
    if (path.size() > 6 && endsWithIgnoringCase(path, u".class", CaseRule::Ascii)) {
      path.resize(path.size() - 6);
    }
    if (path.find(u'/') == npos) std::replace(path.begin(), path.end(), u'.', u'/');
    return path + u".class";
  }

  // A comma-separated list of archives.
  void list(View value, int base) {
    std::size_t p = 0;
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
      while (!url.empty() && url.back() == u',') {
        url.remove_suffix(1);
        endsCandidate = true;
      }
      if (!url.empty()) add(std::u16string(url));
      if (!endsCandidate) {
        while (p < n && value[p] != u',') {
          if (value[p] == u'(') {  // a descriptor may hold commas inside parentheses
            const std::size_t close = value.find(u')', p);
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
      url = url.substr(1, close == npos ? npos : close - 1);
    }
    while (!url.empty() && isSpace(url.back())) url.remove_suffix(1);
    if (!url.empty()) add(std::u16string(url), RefKind::Refresh);
  }

  View m_text;
  MarkupScan& m_out;
  const Visit* m_visit;
  View m_name;                          // the tag's name, lower case
  std::u16string m_nameBuffer;          // m_name when folding it changed it
  std::vector<Attribute> m_attributes;  // the first m_count are the tag's
  std::size_t m_count = 0;
};

}  // namespace

void scanHtml(std::u16string_view text, MarkupScan& out) { HtmlScanner(text, out).run(); }

void forEachAttribute(std::u16string_view text,
                      const std::function<void(std::u16string_view, std::u16string_view,
                                               std::u16string_view)>& visit) {
  MarkupScan ignored;
  HtmlScanner(text, ignored, &visit).run();
}

}  // namespace sweepkit::site
