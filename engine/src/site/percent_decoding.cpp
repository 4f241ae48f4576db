// Percent-decoding of URL components: UTF-8 where the bytes are UTF-8, else
// the page's own charset, else the raw bytes of a native name.
#include <string>

#include "site/markup_chars.h"
#include "sweepkit/site_markup.h"
#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

using namespace markup;
constexpr std::size_t npos = std::u16string_view::npos;

}  // namespace

bool hasPercentEscape(std::u16string_view text) {
  for (std::size_t i = text.find(u'%'); i != npos; i = text.find(u'%', i + 1)) {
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
      std::string bytes;
      while (i + 2 < n && text[i] == u'%' && hexValue(text[i + 1]) >= 0 &&
             hexValue(text[i + 2]) >= 0) {
        bytes.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
        i += 3;
      }
      const std::u16string asUtf8 = fromNativeName(bytes);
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

}  // namespace sweepkit::site
