// Small POSIX file steps the trash and the page rewrite share: writing a whole
// buffer, and renaming through folder handles without ever replacing what is
// at the new name.
#pragma once

#ifndef _WIN32

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace sweepkit::shell {

// Writes all of `data` to `fd`, retrying interrupted and short writes.
// Returns 0, or the error number of the write that failed (EIO for a write
// that took nothing).
inline int writeAll(int fd, std::string_view data) {
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Renames `from` (relative to the folder handle `fromFolder`, or AT_FDCWD) to
// `to` (relative to `toFolder`), never replacing what is there: returns 0,
// EEXIST when `to` exists, or the rename's error number. Where the file
// system cannot rename without replacing, it checks and then renames.
inline int renameNoReplace(int fromFolder, const std::string& from, int toFolder,
                           const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  struct stat st {};
  if (::fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0 ? 0 : errno;
}

}  // namespace sweepkit::shell

#endif  // !_WIN32
