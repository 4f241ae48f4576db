// The engine's boundary to the file system.
//
// Everything the engine asks of the operating system's files goes through a
// FileSystem: list a folder, test that a path names a file, read a file, and
// make a folder the current directory (against which relative paths resolve).
// `newPosixFileSystem` is the real one on POSIX hosts; `MemoryFileSystem`
// (memory_file_system.h) holds a folder tree in memory, in either path style,
// for tests. Paths are texts in the file system's own style(); on POSIX they
// map to bytes through toNativeName (text.h), so no name is ever altered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/path_style.h"

namespace sweepkit {

struct DirEntry {
  enum class Kind { File, Folder, Other };
  std::u16string name;     // bare name as the file system reports it
  Kind kind = Kind::File;  // symbolic links followed; a dangling link is Other
  bool hidden = false;     // hidden attribute, or on POSIX a name beginning with "."
  bool system = false;     // system attribute (Windows only)
  bool link = false;       // a symbolic link (or on Windows a reparse point such as a junction)
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The path syntax of this file system.
  virtual PathStyle style() const = 0;

  // The entries of the folder `path`, without "." and "..", in no set order.
  // Throws EngineError when the folder cannot be read.
  virtual std::vector<DirEntry> listFolder(std::u16string_view path) = 0;

  // True exactly when `path` names an existing entry that is not a folder.
  // Symbolic links are followed; a relative path is resolved against the
  // current directory. Never throws.
  virtual bool fileExists(std::u16string_view path) = 0;

  // The whole content of the file `path`.
  // Throws EngineError "ファイル <path> は開けません。 <reason> " when it cannot be opened or read.
  virtual std::string readFile(std::u16string_view path) = 0;

  // The first `maxBytes` bytes of the file `path` (all of it when shorter).
  // Throws as readFile. The default reads the whole file.
  virtual std::string readFilePrefix(std::u16string_view path, std::size_t maxBytes) {
    std::string content = readFile(path);
    if (content.size() > maxBytes) content.resize(maxBytes);
    return content;
  }

  // Makes `path` the current directory.
  // Throws EngineError when it cannot be entered; the current directory is then unchanged.
  virtual void setCurrentDirectory(std::u16string_view path) = 0;

  // The current directory as a full path.
  virtual std::u16string currentDirectory() = 0;

  // True when readFile and fileSize may be called from several threads at once
  // while the calling thread goes on with the other calls.
  virtual bool concurrentReads() const { return false; }

  // True when listFolder gives exactly what fileExists finds in a folder that
  // can be searched: an entry listed as a File is there for fileExists, one
  // listed as a Folder is not, by its name as listed (another spelling the
  // file system also takes is simply not listed).
  virtual bool listingShowsFiles() const { return false; }

  // The size in bytes of the file `path` as it stands now, or nullopt when it
  // cannot be told (cheaply). A hint for planning reads; never throws.
  virtual std::optional<std::uint64_t> fileSize(std::u16string_view) { return std::nullopt; }

  // readFile for a reader that plans its reads by their sizes: `admit` is
  // called with the file's size as it stands (as fileSize tells it) before
  // anything is read, and the file is read only when it returns true; nullopt
  // when it returns false. Throws as readFile, perhaps before calling `admit`.
  // The default asks fileSize, then reads with readFile; a file system that
  // opens the file first tells its size from the open file.
  virtual std::optional<std::string> readFileAdmitted(
      std::u16string_view path, const std::function<bool(std::optional<std::uint64_t>)>& admit) {
    if (!admit(fileSize(path))) return std::nullopt;
    return readFile(path);
  }

  // Listing and reading below a root that nothing leads out of. `relative`
  // names an entry below the folder `root` by its names with "/" between them
  // (empty: the root itself). Each folder below `root` on the way is entered
  // without following a symbolic link (on Windows a junction or other reparse
  // point), so a folder swapped for a link after it was listed cannot lead a
  // survey outside `root`. `root` itself is taken as the user named it.

  // The entries of the folder `relative` below `root`, as listFolder.
  // Throws EngineError when a folder on the way (or the folder itself) is a
  // link, is missing or cannot be entered or read.
  virtual std::vector<DirEntry> listFolderBelow(std::u16string_view root,
                                                std::u16string_view relative);

  // At most `maxBytes` bytes of the file `relative` below `root`, from byte
  // `offset` on (empty at or past its end), reached as listFolderBelow
  // reaches a folder; a file that is itself a symbolic link is not read.
  // Throws EngineError as readFile, and when a link stands on the way or in
  // the file's place.
  virtual std::string readFileBelow(std::u16string_view root, std::u16string_view relative,
                                    std::uint64_t offset = 0, std::size_t maxBytes = SIZE_MAX);

  // Where the symbolic link `relative` below `root` leads, followed to the
  // end: the path below `root` ("/" between names) of the entry it names,
  // reached without passing a link. None when it leads outside `root`, through
  // another link, nowhere, or when that cannot be told. Never throws.
  virtual std::optional<std::u16string> linkTargetBelow(std::u16string_view root,
                                                        std::u16string_view relative);
};

// The reason given when a path below a root passes a link or is one.
inline constexpr std::u16string_view kLinkOnTheWayReason =
    u"シンボリックリンクを経由するため読みません。";

#ifdef _WIN32
// The host's real file system (Windows hosts).
std::unique_ptr<FileSystem> newWindowsFileSystem();
#else
// The host's real file system (POSIX hosts).
std::unique_ptr<FileSystem> newPosixFileSystem();
#endif

// The host's real file system, whatever the host.
std::unique_ptr<FileSystem> newNativeFileSystem();

// The process's current directory as a full path, asked of the operating
// system; empty when it cannot be read (it was removed, or cannot be named),
// and on POSIX systems errno then says why.
// The real file systems' currentDirectory() and the shell layer use this.
std::u16string processCurrentDirectory();

// The full, canonical form of `path` in `style`: a relative one taken from
// `currentDirectory` (a full path), "." and ".." segments resolved, repeated
// separators folded, no trailing separator except at a root. In Windows style
// "/" separates too, "X:..." is on drive X and a leading separator means the
// root of the current directory's drive. Touches no file system.
std::u16string resolvePath(std::u16string_view currentDirectory, std::u16string_view path,
                           PathStyle style);

// The error text for a file that cannot be opened.
std::u16string cannotOpenMessage(std::u16string_view path, std::u16string_view reason);

}  // namespace sweepkit
