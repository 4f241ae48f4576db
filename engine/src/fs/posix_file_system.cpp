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
#include <cstring>
#include <memory>

#include "sweepkit/error.h"
#include "sweepkit/file_system.h"
#include "sweepkit/system_reason.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

std::u16string reasonOf(int error) { return systemErrorReason(error); }

class PosixFileSystem : public FileSystem {
 public:
  PathStyle style() const override { return PathStyle::Posix; }
  bool concurrentReads() const override { return true; }

  std::vector<DirEntry> listFolder(std::u16string_view path) override {
    const std::string native = toNativeName(path);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) {
      throw EngineError(u"フォルダ " + std::u16string(path) + u" を読めません。 " +
                        reasonOf(errno));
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
    if (errno != 0) {
      throw EngineError(u"フォルダ " + std::u16string(path) + u" を読めません。 " +
                        reasonOf(errno));
    }
    return entries;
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

  std::string readFilePrefix(std::u16string_view path, std::size_t maxBytes) override {
    return read(path, maxBytes);
  }

  // The file's bytes up to `maxBytes`.
  std::string read(std::u16string_view path, std::size_t maxBytes) {
    const std::string native = toNativeName(path);
    // Opened without blocking, so a named pipe put in a page's place opens at
    // once and is turned away below instead of waiting for a writer forever.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EngineError(cannotOpenMessage(path, reasonOf(errno)));
    std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
      ::close(*p);
      delete p;
    });
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw EngineError(cannotOpenMessage(path, reasonOf(errno)));
    if (S_ISDIR(st.st_mode)) throw EngineError(cannotOpenMessage(path, reasonOf(EISDIR)));
    // Only plain files are read: a pipe or a device (such as /dev/zero behind a
    // symbolic link) may never end.
    if (!S_ISREG(st.st_mode)) throw EngineError(cannotOpenMessage(path, u"Not a regular file"));
    // Read straight into the text, sized as the file stands; past that size
    // (a file that grew meanwhile) through a buffer until its end.
    std::string content(
        std::min(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), maxBytes), '\0');
    std::size_t filled = 0;
    char buffer[1 << 16];
    while (filled < maxBytes) {
      const bool inPlace = filled < content.size();
      const std::size_t room =
          inPlace ? content.size() - filled : std::min(sizeof buffer, maxBytes - filled);
      const ssize_t got = ::read(fd, inPlace ? content.data() + filled : buffer, room);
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

  void setCurrentDirectory(std::u16string_view path) override {
    const std::string native = toNativeName(path);
    if (::chdir(native.c_str()) != 0) {
      throw EngineError(u"フォルダ " + std::u16string(path) + u" に移動できません。 " +
                        reasonOf(errno));
    }
  }

  std::u16string currentDirectory() override { return processCurrentDirectory(); }
};

}  // namespace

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
