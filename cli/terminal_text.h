// Texts for a terminal: the text report writes every name through this, so a
// name can neither move the cursor, recolour the screen nor split its line.
// The JSON report escapes by its own rules and does not use it.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit::report {

// `text` as native bytes (UTF-8, see toNativeName) with what a terminal would
// act on written out instead: a name byte that is not UTF-8 as "\xHH" (two
// lower-case hexadecimal digits of the byte), line feed, carriage return and
// tab as "\n", "\r" and "\t", every other control character below U+0020 and
// U+007F as "\xHH", and the control characters U+0080..U+009F as "\u00HH".
// Everything else, a backslash included, is written as itself.
std::string terminalText(std::u16string_view text);

}  // namespace sweepkit::report
