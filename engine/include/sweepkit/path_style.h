// Path syntax the engine works in.
//
// Windows style separates with "\" and turns a link's "/" into "\"; its roots
// are drive roots such as "C:\". POSIX style separates with "/" and turns a
// link's "\" into "/"; its one root is "/". In both, a base folder ends in its
// separator only when it is a root.
#pragma once

#include <string>
#include <string_view>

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

// How a folder and a name are joined.
enum class JoinRule {
  // A separator only where the folder does not already end in one: a root
  // ("C:\\", "/") and a name give one path.
  OneSeparator,
  // Always a separator, as written: at a root, two in a row (the page path and
  // the other joins to the base folder, which the file system takes as they are).
  AsWritten,
};

// `folder`, the separator of `style` by `rule`, and `name`.
inline std::u16string joinPath(std::u16string_view folder, std::u16string_view name,
                               PathStyle style, JoinRule rule = JoinRule::OneSeparator) {
  std::u16string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  const char16_t separator = separatorOf(style);
  if (rule == JoinRule::AsWritten || path.empty() || path.back() != separator) {
    path.push_back(separator);
  }
  path.append(name);
  return path;
}

// The page path of a bare page name: KIJUNDIR, the separator, the name, joined
// as written (at a root this holds two separators in a row).
inline std::u16string pagePath(std::u16string_view KIJUNDIR, std::u16string_view name,
                               PathStyle style) {
  return joinPath(KIJUNDIR, name, style, JoinRule::AsWritten);
}

// `folder` and a "/"-separated path relative to it (as the whole-site survey
// gives paths), joined with one separator of `style`, every "/" of `relative`
// made that separator. An empty `relative` gives `folder` itself.
inline std::u16string joinRelative(std::u16string_view folder, std::u16string_view relative,
                                   PathStyle style) {
  std::u16string path(folder);
  if (relative.empty()) return path;
  const char16_t separator = separatorOf(style);
  if (path.empty() || path.back() != separator) path.push_back(separator);
  for (char16_t c : relative) path.push_back(c == u'/' ? separator : c);
  return path;
}

}  // namespace sweepkit
