// Legacy charsets: the charset a page declares for itself, the converter that
// reads it, and decoding bytes with that converter.
//
// Used for pages that are not UTF-8, such as old Japanese pages stored in
// Shift_JIS. Labels are read the way a browser reads them, so that a page
// decodes to the text its author saw. Which label means which converter is the
// same on every host (charset.cpp); the converters themselves are the host's:
// ICU (charset_icu.cpp), or on Windows the system's code pages through
// MultiByteToWideChar (charset_windows.cpp). Converters are named by their ICU
// names on both.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sweepkit {

// The converter for Shift_JIS as Windows and browsers read it (windows-31j,
// code page 932): 0x5C is "\" and 0x7E is "~", with the NEC and IBM extensions.
inline constexpr const char* kShiftJisConverter = "windows-31j";

// The converter name that stands for UTF-8: such bytes are decoded by the
// engine's own UTF-8 decoder, not by the host's converters.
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
// label is kept as its own converter name when converterExists() knows it and
// it names an ASCII-compatible encoding.
std::string converterForLabel(std::string_view label);

// True when this host can decode with the converter `converter`: any name ICU
// opens; on Windows, a name that maps to a code page the system has.
bool converterExists(const char* converter);

// UTF-16 in either byte order, for pages that begin with that byte order mark.
inline constexpr const char* kUtf16LeConverter = "UTF-16LE";
inline constexpr const char* kUtf16BeConverter = "UTF-16BE";

// `bytes` decoded with the converter `converter`. Decoding goes on after a
// malformed or unmappable sequence: through ICU it becomes U+FFFD, and a
// sequence cut short at the end gives one U+FFFD. A Windows code page maps
// bytes by its own table (code page 932 reads 0x80 as U+0080 and 0xFD to 0xFF
// as U+F8F1 to U+F8F3, where ICU gives U+FFFD) and puts its default character
// (U+30FB in code page 932) for a malformed pair; a lead byte with no trail
// byte after it gives U+FFFD there too. UTF-16 gives U+FFFD for a lone surrogate and for an
// odd last byte on every host. Never fails: when the converter cannot be opened
// the bytes are decoded as UTF-8 instead.
std::u16string decodeWithConverter(std::string_view bytes, const char* converter);

// `text` as bytes of the converter `converter`, for writing into a page of
// that charset. None when some character has no form there (no lookalike is
// put in its place), when `text` holds a lone surrogate, or when the
// converter cannot be opened. kUtf8Converter gives UTF-8.
std::optional<std::string> encodeWithConverter(std::u16string_view text, const char* converter);

// `text` in Unicode normalisation form C (composed), as the host's Unicode
// library gives it: ICU, or on Windows NormalizeString. A text the library
// cannot normalise (a lone surrogate on Windows) comes back as it is.
std::u16string normaliseNfc(std::u16string_view text);

}  // namespace sweepkit
