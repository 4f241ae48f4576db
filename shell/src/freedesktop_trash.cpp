// The freedesktop trash: an item is renamed into files/ of the trash on its own
// file system, after its info/<name>.trashinfo has been written. Writing the
// .trashinfo first (created exclusively) reserves the name; if the rename then
// fails, the .trashinfo is removed again and the item has not moved.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "posix_io.h"
#include "sweepkit/file_system.h"
#include "sweepkit/path_style.h"
#include "sweepkit/real_path.h"
#include "sweepkit/shell/item_within.h"
#include "sweepkit/shell/trash.h"
#include "sweepkit/system_reason.h"
#include "sweepkit/text.h"

namespace sweepkit::shell {
namespace {

// Longest name of a trashed item: its .trashinfo name must still fit the
// file system's limit on a name.
constexpr std::size_t kInfoSuffixLength = sizeof(".trashinfo") - 1;
constexpr std::size_t kMaxTrashedNameLength = NAME_MAX - kInfoSuffixLength;

std::u16string text(std::string_view native) { return fromNativeName(native); }
std::u16string reasonOf(int error) { return systemErrorReason(error); }

TrashOutcome failure(std::u16string reason) {
  TrashOutcome outcome;
  outcome.reason = std::move(reason);
  return outcome;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// `folder` and `name` joined with one "/" between them, as native bytes (the
// round trip through text keeps every byte).
std::string join(std::string_view folder, std::string_view name) {
  return toNativeName(joinPath(text(folder), text(name), PathStyle::Posix));
}

// True when `path` is `folder` or lies under it (both canonical).
bool isWithin(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// `path` resolved when it exists, as written when it does not.
std::string canonicalOrAsWritten(const std::string& path) { return realPath(path).value_or(path); }

// The user's data folder: $XDG_DATA_HOME when it is absolute, else
// $HOME/.local/share (the home folder from the user database when HOME is unset).
std::optional<std::string> dataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg);
  std::string home;
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
    home = env;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
    home = entry->pw_dir;
  }
  if (home.empty() || home[0] != '/') return std::nullopt;
  return join(home, ".local/share");
}

// The device of `path`, or of its nearest existing ancestor.
dev_t deviceOfNearest(std::string path) {
  struct stat st {};
  while (::stat(path.c_str(), &st) != 0 && path != "/") path = parentOf(path);
  return st.st_dev;
}

// Makes `path` and every missing folder above it (new ones with `mode`).
// Returns 0, or the error number of the first failure; a non-folder standing
// in the way is ENOTDIR.
int makeFolders(const std::string& path, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (path != "/") {
    if (const int error = makeFolders(parentOf(path), mode)) return error;
  }
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return errno;
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// A trash folder (the one holding files/ and info/) chosen for an item.
struct TrashFolder {
  std::string root;
  // Where relative paths in its .trashinfo files start; empty for the home
  // trash, whose .trashinfo files hold absolute paths.
  std::string topdir;
};

// The mount point of the file system that holds `path` (canonical) and whose
// device is `device`: the highest folder above `path` still on that device.
std::string mountPointOf(const std::string& path, dev_t device) {
  std::string folder = parentOf(path);
  while (folder != "/") {
    struct stat st {};
    const std::string up = parentOf(folder);
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    folder = up;
  }
  return folder;
}

// True when `path` is a folder itself (not a link to one), owned by this user,
// that no other user may enter, read or change. Another user who can write to
// a shared trash could otherwise plant a folder there that they can read.
bool isPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The trash for an item on another file system than the home trash, below
// the mount point `topdir`: $topdir/.Trash/$uid when $topdir/.Trash is a
// sticky folder (not a link) and that folder is a private folder of the user
// (made 0700 when missing), else $topdir/.Trash-$uid, made when missing, which
// must be a folder of the user.
std::optional<TrashFolder> topdirTrash(const std::string& topdir, int* error) {
  const std::string uid = std::to_string(::getuid());
  const std::string shared = join(topdir, ".Trash");
  struct stat st {};
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    const std::string own = join(shared, uid);
    if (::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) {
      if (isPrivateFolder(own)) return TrashFolder{own, topdir};
    }
  }
  const std::string own = join(topdir, ".Trash-" + uid);
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = errno;
    return std::nullopt;
  }
  if (::lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    *error = ENOTDIR;
    return std::nullopt;
  }
  return TrashFolder{own, topdir};
}

// Tries at a free name in the trash: the item's own name, then a few numbered
// names, then names with a random suffix. However many items of one name the
// trash holds, a move makes at most kNameTries tries, and a random try clashes
// only by chance (64 random bits), so a move never runs out of names.
constexpr int kNumberedTries = 9;
constexpr int kNameTries = kNumberedTries + 16;

