#include "sweepkit/link_repair.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "site/markup_chars.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/utf8.h"
#include "text/charset.h"
#include "text/page_charset.h"

namespace sweepkit {
namespace {

using View = std::u16string_view;

using site::markup::hexValue;

// The bytes of the %XX escapes in `text`, in order.
std::string escapedBytes(View text) {
  std::string bytes;
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != u'%') continue;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) continue;
    bytes.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return bytes;
}

void appendEscapes(std::string_view bytes, std::u16string* out) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (const char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    out->push_back(u'%');
    out->push_back(kHex[byte >> 4]);
    out->push_back(kHex[byte & 0xF]);
  }
}

// True for an ASCII character that may stand in a link's path as it is:
// nothing that ends an attribute value or a url(), and nothing a URL reads
// as other than a name ("%", "?", "#", "&" for its HTML meaning).
bool keptAsIs(char16_t c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  switch (c) {
    case u'"':
    case u'\'':
    case u'<':
    case u'>':
    case u'%':
    case u'?':
    case u'#':
    case u'&':
    case u'(':
    case u')':
    case u'\\':
    case u'`':
    case u'{':
    case u'}':
    case u'|':
    case u'^':
    case u'[':
    case u']':
      return false;
    default:
      return true;
  }
}

// `path` written for a page in `pageConverter`: non-ASCII characters as they
// are when the page's charset holds them and `escapeConverter` is empty, else
// as %XX escapes of their bytes in `escapeConverter` (UTF-8 when that lacks
// them); a name byte that was not UTF-8 (a lone surrogate) as its own escape.
std::u16string writtenPath(View path, const std::string& pageConverter,
                           const std::string& escapeConverter) {
  std::u16string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char16_t c = path[i];
    if (c < 0x80) {
      if (keptAsIs(c)) {
        out.push_back(c);
      } else {
        appendEscapes(std::string(1, static_cast<char>(c)), &out);
      }
      continue;
    }
    if (c >= 0xDC80 && c <= 0xDCFF) {  // a name byte that is not UTF-8
      appendEscapes(std::string(1, static_cast<char>(c - 0xDC00)), &out);
      continue;
    }
    std::size_t length = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
        path[i + 1] <= 0xDFFF) {
      length = 2;
    }
    const View character = path.substr(i, length);
    i += length - 1;
    if (escapeConverter.empty() && encodeWithConverter(character, pageConverter.c_str())) {
      out.append(character);
      continue;
    }
    std::optional<std::string> bytes;
    if (!escapeConverter.empty()) bytes = encodeWithConverter(character, escapeConverter.c_str());
    if (!bytes) bytes = encodeWithConverter(character, kUtf8Converter);
    appendEscapes(bytes ? *bytes : std::string("\xEF\xBF\xBD"), &out);
  }
  return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// True when the bytes at [begin, end) stand as a whole attribute value (after
// "=", quoted or not) or as the whole of a url(...).
bool standsAsLink(std::string_view bytes, std::size_t begin, std::size_t end) {
  std::size_t at = begin;
  char quote = 0;
  if (at > 0 && (bytes[at - 1] == '"' || bytes[at - 1] == '\'')) quote = bytes[--at];
  while (at > 0 && isSpace(bytes[at - 1])) --at;
  if (at == 0) return false;
  const char before = bytes[at - 1];
  bool inUrl = false;
  if (before == '(') {
    inUrl = at >= 4 && lowerAscii(bytes[at - 4]) == 'u' && lowerAscii(bytes[at - 3]) == 'r' &&
            lowerAscii(bytes[at - 2]) == 'l';
    if (!inUrl) return false;
  } else if (before != '=') {
    return false;
  }
  if (end >= bytes.size()) return false;
  const char after = bytes[end];
  if (quote != 0) return after == quote;
  return isSpace(after) || (inUrl ? after == ')' : after == '>');
}

}  // namespace

