#include "sweepkit/shell/item_within.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace sweepkit::shell {
namespace {

// A folder handle used only to reach names inside it: a search-only folder
// can still be walked where O_PATH exists.
#ifdef O_PATH
constexpr int kFolderAccess = O_PATH;
#else
constexpr int kFolderAccess = O_RDONLY;
#endif
constexpr int kFolderFlags = kFolderAccess | O_DIRECTORY | O_CLOEXEC;

ItemWithin placed(ItemPlace place, int error = 0) {
  ItemWithin item;
  item.place = place;
  item.error = error;
  return item;
}

// The names of `rest` between "/" separators, empty ones and "." left out.
std::vector<std::string_view> namesOf(std::string_view rest) {
  // The views point into the caller's text and must not outlive it. "a//./b/" gives "a" and "b";
  // ".." is kept so that reachWithin can refuse it.
  std::vector<std::string_view> names;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    if (!name.empty() && name != ".") names.push_back(name);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return names;
}

// Where a name that could not be opened as a folder stands: a link is a way
// out, a missing name or a file in the way means the item is not there.
ItemPlace placeOfUnopened(int folderFd, const std::string& name, int openError) {
  struct stat st {};
  if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return ItemPlace::Outside;
    if (!S_ISDIR(st.st_mode)) return ItemPlace::Missing;
  } else if (errno == ENOENT || errno == ENOTDIR) {
    return ItemPlace::Missing;
  }
  // Here the name is a folder that would not open, or could not be examined, so the first error
  // decides: EACCES gives Unreachable.
  return openError == ENOENT ? ItemPlace::Missing : ItemPlace::Unreachable;
}

}  // namespace

// The assignment closes a parentFd that is not negative, so the member's initial value has to be
// negative.
ItemWithin::ItemWithin(ItemWithin&& other) noexcept { *this = std::move(other); }

ItemWithin& ItemWithin::operator=(ItemWithin&& other) noexcept {
  if (this != &other) {
    if (parentFd >= 0) ::close(parentFd);
    place = other.place;
    parentFd = other.parentFd;
    name = std::move(other.name);
    canonicalPath = std::move(other.canonicalPath);
    error = other.error;
    // Ownership has moved; if both objects kept the number, the second close could hit an
    // unrelated file that had since been given it.
    other.parentFd = -1;
  }
  return *this;
}

ItemWithin::~ItemWithin() {
  if (parentFd >= 0) ::close(parentFd);
}

std::optional<FolderIdentity> identityOfFolder(std::string_view folder) {
  if (folder.empty()) return std::nullopt;
  const int fd = ::open(std::string(folder).c_str(), kFolderFlags);
  if (fd < 0) return std::nullopt;
  const std::optional<FolderIdentity> identity = identityOfOpen(fd);
  ::close(fd);
  return identity;
}

std::optional<FolderIdentity> identityOfOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

ItemWithin reachWithin(std::string_view folder, std::string_view path,
                       const std::optional<FolderIdentity>& identity) {
  std::string_view prefix = folder;
  while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
  if (folder.empty() || path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix ||
      path[prefix.size()] != '/') {
    return placed(ItemPlace::Outside);
  }
  const std::vector<std::string_view> names = namesOf(path.substr(prefix.size() + 1));
  if (names.empty()) return placed(ItemPlace::Outside);
  for (const std::string_view name : names) {
    if (name == "..") return placed(ItemPlace::Outside);
  }

  char* resolved = ::realpath(std::string(folder).c_str(), nullptr);
  if (!resolved) {
    return placed(errno == ENOENT || errno == ENOTDIR ? ItemPlace::Missing : ItemPlace::Unreachable,
                  errno);
  }
  std::string canonical(resolved);
  std::free(resolved);
  int fd = ::open(canonical.c_str(), kFolderFlags);
  if (fd < 0) return placed(ItemPlace::Unreachable, errno);
  // Another folder at the surveyed folder's path: nothing in it was surveyed.
  if (identity) {
    if (identityOfOpen(fd) != identity) {
      ::close(fd);
      return placed(ItemPlace::Outside);
    }
  }
  if (canonical == "/") canonical.clear();

  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const std::string name(names[i]);
    const int next = ::openat(fd, name.c_str(), kFolderFlags | O_NOFOLLOW);
    if (next < 0) {
      const int error = errno;
      const ItemPlace place = placeOfUnopened(fd, name, error);
      ::close(fd);
      ItemWithin item = placed(place, error);
      if (place == ItemPlace::Missing) item.canonicalPath = canonical + "/" + name;
      return item;
    }
    // Where O_PATH opens the link itself instead of refusing it.
    struct stat st {};
    if (::fstat(next, &st) != 0 || !S_ISDIR(st.st_mode)) {
      ::close(next);
      ::close(fd);
      return placed(ItemPlace::Outside);
    }
    ::close(fd);
    fd = next;
    canonical += "/" + name;
  }

  ItemWithin item;
  item.name = std::string(names.back());
  item.canonicalPath = canonical + "/" + item.name;
  struct stat st {};
  if (::fstatat(fd, item.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    item.place = ItemPlace::Inside;
    item.parentFd = fd;
    return item;
  }
  item.error = errno;
  item.place =
      item.error == ENOENT || item.error == ENOTDIR ? ItemPlace::Missing : ItemPlace::Unreachable;
  ::close(fd);
  return item;
}

}  // namespace sweepkit::shell
