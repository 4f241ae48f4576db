// Plain reference versions of the steps of page decoding, written for clarity
// rather than speed: a UTF-8 check and conversion one code point at a time, and
// the line rules as "cut at the first NUL, split into lines, put CR LF after
// each". The decoding fuzz target compares the engine's fast route with them.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit::fuzz {

// True when `bytes` are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence).
bool referenceIsUtf8(std::string_view bytes);

// The UTF-16 of UTF-8; a byte that starts no well-formed sequence becomes U+FFFD.
std::u16string referenceUtf8ToUtf16(std::string_view bytes);

// True when at least four in five of the bytes of 0x80 and more in `bytes`
// are part of well-formed UTF-8 sequences.
bool referenceIsMostlyUtf8(std::string_view bytes);

// True when `units` hold no lone surrogate.
bool referenceIsUtf16(std::u16string_view units);

// The line rules of a page text: the text ends before its first NUL; CR LF, a
// lone CR and a lone LF each end a line; every line, the last included, is
// followed by CR LF; the empty text stays empty.
std::u16string referenceLineRules(std::u16string_view text);

}  // namespace sweepkit::fuzz