std::u16string relativeLink(View page, View target) {
  std::vector<View> from;
  for (std::size_t start = 0;;) {
    const std::size_t slash = page.find(u'/', start);
    if (slash == View::npos) break;
    from.push_back(page.substr(start, slash - start));
    start = slash + 1;
  }
  std::size_t common = 0;
  std::size_t rest = 0;  // where target's path below the common folders starts
  while (common < from.size()) {
    const std::size_t slash = target.find(u'/', rest);
    if (slash == View::npos || target.substr(rest, slash - rest) != from[common]) break;
    rest = slash + 1;
    ++common;
  }
  std::u16string link;
  for (std::size_t up = common; up < from.size(); ++up) link += u"../";
  link += target.substr(rest);
  return link;
}

LinkRepair repairLink(std::string_view pageBytes, View page, View link, View target) {
  LinkRepair repair;
  const PageCharset charset = choosePageCharset(pageBytes);
  if (charset.converter == kUtf16LeConverter || charset.converter == kUtf16BeConverter) {
    repair.failure = LinkRepairFailure::Utf16Page;
    return repair;
  }
  const std::size_t suffixAt = std::min(link.find(u'?'), link.find(u'#'));
  const View oldPath = link.substr(0, std::min(suffixAt, link.size()));
  const View suffix = link.substr(oldPath.size());

  // Escapes in the old link's path stay escapes, in the charset they were in.
  std::string escapeConverter;
  const std::string escapes = escapedBytes(oldPath);
  if (std::any_of(escapes.begin(), escapes.end(), [](char b) { return b & 0x80; })) {
    escapeConverter =
        isWellFormedUtf8(escapes) || !charset.isLegacy() ? kUtf8Converter : charset.converter;
  }
  repair.newLink = writtenPath(relativeLink(page, target), charset.converter, escapeConverter);
  const std::optional<std::string> newPath =
      encodeWithConverter(repair.newLink, charset.converter.c_str());
  const std::optional<std::string> oldPathBytes =
      encodeWithConverter(oldPath, charset.converter.c_str());
  const std::optional<std::string> suffixBytes =
      encodeWithConverter(suffix, charset.converter.c_str());
  if (!newPath || !oldPathBytes || !suffixBytes) {
    repair.failure = LinkRepairFailure::LinkNotFound;
    return repair;
  }
  repair.newLink += suffix;

  // The link as it may stand in the bytes: as read, or with "&" written "&amp;".
  struct Place {
    std::size_t at, length, pathLength;
  };
  std::vector<Place> places;
  const auto find = [&](const std::string& whole, std::size_t pathLength) {
    for (std::size_t at = pageBytes.find(whole); at != std::string_view::npos;
         at = pageBytes.find(whole, at + 1)) {
      if (standsAsLink(pageBytes, at, at + whole.size())) {
        places.push_back({at, whole.size(), pathLength});
      }
    }
  };
  const auto ampersandsEscaped = [](const std::string& bytes) {
    std::string out;
    for (const char c : bytes) out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
  };
  const std::string asRead = *oldPathBytes + *suffixBytes;
  if (!asRead.empty()) find(asRead, oldPathBytes->size());
  if (asRead.find('&') != std::string::npos) {
    find(ampersandsEscaped(asRead), ampersandsEscaped(*oldPathBytes).size());
  }
  if (places.empty()) {
    repair.failure = LinkRepairFailure::LinkNotFound;
    return repair;
  }
  std::sort(places.begin(), places.end(),
            [](const Place& a, const Place& b) { return a.at < b.at; });

  std::size_t copied = 0;
  for (const Place& place : places) {
    if (place.at < copied) continue;  // inside one already rewritten
    repair.bytes.append(pageBytes.substr(copied, place.at - copied));
    repair.bytes.append(*newPath);
    // The query and fragment as they were written, escapes and all.
    repair.bytes.append(
        pageBytes.substr(place.at + place.pathLength, place.length - place.pathLength));
    copied = place.at + place.length;
    ++repair.rewritten;
  }
  repair.bytes.append(pageBytes.substr(copied));
  return repair;
}

}  // namespace sweepkit
