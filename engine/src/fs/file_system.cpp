/*
 * Works on path text: resolves paths against a current directory and joins paths below a root, in
 * Windows or Posix style. The default FileSystem methods for entries below a root build on that
 * join and hand the result to the plain listing and reading calls of the concrete file system.
 * newNativeFileSystem picks the one for the platform.
 */
#include "sweepkit/file_system.h"

#include <cstdint>
#include <vector>

namespace sweepkit {
namespace {

bool isSeparator(PathStyle style, char16_t c) {
  return c == separatorOf(style) || (style == PathStyle::Windows && c == u'/');
}

bool hasDrive(std::u16string_view path) {
  return path.size() >= 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// `root` and `relative` ("/"-separated) joined in `style`.
std::u16string below(std::u16string_view root, std::u16string_view relative, PathStyle style) {
  const char16_t sep = separatorOf(style);
  std::u16string path(root);
  if (relative.empty()) return path;
  if (path.empty() || !isSeparator(style, path.back())) path.push_back(sep);
  for (const char16_t c : relative) path.push_back(c == u'/' ? sep : c);
  return path;
}

}  // namespace

// A file system without handles reaches the entry by its joined path; the
// real ones override these with walks that refuse links.
std::vector<DirEntry> FileSystem::listFolderBelow(std::u16string_view root,
                                                  std::u16string_view relative) {
  return listFolder(below(root, relative, style()));
}

std::string FileSystem::readFileBelow(std::u16string_view root, std::u16string_view relative,
                                      std::uint64_t offset, std::size_t maxBytes) {
  const std::u16string path = below(root, relative, style());
  // A limited read from the start is left to readFilePrefix; otherwise the whole file is read and
  // cut.
  if (offset == 0 && maxBytes != SIZE_MAX) return readFilePrefix(path, maxBytes);
  std::string content = readFile(path);
  // Also keeps substr from throwing on an offset past the end.
  if (offset >= content.size()) return {};
  return content.substr(static_cast<std::size_t>(offset), maxBytes);
}

std::optional<std::u16string> FileSystem::linkTargetBelow(std::u16string_view,
                                                          std::u16string_view) {
  return std::nullopt;
}

// Makes a path absolute from its text alone. In Windows style D:x is taken from the root of D:,
// and \x from the root of the current drive. From C:\a\b, the path ..\c drops b and gives C:\a\c.
std::u16string resolvePath(std::u16string_view currentDirectory, std::u16string_view path,
                           PathStyle style) {
  const char16_t sep = separatorOf(style);
  std::u16string root;
  std::u16string_view rest;
  if (style == PathStyle::Windows) {
    if (hasDrive(path)) {
      root = std::u16string(path.substr(0, 2)) + sep;
      rest = path.substr(2);
    } else if (!path.empty() && isSeparator(style, path.front())) {
      root = std::u16string(currentDirectory.substr(0, 2)) + sep;
      rest = path;
    } else {
      root = std::u16string(currentDirectory.substr(0, 3));
      rest = path;
    }
  } else {
    root = u"/";
    rest = path;
  }
  // Relative paths start from the current directory's segments.
  std::vector<std::u16string> segments;
  const bool relative = style == PathStyle::Windows
                            ? !hasDrive(path) && (path.empty() || !isSeparator(style, path[0]))
                            : (path.empty() || path[0] != u'/');
  auto split = [&](std::u16string_view text) {
    std::size_t i = 0;
    while (i <= text.size()) {
      std::size_t j = i;
      while (j < text.size() && !isSeparator(style, text[j])) ++j;
      const std::u16string_view seg = text.substr(i, j - i);
      if (seg == u"..") {
        // At the root there is nothing to drop, so /../x becomes /x.
        if (!segments.empty()) segments.pop_back();
      } else if (!seg.empty() && seg != u".") {
        segments.emplace_back(seg);
      }
      i = j + 1;
    }
  };
  // Here root is the start of the current directory. An empty one is skipped, since substr throws
  // when it starts past the end.
  if (relative && !currentDirectory.empty()) split(currentDirectory.substr(root.size()));
  split(rest);
  // A root ends in its own separator, so separators are added only between segments.
  std::u16string out = root;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (k) out.push_back(sep);
    out += segments[k];
  }
  return out;
}

std::u16string cannotOpenMessage(std::u16string_view path, std::u16string_view reason) {
  std::u16string text = u"ファイル ";
  text.append(path);
  text.append(u" は開けません。 ");
  text.append(reason);
  text.push_back(u' ');
  return text;
}

std::unique_ptr<FileSystem> newNativeFileSystem() {
#ifdef _WIN32
  return newWindowsFileSystem();
#else
  return newPosixFileSystem();
#endif
}

}  // namespace sweepkit
