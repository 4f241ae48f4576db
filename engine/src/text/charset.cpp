#include "text/charset.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "sweepkit/letter_case.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

// How far into a page a browser looks for its declared charset.
constexpr std::size_t kPrescanLength = 1024;

bool isSpace(unsigned char c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

// True when `s` at `pos` begins with `lowerWord`, ignoring ASCII case.
bool startsWithNoCase(std::string_view s, std::size_t pos, std::string_view lowerWord) {
  if (s.size() - pos < lowerWord.size()) return false;
  for (std::size_t k = 0; k < lowerWord.size(); ++k) {
    if (lowerAscii(s[pos + k]) != lowerWord[k]) return false;
  }
  return true;
}

struct Attribute {
  std::string name;  // lower-cased
  std::string value;
};

// Reads the next attribute of a tag from `s` at *pos, as a browser's prescan
// does; returns nothing at the tag's end (">") or at the end of `s`.
std::optional<Attribute> nextAttribute(std::string_view s, std::size_t* pos) {
  std::size_t& p = *pos;
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (p < s.size() && (isSpace(at(p)) || s[p] == '/')) ++p;
  if (p >= s.size() || s[p] == '>') return std::nullopt;
  Attribute attr;
  // The name runs to "=", white space, "/" or ">"; a leading "=" belongs to it.
  for (;;) {
    if (p >= s.size()) return std::nullopt;
    const char c = s[p];
    if (c == '=' && !attr.name.empty()) {
      ++p;
      break;
    }
    if (isSpace(at(p))) {
      while (p < s.size() && isSpace(at(p))) ++p;
      if (p >= s.size()) return std::nullopt;
      if (s[p] != '=') return attr;  // a name without a value
      ++p;
      break;
    }
    if (c == '/' || c == '>') return attr;
    attr.name.push_back(lowerAscii(c));
    ++p;
  }
  while (p < s.size() && isSpace(at(p))) ++p;
  if (p >= s.size()) return std::nullopt;
  if (s[p] == '"' || s[p] == '\'') {
    const std::size_t close = s.find(s[p], p + 1);
    if (close == std::string_view::npos) return std::nullopt;
    attr.value.assign(s.substr(p + 1, close - p - 1));
    p = close + 1;
    return attr;
  }
  if (s[p] == '>') return attr;
  while (p < s.size() && !isSpace(at(p)) && s[p] != '>') attr.value.push_back(s[p++]);
  if (p >= s.size()) return std::nullopt;
  return attr;
}

// The charset named in a Content-Type value such as "text/html; charset=Shift_JIS".
std::optional<std::string> charsetOfContentType(std::string_view content) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(content[k]); };
  std::size_t p = 0;
  for (;;) {
    while (p < content.size() && !startsWithNoCase(content, p, "charset")) ++p;
    if (p >= content.size()) return std::nullopt;
    p += 7;
    while (p < content.size() && isSpace(at(p))) ++p;
    if (p < content.size() && content[p] == '=') break;
  }
  ++p;
  while (p < content.size() && isSpace(at(p))) ++p;
  if (p >= content.size()) return std::nullopt;
  if (content[p] == '"' || content[p] == '\'') {
    const std::size_t close = content.find(content[p], p + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(content.substr(p + 1, close - p - 1));
  }
  const std::size_t start = p;
  while (p < content.size() && !isSpace(at(p)) && content[p] != ';') ++p;
  return std::string(content.substr(start, p - start));
}

// The charset a <meta> tag declares, its attributes read from *pos on.
std::optional<std::string> charsetOfMeta(std::string_view s, std::size_t* pos) {
  std::vector<std::string> seen;
  bool gotPragma = false;
  std::optional<bool> needPragma;
  std::optional<std::string> charset;
  while (const std::optional<Attribute> attr = nextAttribute(s, pos)) {
    if (std::find(seen.begin(), seen.end(), attr->name) != seen.end()) continue;
    seen.push_back(attr->name);
    if (attr->name == "http-equiv") {
      gotPragma = gotPragma || lowerAscii(attr->value) == "content-type";
    } else if (attr->name == "content" && !charset) {
      charset = charsetOfContentType(attr->value);
      if (charset) needPragma = true;
    } else if (attr->name == "charset") {
      charset = attr->value;
      needPragma = false;
    }
  }
  if (!needPragma || (*needPragma && !gotPragma) || !charset || charset->empty()) {
    return std::nullopt;
  }
  return charset;
}

