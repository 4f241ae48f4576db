#include "sweepkit/shell/replace_within.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "posix_io.h"
#include "sweepkit/shell/item_within.h"
#include "sweepkit/system_reason.h"

namespace sweepkit::shell {
namespace {

// How many names beside the file are tried for the new one.
constexpr int kAsideTries = 100;

ReplaceOutcome refused(std::u16string reason) {
  ReplaceOutcome outcome;
  outcome.reason = std::move(reason);
  return outcome;
}

// Why `item` (not Inside) cannot be replaced.
std::u16string reasonOf(const ItemWithin& item) {
  switch (item.place) {
    case ItemPlace::Outside:
      return std::u16string(kOutsideFolderReason);
    case ItemPlace::Missing:
      return systemErrorReason(item.error ? item.error : ENOENT);
    case ItemPlace::Unreachable:
    case ItemPlace::Inside:
      break;
  }
  return systemErrorReason(item.error);
}

bool sameFolder(int a, int b) {
  const std::optional<FolderIdentity> first = identityOfOpen(a);
  return first && first == identityOfOpen(b);
}

// Writes `bytes` to a new file in the folder `folderFd` with permissions
// `mode`; its name, or none with `*error` set (nothing is left behind).
std::optional<std::string> writeAside(int folderFd, std::string_view bytes, mode_t mode,
                                      int* error) {
  for (int n = 1; n <= kAsideTries; ++n) {
    const std::string name =
        ".sweepkit-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
    const int fd = ::openat(folderFd, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *error = errno;
      return std::nullopt;
    }
    int failure = writeAll(fd, bytes);
    // On disk before the old file goes; a file system that cannot sync has
    // the bytes all the same.
    if (failure == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) return name;
    ::unlinkat(folderFd, name.c_str(), 0);
    *error = failure;
    return std::nullopt;
  }
  *error = EEXIST;
  return std::nullopt;
}

}  // namespace

ReplaceOutcome replaceWithin(std::string_view folder, std::string_view nativePath,
                             std::string_view bytes, const std::function<void()>& afterReach,
                             const std::optional<FolderIdentity>& identity) {
  const ItemWithin item = reachWithin(folder, nativePath, identity);
  if (item.place != ItemPlace::Inside) return refused(reasonOf(item));
  struct stat st {};
  if (::fstatat(item.parentFd, item.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return refused(systemErrorReason(errno));
  }
  if (!S_ISREG(st.st_mode)) return refused(u"ファイルではありません。");
  if (afterReach) afterReach();

  int error = 0;
  const std::optional<std::string> aside =
      writeAside(item.parentFd, bytes, st.st_mode & 07777, &error);
  if (!aside) return refused(systemErrorReason(error));
  const auto dropAside = [&] { ::unlinkat(item.parentFd, aside->c_str(), 0); };

  // The path must still lead to the folder the new file was written in.
  const ItemWithin again = reachWithin(folder, nativePath, identity);
  if (again.place != ItemPlace::Inside) {
    dropAside();
    return refused(reasonOf(again));
  }
  if (!sameFolder(item.parentFd, again.parentFd)) {
    dropAside();
    return refused(u"フォルダが入れ替わったため書き換えません。");
  }

  ReplaceOutcome outcome;
  outcome.old = moveReachedToTrash(item);
  if (!outcome.old.moved) {
    dropAside();
    return refused(outcome.old.reason);
  }
  error = renameNoReplace(item.parentFd, *aside, item.parentFd, item.name);
  if (error != 0) {
    // The file as it was comes back, and the new one goes.
    const RestoreOutcome back = restoreFromTrash(outcome.old.trashedPath, outcome.old.originalPath);
    dropAside();
    std::u16string reason = systemErrorReason(error);
    if (back.status != RestoreStatus::Restored) reason += u"元のファイルはゴミ箱にあります。";
    return refused(std::move(reason));
  }
  outcome.replaced = true;
  return outcome;
}

}  // namespace sweepkit::shell
