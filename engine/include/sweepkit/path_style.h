// Path syntax the engine works in.
//
// Windows style separates with "\" and turns a link's "/" into "\"; its roots
// are drive roots such as "C:\". POSIX style separates with "/" and turns a
// link's "\" into "/"; its one root is "/". In both, a base folder ends in its
// separator only when it is a root.
#pragma once

namespace sweepkit {

enum class PathStyle { Windows, Posix };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// The separator of `style`: u'\\' for Windows, u'/' for POSIX.
constexpr char16_t separatorOf(PathStyle style) {
  return style == PathStyle::Windows ? u'\\' : u'/';
}

// The other slash: the one a link may use that the style turns into its separator.
constexpr char16_t foreignSeparatorOf(PathStyle style) {
  return style == PathStyle::Windows ? u'/' : u'\\';
}

}  // namespace sweepkit
