#include "sweepkit/normalise.h"

namespace sweepkit {

std::u16string BToEn(std::u16string_view S, std::u16string_view KIJUNDIR, PathStyle style) {
  const char16_t sep = separatorOf(style);
  const char16_t foreign = foreignSeparatorOf(style);

  // Texts left as they are: addresses, in-page anchors, paths already under the base folder.
  if (S.find(u"http") != std::u16string_view::npos) return std::u16string(S);
  if (!S.empty() && S.front() == u'#') return std::u16string(S);
  if (!KIJUNDIR.empty() && S.find(KIJUNDIR) != std::u16string_view::npos) {
    return std::u16string(S);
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

  std::u16string joined;
  joined.reserve(folder.size() + 1 + rest.size());
  joined.append(folder);
  joined.push_back(sep);
  const std::size_t restAt = joined.size();
  joined.append(rest);
  bool cut = folder.find_first_of(u"#$") != std::u16string_view::npos;
  for (std::size_t i = restAt; i < joined.size(); ++i) {
    char16_t& c = joined[i];
    if (c == foreign) c = sep;
    else if (c == u'$') cut = true;
  }

  if (cut) joined.resize(joined.rfind(sep));
  return joined;
}

}  // namespace sweepkit
