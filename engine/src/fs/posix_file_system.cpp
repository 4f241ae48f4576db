// The real file system on POSIX hosts. Paths are texts that map to the very
// bytes of the file names through toNativeName, so a name that is not UTF-8 is
// reached as itself.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "sweepkit/error.h"
#include "sweepkit/file_system.h"
#include "sweepkit/real_path.h"
#include "sweepkit/system_reason.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

std::u16string reasonOf(int error) { return systemErrorReason(error); }

std::u16string cannotListMessage(std::u16string_view path, std::u16string_view reason) {
  return u"フォルダ " + std::u16string(path) + u" を読めません。 " + std::u16string(reason);
}

// Closes its descriptor when it goes.
struct Descriptor {
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
  int fd;
};

// `relative` below `root`, as error texts show it.
std::u16string shownPath(std::u16string_view root, std::u16string_view relative) {
  std::u16string path(root);
  if (relative.empty()) return path;
  if (path.empty() || path.back() != u'/') path.push_back(u'/');
  return path + std::u16string(relative);
}

// Where O_PATH exists, a folder on the way needs only search permission.
#ifdef O_PATH
constexpr int kOnTheWay = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kOnTheWay = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// The error of an open of `name` in the folder `folderFd` that failed with
// `error`: a symbolic link in that place is refused as such.
[[noreturn]] void refuse(int folderFd, const std::string& name, int error, bool folder,
                         std::u16string_view path) {
  struct stat st {};
  const bool link =
      ::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  const std::u16string reason = link ? std::u16string(kLinkOnTheWayReason) : reasonOf(error);
  throw EngineError(folder ? cannotListMessage(path, reason) : cannotOpenMessage(path, reason));
}

// Opens the folder (`folder`) or file `relative` below `root`, one name at a
// time, never following a link below `root`; see FileSystem::listFolderBelow.
// Throws EngineError naming `path`.
int openBelow(std::u16string_view root, std::u16string_view relative, bool folder,
              std::u16string_view path) {
  const int lastFlags = folder ? O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC
                               : O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const std::string top = toNativeName(root);
  Descriptor current(
      ::open(top.c_str(), relative.empty() ? lastFlags & ~O_NOFOLLOW : kOnTheWay & ~O_NOFOLLOW));
  if (current.fd < 0) {
    const std::u16string reason = reasonOf(errno);
    throw EngineError(folder ? cannotListMessage(path, reason) : cannotOpenMessage(path, reason));
  }
  std::u16string_view rest = relative;
  while (!rest.empty()) {
    const std::size_t slash = rest.find(u'/');
    const std::string name = toNativeName(rest.substr(0, slash));
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    const bool last = rest.empty();
    if (name.empty() || name == "." || name == "..") {
      throw EngineError(cannotOpenMessage(path, reasonOf(EINVAL)));
    }
    const int next = ::openat(current.fd, name.c_str(), last ? lastFlags : kOnTheWay);
    if (next < 0) refuse(current.fd, name, errno, folder, path);
    Descriptor opened(next);
    // Where O_PATH opens a link itself instead of refusing it.
    struct stat st {};
    if (!last && (::fstat(next, &st) != 0 || !S_ISDIR(st.st_mode))) {
      refuse(current.fd, name, ENOTDIR, folder, path);
    }
    ::close(current.release());
    current.fd = opened.release();
  }
  return current.release();
}

// The entries of the open folder `fd` (taken over and closed), `path` naming it in errors.
std::vector<DirEntry> listOpened(int fd, std::u16string_view path) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int error = errno;
    ::close(fd);
    throw EngineError(cannotListMessage(path, reasonOf(error)));
  }
  std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, &::closedir);
  const int dirFd = ::dirfd(dir);
  std::vector<DirEntry> entries;
  errno = 0;
  while (const dirent* ent = ::readdir(dir)) {
    const std::string_view name(ent->d_name);
    if (name == "." || name == "..") continue;
    DirEntry entry;
    entry.name = fromNativeName(name);
    entry.hidden = name.front() == '.';
    struct stat own {};
    entry.link =
        ent->d_type == DT_LNK ||
        (ent->d_type == DT_UNKNOWN &&
         ::fstatat(dirFd, ent->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode));
    // The listing's own type is the entry's when it is not a link; only
    // links (followed) and file systems that do not say need a look.
    struct stat st {};
    if (ent->d_type == DT_REG) {
      entry.kind = DirEntry::Kind::File;
    } else if (ent->d_type == DT_DIR) {
      entry.kind = DirEntry::Kind::Folder;
    } else if (::fstatat(dirFd, ent->d_name, &st, 0) != 0) {
      entry.kind = DirEntry::Kind::Other;  // dangling link, or vanished meanwhile
    } else if (S_ISDIR(st.st_mode)) {
      entry.kind = DirEntry::Kind::Folder;
    } else if (S_ISREG(st.st_mode)) {
      entry.kind = DirEntry::Kind::File;
    } else {
      entry.kind = DirEntry::Kind::Other;
    }
    entries.push_back(std::move(entry));
    errno = 0;
  }
  if (errno != 0) throw EngineError(cannotListMessage(path, reasonOf(errno)));
  return entries;
}