// Skips a tag's name and attributes from *pos on.
void skipTag(std::string_view s, std::size_t* pos) {
  while (*pos < s.size() && !isSpace(static_cast<unsigned char>(s[*pos])) && s[*pos] != '>') {
    ++*pos;
  }
  while (nextAttribute(s, pos)) {
  }
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trimSpace(std::string_view s) {
  while (!s.empty() && isSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && isSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

struct LabelEntry {
  std::string_view label;
  const char* converter;
};

// Labels read differently from what ICU would make of them, or read by browsers
// as another encoding: windows-1252 stands in for Latin-1 and ASCII, and a page
// that reached the <meta> test is ASCII-compatible, so UTF-16 labels mean UTF-8.
// clang-format off
constexpr LabelEntry kLabels[] = {
    {"shift_jis", kShiftJisConverter},   {"shift-jis", kShiftJisConverter},
    {"sjis", kShiftJisConverter},        {"x-sjis", kShiftJisConverter},
    {"windows-31j", kShiftJisConverter}, {"ms932", kShiftJisConverter},
    {"cp932", kShiftJisConverter},       {"windows-932", kShiftJisConverter},
    {"ms_kanji", kShiftJisConverter},    {"csshiftjis", kShiftJisConverter},
    {"euc-jp", "euc-jp"},                {"x-euc-jp", "euc-jp"},
    {"cseucpkdfmtjapanese", "euc-jp"},   {"iso-2022-jp", "ISO-2022-JP"},
    {"csiso2022jp", "ISO-2022-JP"},      {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},        {"cp1252", "windows-1252"},
    {"iso-8859-1", "windows-1252"},      {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},        {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"}, {"iso-ir-100", "windows-1252"},
    {"latin1", "windows-1252"},          {"l1", "windows-1252"},
    {"cp819", "windows-1252"},           {"ibm819", "windows-1252"},
    {"csisolatin1", "windows-1252"},     {"us-ascii", "windows-1252"},
    {"ascii", "windows-1252"},           {"ansi_x3.4-1968", "windows-1252"},
    {"x-user-defined", "windows-1252"},  {"utf-8", kUtf8Converter},
    {"utf8", kUtf8Converter},            {"unicode-1-1-utf-8", kUtf8Converter},
    {"utf-16", kUtf8Converter},          {"utf-16le", kUtf8Converter},
    {"utf-16be", kUtf8Converter},        {"unicode", kUtf8Converter},
    {"unicodefeff", kUtf8Converter},     {"unicodefffe", kUtf8Converter},
    {"ucs-2", kUtf8Converter},           {"csunicode", kUtf8Converter},
    {"iso-10646-ucs-2", kUtf8Converter},
};
// clang-format on

// Characters of a label we hand to ICU; others (such as "," which starts ICU's
// converter options) make the label unknown.
bool isLabelChar(char c) {
  return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
         c == ':' || c == '+';
}

// True when `converter` reads printable ASCII and line breaks as themselves, so
// that the <meta> it was found in means what it says.
bool isAsciiCompatible(const char* converter) {
  std::string ascii = "\t\n\r";
  for (char c = 0x20; c < 0x7F; ++c) ascii.push_back(c);
  const std::u16string decoded = decodeWithConverter(ascii, converter);
  return std::equal(decoded.begin(), decoded.end(), ascii.begin(), ascii.end(),
                    [](char16_t u, char c) { return u == static_cast<unsigned char>(c); });
}

}  // namespace

std::string declaredCharset(std::string_view bytes) {
  const std::string_view s = bytes.substr(0, kPrescanLength);
  std::size_t p = 0;
  while (p < s.size()) {
    if (s[p] != '<') {
      ++p;
    } else if (s.compare(p, 4, "<!--") == 0) {
      const std::size_t close = s.find("-->", p + 2);
      if (close == std::string_view::npos) return {};
      p = close + 3;
    } else if (startsWithNoCase(s, p, "<meta") && p + 5 < s.size() &&
               (isSpace(static_cast<unsigned char>(s[p + 5])) || s[p + 5] == '/')) {
      p += 5;
      if (std::optional<std::string> charset = charsetOfMeta(s, &p)) return *charset;
    } else if ((p + 1 < s.size() && isAsciiLetter(s[p + 1])) ||
               (p + 2 < s.size() && s[p + 1] == '/' && isAsciiLetter(s[p + 2]))) {
      ++p;
      skipTag(s, &p);
    } else if (p + 1 < s.size() && (s[p + 1] == '!' || s[p + 1] == '/' || s[p + 1] == '?')) {
      const std::size_t close = s.find('>', p);
      if (close == std::string_view::npos) return {};
      p = close + 1;
    } else {
      ++p;
    }
  }
  return {};
}

std::string converterForLabel(std::string_view label) {
  const std::string lower = lowerAscii(trimSpace(label));
  if (lower.empty() || lower.size() > 64 || !std::all_of(lower.begin(), lower.end(), isLabelChar)) {
    return {};
  }
  for (const LabelEntry& entry : kLabels) {
    if (entry.label == lower) return entry.converter;
  }
  if (!converterExists(lower.c_str()) || !isAsciiCompatible(lower.c_str())) return {};
  return lower;
}

}  // namespace sweepkit
