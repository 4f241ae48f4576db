// The pure parts of the whole-site survey: reading the references out of a page,
// a style sheet or a script, and resolving one reference as a browser resolves
// a URL against the address of the file that holds it. Nothing here touches a
// file system; site_survey.h puts the pieces together.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepkit::site {

// How strongly a reference claims that its target exists.
enum class RefKind : std::uint8_t {
  Link,     // an attribute, url() or @import: a missing target is broken
  Soft,     // a script string literal or a <param> value: a reference only when it exists
  Refresh,  // the url of a <meta http-equiv="refresh">: a link
};

// One reference as written, and the folder it is read against.
struct RawRef {
  std::u16string value;  // as written, character references decoded
  RefKind kind = RefKind::Link;
  // Index into MarkupScan::bases of the codebase it resolves against (itself
  // read against the document's base); -1: the document's base.
  int base = -1;
  bool expands = false;  // an href value: range shorthands in it stand for their series
};

// What a page, a style sheet or a script holds for the survey.
struct MarkupScan {
  std::vector<RawRef> refs;
  std::vector<std::u16string> bases;  // applet/object codebases
  std::u16string documentBase;        // the first <base href>, when hasDocumentBase
  bool hasDocumentBase = false;
  std::vector<std::u16string> anchors;  // id values of any element, name values of <a> and <map>
};

// Reads a page text by the HTML tokenization rules: tags and attributes with
// names in any letter case, values double-quoted, single-quoted or unquoted,
// character references decoded; comments, doctypes and processing instructions
// skipped; <script> and <style> contents read as script and style sheet, the
// contents of <textarea>, <title>, <xmp> and the like as text. Every attribute
// that names a resource becomes a reference; style= and <style> go through
// scanCss, on...= and <script> through scanScript. Linear in the text.
void scanHtml(std::u16string_view text, MarkupScan& out);

// Every attribute of every start tag scanHtml reads, in order: tag and
// attribute names in lower case, values with character references decoded,
// a repeated attribute given once (the first). For comparing the tokenizer
// with other HTML parsers.
void forEachAttribute(std::u16string_view text,
                      const std::function<void(std::u16string_view tag, std::u16string_view name,
                                               std::u16string_view value)>& visit);

// The url(...) and @import references of a style sheet (comments skipped).
void scanCss(std::u16string_view text, int base, std::vector<RawRef>& out);

// The string literals of a script ('...', "..." and `...` without ${), as
// Soft references; comments skipped; literals longer than a path can be or
// holding a line break are left out.
void scanScript(std::u16string_view text, int base, std::vector<RawRef>& out);

// The text with its character references (&amp;, &#38;, &#x26; and the common
// named ones) decoded as in an attribute value.
std::u16string decodeCharacterReferences(std::u16string_view text);

// Percent-decoding of a URL component: each %XX run becomes bytes, read as
// UTF-8 when they are well-formed UTF-8, else through `legacy` (the page's own
// charset) when given, else kept as the raw bytes of a native name (lone
// surrogates, see text.h). A "%" not followed by two hex digits stays.
std::u16string percentDecode(std::u16string_view text,
                             const std::function<std::u16string(std::string_view)>& legacy = {});

// True when `text` holds a "%" followed by two hex digits: exactly when
// percentDecode changes it.
bool hasPercentEscape(std::u16string_view text);

// The outcome of resolving a reference.
struct Resolved {
  enum class Kind : std::uint8_t {
    Local,     // path names a place under the root
    External,  // an absolute URL of another site (or a base that is one)
    Outside,   // climbs above the root
    Empty,     // no path: the file itself (fragment applies to it)
  };
  Kind kind = Kind::Empty;
  std::u16string path;      // "/"-separated, relative to the root, percent-decoded
  bool folder = false;      // written with a trailing "/" (or is the root)
  std::u16string fragment;  // after "#", as written; empty when none
  bool hasFragment = false;
};

// Resolves `link` against the folder `baseFolder` ("/"-separated, relative to
// the root, "" for the root itself): fragment and query set aside, "\" read as
// "/", "./" and "../" applied, a leading "/" taken from the root, a leading
// `siteUrls` prefix (compared without regard to letter case) taken as the root,
// any other scheme or "//" external. Leading and trailing blanks and embedded
// tabs and line breaks are dropped as a browser drops them.
Resolved resolveReference(std::u16string_view link, std::u16string_view baseFolder,
                          const std::vector<std::u16string>& siteUrls,
                          const std::function<std::u16string(std::string_view)>& legacy = {});

// The folder (relative to the root, no trailing "/") that a base value names,
// read against `folder`; false when it is external or climbs out.
bool resolveBase(std::u16string_view value, std::u16string_view folder,
                 const std::vector<std::u16string>& siteUrls, std::u16string* out);

}  // namespace sweepkit::site