// 64 random bits for a name suffix: from the system's random source, or when
// that fails from the clock, the process and a counter, mixed.
std::uint64_t randomBits() {
  std::uint64_t bits = 0;
  if (::getentropy(&bits, sizeof bits) == 0) return bits;
  static std::atomic<std::uint64_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  bits = static_cast<std::uint64_t>(now.tv_sec) * 1000000007u +
         static_cast<std::uint64_t>(now.tv_nsec) + (static_cast<std::uint64_t>(::getpid()) << 40) +
         counter.fetch_add(0x9E3779B97F4A7C15u);
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  return bits ^ (bits >> 31);
}

// The name of the `attempt`-th try (1, 2, ..., kNameTries) at a name in the
// trash for an item called `name`: the name itself, then "stem.2.ext" up to
// "stem.<kNumberedTries>.ext", then "stem.<16 random hexadecimal digits>.ext";
// cut short where needed so that its .trashinfo name still fits.
std::string candidateName(const std::string& name, int attempt) {
  std::string stem = name;
  std::string extension;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  std::string counter;
  if (attempt > kNumberedTries) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(randomBits()));
    counter = std::string(".") + hex;
  } else if (attempt > 1) {
    counter = "." + std::to_string(attempt);
  }
  if (stem.size() + counter.size() + extension.size() > kMaxTrashedNameLength) {
    stem = name;
    extension.clear();
    std::size_t keep = kMaxTrashedNameLength - counter.size();
    // Never cut inside a UTF-8 sequence: back up to the start of a character.
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
    stem.resize(keep);
  }
  return stem + counter + extension;
}

std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
  return buffer;
}

}  // namespace

std::string percentEncodePath(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kKept = "-_.!~*'()/";
  std::string encoded;
  encoded.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    const bool alphanumeric =
        (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
    if (alphanumeric || kKept.find(c) != std::string_view::npos) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[b >> 4]);
      encoded.push_back(kHex[b & 0x0F]);
    }
  }
  return encoded;
}

namespace {

// Moves the reached `item` (its place Inside) to the trash on its file system.
TrashOutcome moveReached(const ItemWithin& item) {
  const std::string& path = item.canonicalPath;
  struct stat itemStat {};
  if (::fstatat(item.parentFd, item.name.c_str(), &itemStat, AT_SYMLINK_NOFOLLOW) != 0) {
    return failure(u"項目が見つかりません。 " + reasonOf(errno));
  }

  const std::optional<std::string> data = dataHome();
  if (!data) return failure(u"ホームフォルダがわかりません。");
  const std::string homeTrash = join(*data, "Trash");
  const std::string homeTrashCanonical = canonicalOrAsWritten(homeTrash);
  if (isWithin(path, homeTrashCanonical) || isWithin(homeTrashCanonical, path)) {
    return failure(u"ゴミ箱のフォルダそのものや、それを含むフォルダは移動できません。");
  }

  TrashFolder trash;
  if (deviceOfNearest(homeTrash) == itemStat.st_dev) {
    trash.root = homeTrash;
  } else {
    struct stat folderStat {};
    if (::fstat(item.parentFd, &folderStat) != 0 || folderStat.st_dev != itemStat.st_dev) {
      return failure(u"ファイルシステムの最上位のフォルダはゴミ箱に移動できません。");
    }
    const std::string topdir = mountPointOf(path, itemStat.st_dev);
    for (const std::string& own :
         {join(topdir, ".Trash"), join(topdir, ".Trash-" + std::to_string(::getuid()))}) {
      if (isWithin(path, canonicalOrAsWritten(own))) {
        return failure(u"ゴミ箱のフォルダそのものや、それを含むフォルダは移動できません。");
      }
    }
    int error = 0;
    const std::optional<TrashFolder> found = topdirTrash(topdir, &error);
    if (!found) {
      return failure(u"このファイルシステムにはゴミ箱を作れません。 " + reasonOf(error));
    }
    trash = *found;
  }

  const std::string files = join(trash.root, "files");
  const std::string info = join(trash.root, "info");
  for (const std::string& needed : {files, info}) {
    if (const int error = makeFolders(needed, 0700)) {
      return failure(u"ゴミ箱のフォルダ「" + text(needed) + u"」を作れません。 " + reasonOf(error));
    }
  }

  std::string recordedPath = path;
  if (!trash.topdir.empty()) {
    recordedPath = trash.topdir == "/" ? path.substr(1) : path.substr(trash.topdir.size() + 1);
  }
  const std::string infoText = "[Trash Info]\nPath=" + percentEncodePath(recordedPath) +
                               "\nDeletionDate=" + deletionDate() + "\n";

  for (int attempt = 1; attempt <= kNameTries; ++attempt) {
    const std::string trashedName = candidateName(item.name, attempt);
    const std::string infoPath = join(info, trashedName + ".trashinfo");
    const std::string trashedPath = join(files, trashedName);
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return failure(u"ゴミ箱に情報を書けません。 " + reasonOf(errno));
    }
    struct stat st {};
    if (::lstat(trashedPath.c_str(), &st) == 0) {  // left over without its .trashinfo
      ::close(fd);
      ::unlink(infoPath.c_str());
      continue;
    }
    int error = writeAll(fd, infoText);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) {
      error = renameNoReplace(item.parentFd, item.name, AT_FDCWD, trashedPath);
      if (error == 0) {
        TrashOutcome outcome;
        outcome.moved = true;
        outcome.trashedPath = trashedPath;
        outcome.originalPath = path;
        return outcome;
      }
    }
    // Not moved: take back the .trashinfo so that nothing in the trash claims it.
    ::unlink(infoPath.c_str());
    if (error == EEXIST) continue;
    if (error == EXDEV) {
      return failure(u"ゴミ箱が別のファイルシステムにあるため移動できません。");
    }
    return failure(u"ゴミ箱に移動できません。 " + reasonOf(error));
  }
  return failure(u"ゴミ箱に空いている名前がありません。");
}

