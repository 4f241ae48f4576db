// A small JSON writer for the report: UTF-8 output, texts escaped so that a
// lone surrogate (a file name byte that is not UTF-8) survives as a \u escape.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit::report {

// The JSON string literal (with its quotes) of a UTF-16 text.
std::string jsonString(std::u16string_view text);

}  // namespace sweepkit::report
