// The marker test of the folder survey: whether a page's text holds the text
// the user typed in the marker box, and the marker column's entry for it.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit {

// True when `marker` occurs in `pageText`. An empty marker is never found.
inline bool containsMarker(std::u16string_view pageText, std::u16string_view marker) {
  return !marker.empty() && pageText.find(marker) != std::u16string_view::npos;
}

// The marker column entry for a page: "found" or "-".
inline std::u16string markerResult(std::u16string_view pageText, std::u16string_view marker) {
  return containsMarker(pageText, marker) ? u"found" : u"-";
}

}  // namespace sweepkit
