/*
 * Builds the Japanese error text for a file that cannot be opened, and picks the Windows or POSIX
 * file system at compile time.
 */
#include "sweepkit/file_system.h"

namespace sweepkit {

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
