// Conversions between the engine's UTF-16 texts and byte strings.
//
// Every text in the engine (names, paths, page contents, list entries) is a
// std::u16string of UTF-16 code units. File names on POSIX systems are bytes
// that need not be UTF-8; they round-trip exactly through `fromNativeName` and
// `toNativeName`: each byte that is not part of well-formed UTF-8 becomes the
// lone surrogate U+DC00 + byte, and such a surrogate becomes that byte again.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit {

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view bytes);

// UTF-16 to UTF-8; lone surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// A native file name or path (bytes) to a text. Never fails; see above.
std::u16string fromNativeName(std::string_view bytes);

// A text back to native bytes: the exact inverse of fromNativeName. A lone
// surrogate outside U+DC80..U+DCFF (which fromNativeName never makes) is
// written as U+FFFD.
std::string toNativeName(std::u16string_view text);

// True when `text` holds a lone surrogate, that is a name byte that was not UTF-8.
bool hasLoneSurrogate(std::u16string_view text);

}  // namespace sweepkit
