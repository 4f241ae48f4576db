// URL resolution: a reference read against the folder of the file that holds
// it (or its base), as a browser resolves it, into a path under the root.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "site/markup_chars.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/site_markup.h"

namespace sweepkit::site {
namespace {

using namespace markup;
using View = std::u16string_view;
constexpr std::size_t npos = View::npos;

bool hasScheme(View link) {
  if (link.empty() || !isAsciiLetter(link[0])) return false;
  for (std::size_t i = 1; i < link.size(); ++i) {
    const char16_t c = link[i];
    if (c == u':') return true;
    if (!(isAlnum(c) || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  return false;
}

// The link as a browser reads it: outer blanks and control characters gone,
// tabs and line breaks inside removed. A view into `link` when nothing inside
// goes, else into `storage`.
View cleaned(View link, std::u16string& storage) {
  while (!link.empty() && link.front() <= u' ') link.remove_prefix(1);
  while (!link.empty() && link.back() <= u' ') link.remove_suffix(1);
  auto dropped = [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; };
  if (std::none_of(link.begin(), link.end(), dropped)) return link;
  storage.reserve(link.size());
  for (char16_t c : link) {
    if (!dropped(c)) storage.push_back(c);
  }
  return storage;
}

// A site URL prefix matches at the start of `link` when it is followed by the
// end, "/", "?" or "#" (or the prefix itself ends in "/").
bool matchesSiteUrl(View link, View prefix, std::size_t* rest) {
  while (!prefix.empty() && prefix.back() == u'/') prefix.remove_suffix(1);
  if (prefix.empty() || link.size() < prefix.size()) return false;
  if (!startsWithIgnoringCase(link, prefix, CaseRule::Ascii)) return false;
  if (link.size() > prefix.size()) {
    const char16_t next = link[prefix.size()];
    if (next != u'/' && next != u'\\' && next != u'?' && next != u'#') return false;
  }
  *rest = prefix.size();
  return true;
}

// The path of a site URL after its host ("/~me" for "http://example.org/~me/"),
// empty when it has none.
View sitePath(View url) {
  const std::size_t scheme = url.find(u"://");
  if (scheme == npos) return {};
  const std::size_t slash = url.find(u'/', scheme + 3);
  if (slash == npos) return {};
  View path = url.substr(slash);
  while (!path.empty() && path.back() == u'/') path.remove_suffix(1);
  return path;
}

}  // namespace

Resolved resolveReference(std::u16string_view rawLink, std::u16string_view baseFolder,
                          const std::vector<std::u16string>& siteUrls,
                          const std::function<std::u16string(std::string_view)>& legacy) {
  Resolved r;
  std::u16string storage;
  View link = cleaned(rawLink, storage);
  bool fromRoot = false;
  for (const std::u16string& prefix : siteUrls) {
    std::size_t rest;
    if (matchesSiteUrl(link, prefix, &rest)) {
      link = link.substr(rest);
      fromRoot = true;
      break;
    }
  }
  // A link from the server's root into the path the site's address names
  // ("/~me/a.gif" on a site at "http://example.org/~me/") starts at the site's root.
  if (!fromRoot && link.size() >= 2 && link[0] == u'/' && link[1] != u'/' && link[1] != u'\\') {
    for (const std::u16string& prefix : siteUrls) {
      std::size_t rest;
      const View path = sitePath(prefix);
      if (!path.empty() && matchesSiteUrl(link, path, &rest)) {
        link = link.substr(rest);
        fromRoot = true;
        break;
      }
    }
  }
  if (!fromRoot && (hasScheme(link) || (link.size() >= 2 && (link[0] == u'/' || link[0] == u'\\') &&
                                        (link[1] == u'/' || link[1] == u'\\')))) {
    r.kind = Resolved::Kind::External;
    return r;
  }
  View path(link);
  if (const std::size_t hash = path.find(u'#'); hash != npos) {
    r.fragment = std::u16string(path.substr(hash + 1));
    r.hasFragment = true;
    path = path.substr(0, hash);
  }
  if (const std::size_t query = path.find(u'?'); query != npos) path = path.substr(0, query);
  if (path.empty() && !fromRoot) {
    r.kind = Resolved::Kind::Empty;
    return r;
  }
  // Segments as views into the base, the link, or the decoded copies of
  // segments that hold escapes (room made first, so no copy moves).
  auto isSlash = [](char16_t c) { return c == u'/' || c == u'\\'; };
  const auto pathSegments =
      static_cast<std::size_t>(std::count_if(path.begin(), path.end(), isSlash)) + 1;
  // On this call's stack for a path of the usual depth, in a vector past
  // that, so a resolution allocates only its result. (An object kept per
  // thread instead would be destroyed as its thread ends, which the Windows
  // build's runtime does after freeing its storage: a double free at every
  // survey worker's end, and the heap corrupt for what comes next.)
  const std::size_t room =
      pathSegments +
      static_cast<std::size_t>(std::count(baseFolder.begin(), baseFolder.end(), u'/')) + 1;
  std::array<View, 32> onStack;
  std::vector<View> onHeap;
  if (room > onStack.size()) onHeap.resize(room);
  View* const segments = room > onStack.size() ? onHeap.data() : onStack.data();
  std::size_t depth = 0;  // segments in use
  // The decoded segments are viewed in place: room for all of them up front,
  // so none moves; none at all when the path holds no escape.
  std::vector<std::u16string> decoded;
  if (path.find(u'%') != npos) decoded.reserve(pathSegments);
  if (!fromRoot && path.front() != u'/' && path.front() != u'\\') {
    std::size_t i = 0;
    while (i < baseFolder.size()) {
      std::size_t j = baseFolder.find(u'/', i);
      if (j == npos) j = baseFolder.size();
      if (j > i) segments[depth++] = baseFolder.substr(i, j - i);
      i = j + 1;
    }
  }
  int above = 0;  // levels climbed above the root
  bool trailing = true;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = i;
    while (j < path.size() && path[j] != u'/' && path[j] != u'\\') ++j;
    View segment = path.substr(i, j - i);
    if (hasPercentEscape(segment)) {
      decoded.push_back(percentDecode(segment, legacy));
      segment = decoded.back();
    }
    const bool last = j >= path.size();
    if (segment == u"..") {
      if (depth > 0) {
        --depth;
      } else {
        ++above;
      }
      trailing = true;
    } else if (segment == u".") {
      trailing = true;
    } else if (!segment.empty()) {
      segments[depth++] = segment;
      trailing = false;
    } else {
      trailing = true;
    }
    if (last) break;
    i = j + 1;
  }
  std::size_t length = depth == 0 ? 0 : depth - 1;
  for (std::size_t k = 0; k < depth; ++k) length += segments[k].size();
  r.path.reserve(length + 3 * static_cast<std::size_t>(above));
  for (int k = 0; k < above; ++k) r.path += u"../";
  for (std::size_t k = 0; k < depth; ++k) {
    if (k) r.path.push_back(u'/');
    r.path += segments[k];
  }
  r.folder = trailing;
  if (above > 0) {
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
  if (r.kind != Resolved::Kind::Local) return false;
  *out = r.path;
  if (!r.folder) {  // "dir/page.html": the base is the folder of the page
    const std::size_t slash = out->rfind(u'/');
    out->resize(slash == npos ? 0 : slash);
  }
  return true;
}

}  // namespace sweepkit::site
