#include "sweepkit/normalise.h"

#include <array>
#include <cstddef>
#include <vector>

namespace sweepkit {
namespace {

// True when `needle` occurs in `text`; an empty needle never does. A plain
// search can take |text| * |needle| steps on a base folder made of one repeated
// character; this one (Knuth-Morris-Pratt) takes |text| + |needle|, with its
// table on the stack for a needle of usual path length.
bool contains(std::u16string_view text, std::u16string_view needle) {
  if (needle.empty() || needle.size() > text.size()) return false;
  std::array<std::size_t, 512> local;
  std::vector<std::size_t> large;
  std::size_t* border = local.data();
  if (needle.size() > local.size()) {
    large.resize(needle.size());
    border = large.data();
  }
  // border[i]: length of the longest proper border of needle[0..i].
  border[0] = 0;
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != needle[k]) k = border[k - 1];
    if (text[i] == needle[k] && ++k == needle.size()) return true;
  }
  return false;
}

}  // namespace

std::u16string BToEn(std::u16string_view S, std::u16string_view KIJUNDIR, PathStyle style) {
  std::u16string joined;
  BToEn(S, KIJUNDIR, style, joined);
  return joined;
}

void BToEn(std::u16string_view S, std::u16string_view KIJUNDIR, PathStyle style,
           std::u16string& joined) {
  const char16_t sep = separatorOf(style);
  const char16_t foreign = foreignSeparatorOf(style);

  // Texts left as they are: addresses, in-page anchors, paths already under the base folder.
  if (S.find(u"http") != std::u16string_view::npos || (!S.empty() && S.front() == u'#') ||
      contains(S, KIJUNDIR)) {
    joined.assign(S);
    return;
  }

  // The anchor goes first: turning slashes cannot create or move a "#".
  std::u16string_view link = S.substr(0, S.find(u'#'));

  // Each "..<sep>" (after slashes are turned) climbs one level and drops all
  // written before it. A foreign slash counts as the separator here.
  std::size_t climbs = 0;
  std::size_t restStart = 0;
  for (std::size_t i = 0; i + 2 < link.size();) {
    if (link[i] == u'.' && link[i + 1] == u'.' && (link[i + 2] == sep || link[i + 2] == foreign)) {
      ++climbs;
      i += 3;
      restStart = i;
    } else {
      ++i;
    }
  }
  const std::u16string_view rest = link.substr(restStart);

  std::u16string_view folder = KIJUNDIR;
  for (std::size_t k = 0; k < climbs && !folder.empty(); ++k) {
    const std::size_t last = folder.rfind(sep);
    folder = (last == std::u16string_view::npos) ? std::u16string_view() : folder.substr(0, last);
  }

  joined.clear();
  joined.reserve(folder.size() + 1 + rest.size());
  joined.append(folder);
  joined.push_back(sep);
  const std::size_t restAt = joined.size();
  joined.append(rest);
  // A plain loop: the library's find_first_of tests every unit against the
  // set one by one, and this runs for every link.
  bool cut = false;
  for (const char16_t c : folder) cut |= c == u'#' || c == u'$';
  for (std::size_t i = restAt; i < joined.size(); ++i) {
    char16_t& c = joined[i];
    if (c == foreign)
      c = sep;
    else if (c == u'$')
      cut = true;
  }

  if (cut) joined.resize(joined.rfind(sep));
}

}  // namespace sweepkit