// The size of the open file `fd`, `path` naming it in errors; throws unless
// it is a plain file: a pipe or a device (such as /dev/zero behind a symbolic
// link) may never end.
std::uint64_t readableSize(int fd, std::u16string_view path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw EngineError(cannotOpenMessage(path, reasonOf(errno)));
  if (S_ISDIR(st.st_mode)) throw EngineError(cannotOpenMessage(path, reasonOf(EISDIR)));
  if (!S_ISREG(st.st_mode)) throw EngineError(cannotOpenMessage(path, u"Not a regular file"));
  return static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
}

// Up to `maxBytes` bytes from `offset` on of the open plain file `fd` of
// `size` bytes as it stood (readableSize), `path` naming it in errors.
std::string readSized(int fd, std::u16string_view path, std::uint64_t size, std::uint64_t offset,
                      std::size_t maxBytes) {
  // Read straight into the text, sized as the file stands; past that size
  // (a file that grew meanwhile) through a buffer until its end.
  std::string content(static_cast<std::size_t>(
                          std::min<std::uint64_t>(size > offset ? size - offset : 0, maxBytes)),
                      '\0');
  std::size_t filled = 0;
  char buffer[1 << 16];
  while (filled < maxBytes) {
    const bool inPlace = filled < content.size();
    const std::size_t room =
        inPlace ? content.size() - filled : std::min(sizeof buffer, maxBytes - filled);
    const ssize_t got = ::pread(fd, inPlace ? content.data() + filled : buffer, room,
                                static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EngineError(cannotOpenMessage(path, reasonOf(errno)));
    }
    if (got == 0) break;
    if (!inPlace) content.append(buffer, static_cast<std::size_t>(got));
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  return content;
}

// Up to `maxBytes` bytes from `offset` on of the open file `fd` (taken over
// and closed), `path` naming it in errors.
std::string readOpened(int fd, std::u16string_view path, std::uint64_t offset,
                       std::size_t maxBytes) {
  Descriptor closer(fd);
  return readSized(fd, path, readableSize(fd, path), offset, maxBytes);
}

// Handles of the folders below a root listed since the root itself was last
// listed, so a file or folder below one of them is opened in one step, by its
// name in that folder and without following a link, instead of name by name
// from the root. A handle names the folder that was listed: a path swapped
// for a link since then leads nowhere new (the folder itself, moved away, is
// still the one read), and listing the root again starts afresh. Holds a
// bounded number of handles; safe from several threads.
class FolderHandles {
 public:
  using Handle = std::shared_ptr<const Descriptor>;

  // The handle of folder `relative` below `root`, or null.
  Handle find(std::u16string_view root, std::u16string_view relative) {
    const std::u16string key = keyOf(root, relative);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_handles.find(key);
    return it == m_handles.end() ? nullptr : it->second;
  }

  // Keeps a duplicate of the open folder `fd` as the handle of `relative`
  // below `root`, and returns it; null when `fd` cannot be duplicated.
  Handle keep(std::u16string_view root, std::u16string_view relative, int fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    auto handle = std::make_shared<const Descriptor>(copy);
    std::u16string key = keyOf(root, relative);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_handles.count(key) != 0) {
      m_handles[key] = handle;
      return handle;
    }
    if (m_order.size() >= kMaxHandles) {
      m_handles.erase(m_order.front());
      m_order.pop_front();
    }
    m_order.push_back(key);
    m_handles.emplace(std::move(key), handle);
    return handle;
  }

  void clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handles.clear();
    m_order.clear();
  }

 private:
  // Few enough to leave the process room for its other files.
  static constexpr std::size_t kMaxHandles = 64;

  static std::u16string keyOf(std::u16string_view root, std::u16string_view relative) {
    std::u16string key(root);
    key.push_back(u'\0');
    key.append(relative);
    return key;
  }

  std::mutex m_mutex;
  std::unordered_map<std::u16string, Handle> m_handles;
  std::deque<std::u16string> m_order;  // keys, oldest first
};

// `relative` as its folder and last name ("" for a name at the root).
std::pair<std::u16string_view, std::u16string_view> splitLast(std::u16string_view relative) {
  const std::size_t slash = relative.rfind(u'/');
  if (slash == std::u16string_view::npos) return {std::u16string_view(), relative};
  return {relative.substr(0, slash), relative.substr(slash + 1)};
}

// Opens `name` in the open folder `folderFd` as the last step of openBelow
// does. Throws EngineError naming `path`.
int openInFolder(int folderFd, std::u16string_view name, bool folder, std::u16string_view path) {
  const std::string native = toNativeName(name);
  if (native.empty() || native == "." || native == "..") {
    throw EngineError(cannotOpenMessage(path, reasonOf(EINVAL)));
  }
  const int flags = folder ? O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC
                           : O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::openat(folderFd, native.c_str(), flags);
  if (fd < 0) refuse(folderFd, native, errno, folder, path);
  return fd;
}

