#include "site/text_file_search.h"

#include <algorithm>
#include <string>

#include "sweepkit/page_text.h"
#include "sweepkit/text.h"
#include "sweepkit/utf8.h"
#include "text/charset.h"
#include "text/page_charset.h"

namespace sweepkit::site {
namespace {

// How a part's bytes read: where a cut may fall.
enum class Units : std::uint8_t {
  Utf8,     // ASCII-compatible, UTF-8 sequences kept whole
  Bytes,    // ASCII-compatible legacy charset
  Utf16Le,  // two bytes a unit
  Utf16Be,
};

// Characters a part may end with: a line end first, else one of these. None
// is a name character, none stands inside a percent escape or character
// reference, and none is a trail byte of a legacy double-byte charset.
constexpr std::string_view kCutAfter = " \t\"'<>(),=";

// The length of the next part of `window` (the file's bytes from the part's
// start on), which reaches the file's end when `atEnd`.
std::size_t cutOf(std::string_view window, bool atEnd, Units units) {
  if (atEnd) return window.size();
  if (units == Units::Utf16Le || units == Units::Utf16Be) {
    const std::size_t size = window.size() & ~std::size_t{1};
    auto unitAt = [&](std::size_t at) {
      const auto lo = static_cast<unsigned char>(window[units == Units::Utf16Le ? at : at + 1]);
      const auto hi = static_cast<unsigned char>(window[units == Units::Utf16Le ? at + 1 : at]);
      return static_cast<char16_t>(hi << 8 | lo);
    };
    for (const bool lineEnd : {true, false}) {
      for (std::size_t at = size; at >= 2; at -= 2) {
        const char16_t unit = unitAt(at - 2);
        const bool cut = lineEnd ? unit == u'\n'
                                 : unit < 0x80 && kCutAfter.find(static_cast<char>(unit)) !=
                                                      std::string_view::npos;
        if (cut) return at;
      }
    }
    // No such character: not after a high surrogate.
    if (size >= 2 && unitAt(size - 2) >= 0xD800 && unitAt(size - 2) < 0xDC00) return size - 2;
    return size == 0 ? window.size() : size;
  }
  if (const std::size_t at = window.rfind('\n'); at != std::string_view::npos) return at + 1;
  if (const std::size_t at = window.find_last_of(kCutAfter); at != std::string_view::npos) {
    return at + 1;
  }
  if (units == Units::Utf8) {
    // Before the last sequence's first byte, should the window end inside it.
    std::size_t at = window.size();
    while (at > 0 && window.size() - at < 4 &&
           (static_cast<unsigned char>(window[at - 1]) & 0xC0) == 0x80) {
      --at;
    }
    if (at > 1 && static_cast<unsigned char>(window[at - 1]) >= 0xC0) return at - 1;
  }
  return window.size();
}

// Reads the file part by part from `offset`, calling take(part, last) for
// each; take returns false to stop reading.
template <typename Take>
void readParts(FileSystem& fs, std::u16string_view root, std::u16string_view relative,
               std::uint64_t offset, std::size_t partBytes, Units units, Take take) {
  std::string window;
  for (;;) {
    window = fs.readFileBelow(root, relative, offset, partBytes);
    const bool atEnd = window.size() < partBytes;
    const std::size_t cut = cutOf(window, atEnd, units);
    const bool last = atEnd && cut == window.size();
    if (!take(std::string_view(window).substr(0, cut), last) || last) return;
    offset += cut;
  }
}

// `text` up to its first NUL; true when it had one.
bool cutAtNul(std::u16string& text) {
  const std::size_t nul = text.find(u'\0');
  if (nul == std::u16string::npos) return false;
  text.resize(nul);
  return true;
}

}  // namespace

void searchTextFileInParts(FileSystem& fs, std::u16string_view root, std::u16string_view relative,
                           const WholeNameFinder& finder, std::vector<std::uint32_t>& stamps,
                           std::uint32_t stamp, const std::function<void(std::uint32_t)>& found,
                           std::size_t partBytes) {
  partBytes = std::max<std::size_t>(partBytes, 16);
  const std::string start = fs.readFileBelow(root, relative, 0, 1024);
  const PageCharset mark = byteOrderMarkOf(start);
  std::string converter = mark.converter;

  if (converter.empty()) {
    // Most text is UTF-8: read it so at once, holding back what it names
    // until the whole file has proved well-formed; the count of its stray
    // bytes picks the charset otherwise.
    std::vector<std::uint32_t> named;
    WholeNameFinder::PartSearch search(finder, {}, stamps, stamp,
                                       [&](std::uint32_t name) { named.push_back(name); });
    Utf8Share share;
    bool wellFormed = true;
    bool ended = false;  // the text ended: at a NUL, or at the end
    readParts(fs, root, relative, 0, partBytes, Units::Utf8, [&](std::string_view part, bool last) {
      share.add(part);
      wellFormed = wellFormed && isWellFormedUtf8(part);
      if (wellFormed && !ended) {
        std::u16string text = utf8ToUtf16(part);
        ended = cutAtNul(text) || last;
        search.add(text, ended);
      }
      return true;
    });
    if (wellFormed) {
      for (const std::uint32_t name : named) found(name);
      return;
    }
    for (const std::uint32_t name : named) stamps[name] = 0;
    converter = converterForMalformedUtf8(start, share);
  }

  const bool utf8 = converter == kUtf8Converter;
  const Units units = converter == kUtf16LeConverter   ? Units::Utf16Le
                      : converter == kUtf16BeConverter ? Units::Utf16Be
                      : utf8                           ? Units::Utf8
                                                       : Units::Bytes;
  std::function<std::u16string(std::string_view)> legacy;
  if (!utf8 && units == Units::Bytes) {
    legacy = [converter](std::string_view bytes) {
      return decodeWithConverter(bytes, converter.c_str());
    };
  }
  WholeNameFinder::PartSearch search(finder, legacy, stamps, stamp, found);
  readParts(fs, root, relative, mark.markLength, partBytes, units,
            [&](std::string_view part, bool last) {
              std::u16string text =
                  utf8 ? utf8ToUtf16(part) : decodeWithConverter(part, converter.c_str());
              const bool ended = cutAtNul(text) || last;
              search.add(text, ended);
              return !ended;
            });
}

}  // namespace sweepkit::site
