// The Windows API as this project includes it: <windows.h> without the min and
// max macros or its rarely used parts, and UTF-16 text handed to its
// wide-character calls. Every Windows source includes this first; headers the
// API splits off (<shellapi.h>, <shlobj.h>, ...) follow it.
#pragma once

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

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