class PosixFileSystem : public FileSystem {
 public:
  PathStyle style() const override { return PathStyle::Posix; }
  bool concurrentReads() const override { return true; }
  // A listed entry's kind is its d_type, or for a link what stat finds at its end.
  bool listingShowsFiles() const override { return true; }

  std::vector<DirEntry> listFolder(std::u16string_view path) override {
    const std::string native = toNativeName(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw EngineError(cannotListMessage(path, reasonOf(errno)));
    return listOpened(fd, path);
  }

  std::vector<DirEntry> listFolderBelow(std::u16string_view root,
                                        std::u16string_view relative) override {
    const std::u16string path = shownPath(root, relative);
    int fd;
    if (relative.empty()) {
      m_folders.clear();  // a survey of the root begins: the root as it is named now
      fd = openBelow(root, relative, true, path);
    } else {
      const auto [folder, name] = splitLast(relative);
      const FolderHandles::Handle parent = m_folders.find(root, folder);
      fd = parent ? openInFolder(parent->fd, name, true, path)
                  : openBelow(root, relative, true, path);
    }
    m_folders.keep(root, relative, fd);
    return listOpened(fd, path);
  }

  std::string readFileBelow(std::u16string_view root, std::u16string_view relative,
                            std::uint64_t offset, std::size_t maxBytes) override {
    const std::u16string path = shownPath(root, relative);
    const auto [folder, name] = splitLast(relative);
    const FolderHandles::Handle parent = relative.empty() ? nullptr : folderHandle(root, folder);
    const int fd = parent ? openInFolder(parent->fd, name, false, path)
                          : openBelow(root, relative, false, path);
    return readOpened(fd, path, offset, maxBytes);
  }

  std::optional<std::u16string> linkTargetBelow(std::u16string_view root,
                                                std::u16string_view relative) override {
    const std::optional<std::string> top = realPath(toNativeName(root));
    const std::optional<std::string> target = realPath(toNativeName(shownPath(root, relative)));
    if (!top || !target) return std::nullopt;
    const std::string prefix = *top == "/" ? *top : *top + "/";
    if (target->size() <= prefix.size() || target->compare(0, prefix.size(), prefix) != 0) {
      return std::nullopt;
    }
    return fromNativeName(std::string_view(*target).substr(prefix.size()));
  }

  bool fileExists(std::u16string_view path) override {
    struct stat st {};
    const std::string native = toNativeName(path);
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  std::optional<std::uint64_t> fileSize(std::u16string_view path) override {
    struct stat st {};
    const std::string native = toNativeName(path);
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::string readFile(std::u16string_view path) override { return read(path, SIZE_MAX); }

  // The size is told from the open file, so the file is looked up once.
  std::optional<std::string> readFileAdmitted(
      std::u16string_view path,
      const std::function<bool(std::optional<std::uint64_t>)>& admit) override {
    const int fd = openToRead(path);
    Descriptor closer(fd);
    const std::uint64_t size = readableSize(fd, path);
    if (!admit(size)) return std::nullopt;
    return readSized(fd, path, size, 0, SIZE_MAX);
  }

  std::string readFilePrefix(std::u16string_view path, std::size_t maxBytes) override {
    return read(path, maxBytes);
  }

  // The file's bytes up to `maxBytes`.
  std::string read(std::u16string_view path, std::size_t maxBytes) {
    return readOpened(openToRead(path), path, 0, maxBytes);
  }

  // The file `path` opened for reading; throws as readFile when it cannot be.
  static int openToRead(std::u16string_view path) {
    const std::string native = toNativeName(path);
    // Opened without blocking, so a named pipe put in a page's place opens at
    // once and is turned away by its kind instead of waiting for a writer forever.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EngineError(cannotOpenMessage(path, reasonOf(errno)));
    return fd;
  }

  void setCurrentDirectory(std::u16string_view path) override {
    const std::string native = toNativeName(path);
    if (::chdir(native.c_str()) != 0) {
      throw EngineError(u"フォルダ " + std::u16string(path) + u" に移動できません。 " +
                        reasonOf(errno));
    }
  }

  std::u16string currentDirectory() override { return processCurrentDirectory(); }

 private:
  // The kept handle of folder `relative` below `root`, reaching and keeping
  // it first when there is none; null when the folder cannot be reached so
  // (the caller's own walk then tells why).
  FolderHandles::Handle folderHandle(std::u16string_view root, std::u16string_view relative) {
    if (FolderHandles::Handle kept = m_folders.find(root, relative)) return kept;
    int fd;
    try {
      fd = openBelow(root, relative, true, shownPath(root, relative));
    } catch (const EngineError&) {
      return nullptr;
    }
    const Descriptor opened(fd);
    return m_folders.keep(root, relative, fd);
  }

  FolderHandles m_folders;
};

}  // namespace

std::optional<std::string> realPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::u16string processCurrentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return fromNativeName(buffer);
}

std::unique_ptr<FileSystem> newPosixFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace sweepkit

#endif  // _WIN32
