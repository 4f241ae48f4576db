/*
 * Joins, reads and decodes a page's text and reports whether a marker occurs in it.
 */
#include "sweepkit/page_text.h"

#include "sweepkit/file_system.h"

namespace sweepkit {

std::u16string pagePath(std::u16string_view KIJUNDIR, std::u16string_view name, PathStyle style) {
  return joinPath(KIJUNDIR, name, style, JoinRule::AsWritten);
}

std::u16string loadPageText(FileSystem& fs, std::u16string_view path) {
  return decodePageText(fs.readFile(path));
}

bool containsMarker(std::u16string_view pageText, std::u16string_view marker) {
  // An empty marker counts as absent, whereas find alone would report it at position 0.
  return !marker.empty() && pageText.find(marker) != std::u16string_view::npos;
}

std::u16string markerResult(std::u16string_view pageText, std::u16string_view marker) {
  return containsMarker(pageText, marker) ? u"found" : u"-";
}

}  // namespace sweepkit