// The outcome of a move of what reachWithin found.
TrashOutcome moveFound(const ItemWithin& item) {
  switch (item.place) {
    case ItemPlace::Inside:
      return moveReached(item);
    case ItemPlace::Missing:
      return failure(item.error ? u"項目が見つかりません。 " + reasonOf(item.error)
                                : std::u16string(u"項目が見つかりません。"));
    case ItemPlace::Outside:
      return failure(std::u16string(kOutsideFolderReason));
    case ItemPlace::Unreachable:
      break;
  }
  return failure(u"項目に届きません。 " + reasonOf(item.error));
}

}  // namespace

TrashOutcome moveToTrash(std::string_view nativePath) {
  // The item's folder resolved, its own name kept (a symbolic link is trashed
  // as the link).
  std::string path(nativePath);
  if (path.empty()) return failure(u"項目が見つかりません。");
  if (path[0] != '/') {
    const std::u16string cwd = processCurrentDirectory();
    if (cwd.empty()) return failure(reasonOf(errno));
    path = toNativeName(joinPath(cwd, text(path), PathStyle::Posix));
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string name = path.substr(path.rfind('/') + 1);
  if (name.empty() || name == "." || name == "..") {
    return failure(u"この項目はゴミ箱に移動できません。");
  }
  const std::optional<std::string> folder = realPath(parentOf(path));
  if (!folder) return failure(u"項目が見つかりません。 " + reasonOf(errno));
  return moveFound(reachWithin(*folder, join(*folder, name)));
}

TrashOutcome moveToTrashWithin(std::string_view folder, std::string_view nativePath,
                               const std::optional<FolderIdentity>& identity) {
  return moveFound(reachWithin(folder, nativePath, identity));
}

TrashOutcome moveReachedToTrash(const ItemWithin& item) { return moveFound(item); }

RestoreOutcome restoreFromTrash(std::string_view trashedPath, std::string_view originalPath) {
  const std::string trashed(trashedPath);
  const std::string original(originalPath);
  RestoreOutcome outcome;
  // <trash>/files/<name> has its record at <trash>/info/<name>.trashinfo.
  const std::string files = parentOf(trashed);
  const std::string infoPath =
      join(join(parentOf(files), "info"), trashed.substr(trashed.rfind('/') + 1) + ".trashinfo");
  struct stat st {};
  if (::lstat(trashed.c_str(), &st) != 0) {
    outcome.reason = u"ゴミ箱にありません。 " + reasonOf(errno);
    return outcome;
  }
  if (::lstat(original.c_str(), &st) == 0) {
    outcome.status = RestoreStatus::OriginTaken;
    return outcome;
  }
  const int error = renameNoReplace(AT_FDCWD, trashed, AT_FDCWD, original);
  if (error == EEXIST) {
    outcome.status = RestoreStatus::OriginTaken;
    return outcome;
  }
  if (error != 0) {
    outcome.reason =
        (error == ENOENT ? u"元のフォルダがありません。 " : u"元に戻せません。 ") + reasonOf(error);
    return outcome;
  }
  // The item is back: its record goes with it.
  ::unlink(infoPath.c_str());
  outcome.status = RestoreStatus::Restored;
  return outcome;
}

}  // namespace sweepkit::shell
