// UTF-16 text handed to the Windows API's wide-character calls.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

namespace sweepkit {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Windows API's texts are UTF-16");

// `text` as the null-terminated wide string the system's W calls take; valid as
// long as `text` lives unchanged.
inline const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The code units of `text` as wide characters, for calls given a length; not
// null-terminated.
inline const wchar_t* wideUnits(std::u16string_view text) {
  return reinterpret_cast<const wchar_t*>(text.data());
}

}  // namespace sweepkit

#endif
