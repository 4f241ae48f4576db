// Legacy charsets: the charset a page declares for itself, the ICU converter
// that reads it, and decoding bytes with that converter.
//
// Used for pages that are not UTF-8, such as old Japanese pages stored in
// Shift_JIS. Labels are read the way a browser reads them, so that a page
// decodes to the text its author saw.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit {

// The ICU converter for Shift_JIS as Windows and browsers read it (windows-31j,
// code page 932): 0x5C is "\" and 0x7E is "~", with the NEC and IBM extensions.
inline constexpr const char* kShiftJisConverter = "windows-31j";

// The converter name that stands for UTF-8: such bytes are decoded by the
// engine's own UTF-8 decoder, not by ICU.
inline constexpr const char* kUtf8Converter = "UTF-8";

// The encoding label a page declares in a <meta charset=...> or a
// <meta http-equiv="Content-Type" content="...; charset=..."> within its first
// 1024 bytes, found as a browser's prescan finds it (comments and other tags'
// attribute values skipped, names case-insensitive, values quoted or not).
// Returns the label as written, or the empty string when there is none.
std::string declaredCharset(std::string_view bytes);

// The converter for an encoding label, or the empty string when the label names
// no encoding we read. Case and surrounding white space are ignored. The
// Shift_JIS labels give kShiftJisConverter; ISO-8859-1, Latin-1 and US-ASCII give
// windows-1252, and UTF-16 labels give kUtf8Converter, as in browsers; any other
// label is handed to ICU and kept when it names an ASCII-compatible encoding.
std::string converterForLabel(std::string_view label);

// `bytes` decoded with the ICU converter `converter`. Malformed or unmappable
// sequences become U+FFFD and decoding goes on after them; a sequence cut short
// at the end gives one U+FFFD. Never fails: when the converter cannot be opened
// the bytes are decoded as UTF-8 instead.
std::u16string decodeWithConverter(std::string_view bytes, const char* converter);

}  // namespace sweepkit
