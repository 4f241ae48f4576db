// The real file system on Windows hosts, through the wide-character Win32
// calls: paths are UTF-16 already, so no name is ever converted.
#ifdef _WIN32

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sweepkit/error.h"
#include "sweepkit/file_system.h"
#include "sweepkit/windows_api.h"

namespace sweepkit {
namespace {

// The system's text for a Win32 error code, or the code in decimal digits when the system has no
// text for it, so the result is not empty either way. Callers pass GetLastError() at once, before
// another call can replace it.
std::u16string systemReason(DWORD error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `buffer`, which
  // is why a pointer to the pointer is passed and LocalFree must release it. IGNORE_INSERTS leaves
  // placeholders such as %1 alone, as no arguments are given for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string reason;
  if (length && buffer) {
    reason.assign(reinterpret_cast<const char16_t*>(buffer), length);
    // System messages end in a line break, which would split the error text they are put into.
    while (!reason.empty() &&
           (reason.back() == u'\r' || reason.back() == u'\n' || reason.back() == u' ')) {
      reason.pop_back();
    }
  }
  if (buffer) LocalFree(buffer);
  if (reason.empty()) {
    const std::string code = std::to_string(error);
    reason.assign(code.begin(), code.end());
  }
  return reason;
}

// CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null, so unique_ptr would pass
// it to the closer; the test keeps it from CloseHandle.
struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Attributes of what `path` names, symbolic links followed; INVALID_FILE_ATTRIBUTES when nothing.
DWORD followedAttributes(const std::u16string& path) {
  // This call describes a link itself, so for anything but a reparse point the answer is already
  // final.
  const DWORD attributes = GetFileAttributesW(wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return attributes;
  }
  // Opened without OPEN_REPARSE_POINT, so the system follows the link to its end. BACKUP_SEMANTICS
  // is needed to open a folder, and access 0 is enough to ask for attributes. A dangling link
  // fails here and counts as nothing.
  Handle target(CreateFileW(wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (target.get() == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(target.get(), &info)) return INVALID_FILE_ATTRIBUTES;
  return info.dwFileAttributes;
}

// A folder or file below a root, reached one name at a time: each folder on
// the way is opened without following a reparse point (a junction or a
// symbolic link is refused, not followed) and held open without delete
// sharing, so none of them can be renamed or swapped for a link while the
// walk goes on. `path` names the entry in errors.
class WalkBelow {
 public:
  // Walks `relative`, split at '/', and leaves the full path in m_path. With root C:\site and
  // relative a/b.html for a file, C:\site\a is opened, checked and held, then m_path becomes
  // C:\site\a\b.html and the walk stops. An empty `relative` leaves m_path as the root with
  // nothing held. The root itself is not checked for being a link.
  WalkBelow(std::u16string_view root, std::u16string_view relative, bool folder,
            const std::u16string& path)
      : m_path(root) {
    // Always throws, and the steps below rely on that: nothing after a call to it runs. Handles
    // already in m_held are closed as the exception leaves the constructor.
    auto fail = [&](std::u16string_view reason) {
      throw EngineError(folder ? u"フォルダ " + path + u" を読めません。 " + std::u16string(reason)
                               : cannotOpenMessage(path, reason));
    };
    std::u16string_view rest = relative;
    while (!rest.empty()) {
      const std::size_t slash = rest.find(u'/');
      const std::u16string name(rest.substr(0, slash));
      rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
      // ".." would climb out of the root, and an empty name comes from a leading or doubled slash,
      // as in a//b. A single slash at the end passes, since `rest` is then empty.
      if (name.empty() || name == u"." || name == u"..") fail(systemReason(ERROR_INVALID_NAME));
      if (m_path.empty() || (m_path.back() != u'\\' && m_path.back() != u'/')) m_path += u'\\';
      m_path += name;
      const bool last = rest.empty();
      // Nothing has been checked about this last name yet, so the caller has to look for a link
      // itself.
      if (last && !folder) break;  // the file itself: opened by the caller
      Handle handle(CreateFileW(
          wide(m_path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (handle.get() == INVALID_HANDLE_VALUE) fail(systemReason(GetLastError()));
      BY_HANDLE_FILE_INFORMATION info{};
      if (!GetFileInformationByHandle(handle.get(), &info)) fail(systemReason(GetLastError()));
      // OPEN_REPARSE_POINT above opened the link and not its target, so the flag shows here. A
      // junction also carries the directory attribute, so the folder test below would let it
      // through.
      if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) fail(kLinkOnTheWayReason);
      if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        fail(systemReason(ERROR_DIRECTORY));
      }
      // Held until the walk is destroyed, so callers keep the walk in a local variable for as long
      // as they use its path.
      m_held.push_back(std::move(handle));
    }
  }
  // The entry's full path, valid while the walk is held.
  const std::u16string& path() const { return m_path; }

 private:
  std::u16string m_path;
  std::vector<Handle> m_held;
};

// The full path of what `path` names, every link and junction followed to the
// end, as a drive (C:\...) or network (\\server\...) path; empty when
// it cannot be told.
std::u16string finalPath(const std::u16string& path) {
  Handle handle(CreateFileW(wide(path), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle.get() == INVALID_HANDLE_VALUE) return {};
  std::u16string out(MAX_PATH, u'\0');
  for (;;) {
    // On success the length leaves out the closing null; when the buffer is too small it includes
    // it. A path of 300 units against 260 returns 301, so the buffer grows to 301 and the next
    // call returns 300, which fits and trims the text.
    const DWORD length =
        GetFinalPathNameByHandleW(handle.get(), reinterpret_cast<wchar_t*>(out.data()),
                                  static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    if (length == 0) return {};
    const bool fits = length < out.size();  // too small: the length asked for, with the null
    out.resize(length);
    if (fits) break;
  }
  constexpr std::u16string_view kNetwork = u"\\\\?\\UNC\\";
  constexpr std::u16string_view kLong = u"\\\\?\\";
  // The network prefix begins with the long one, so it must be tested first: \\?\UNC\server\share
  // becomes \\server\share, and \\?\C:\pages becomes C:\pages.
  if (out.compare(0, kNetwork.size(), kNetwork) == 0) return u"\\\\" + out.substr(kNetwork.size());
  if (out.compare(0, kLong.size(), kLong) == 0) return out.substr(kLong.size());
  return out;
}

// True when `a` and `b` are the same names, letter case ignored as the file system ignores it.
bool sameNames(std::u16string_view a, std::u16string_view b) {
  // Lengths are passed because views need not end in a null. The ordinal comparison does not
  // depend on the user's locale.
  return CompareStringOrdinal(wideUnits(a), static_cast<int>(a.size()), wideUnits(b),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Reads at most `maxBytes` from `offset` of the open file `handle`.
std::string readRange(HANDLE handle, std::uint64_t offset, std::size_t maxBytes,
                      std::u16string_view path) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  // At offset 0 nothing is moved, so the handle must be freshly opened. Moving past the end is no
  // error; the first read then gets 0 bytes and the result is empty.
  if (offset != 0 && !SetFilePointerEx(handle, at, nullptr, FILE_BEGIN)) {
    throw EngineError(cannotOpenMessage(path, systemReason(GetLastError())));
  }
  std::string content;
  LARGE_INTEGER size{};
  // Only a reservation: when the size cannot be told, the loop below still reads everything. The
  // comparison also keeps the subtraction from wrapping. A size of 100000 with offset 90000
  // reserves at most 10000.
  if (GetFileSizeEx(handle, &size) && static_cast<std::uint64_t>(size.QuadPart) > offset) {
    content.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(maxBytes, static_cast<std::uint64_t>(size.QuadPart) - offset)));
  }
  char buffer[1 << 16];
  while (content.size() < maxBytes) {
    // The last piece is cut to what is still allowed: with maxBytes 100000 the reads ask for at
    // most 65536 and then 34464 bytes.
    const DWORD want =
        static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, maxBytes - content.size()));
    DWORD got = 0;
    if (!ReadFile(handle, buffer, want, &got, nullptr)) {
      throw EngineError(cannotOpenMessage(path, systemReason(GetLastError())));
    }
    if (got == 0) break;
    content.append(buffer, got);
  }
  return content;
}

// Has no data members: each read opens a handle with its own file position, so reads do not
// disturb each other. The "Below" methods go through WalkBelow and refuse links on the way, while
// the plain ones let the system follow them.
class WindowsFileSystem : public FileSystem {
 public:
  std::vector<DirEntry> listFolderBelow(std::u16string_view root,
                                        std::u16string_view relative) override {
    // `shown` serves only the error texts; the listing uses the path built by the walk, whose
    // folders stay held until the entries are collected.
    const std::u16string shown = joinRelative(root, relative, PathStyle::Windows);
    const WalkBelow walk(root, relative, true, shown);
    return listFolder(walk.path());
  }

  std::string readFileBelow(std::u16string_view root, std::u16string_view relative,
                            std::uint64_t offset, std::size_t maxBytes) override {
    const std::u16string shown = joinRelative(root, relative, PathStyle::Windows);
    const WalkBelow walk(root, relative, false, shown);
    // The file itself is not read when it is a link.
    Handle handle(CreateFileW(wide(walk.path()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) {
      throw EngineError(cannotOpenMessage(shown, systemReason(GetLastError())));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) {
      throw EngineError(cannotOpenMessage(shown, systemReason(GetLastError())));
    }
    // The walk stopped before the last name, so this is where a link in the file's own place is
    // refused.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      throw EngineError(cannotOpenMessage(shown, kLinkOnTheWayReason));
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      throw EngineError(cannotOpenMessage(shown, systemReason(ERROR_DIRECTORY)));
    }
    return readRange(handle.get(), offset, maxBytes, shown);
  }

  // Resolves both the root and the entry to final paths, then cuts the root off. With root
  // C:\site, a link to C:\site\b\c.html gives b/c.html. A target outside the root, or the root
  // itself, gives nullopt, and so does a walk that fails.
  std::optional<std::u16string> linkTargetBelow(std::u16string_view root,
                                                std::u16string_view relative) override {
    const std::u16string shown = joinRelative(root, relative, PathStyle::Windows);
    try {
      // The link's own folders are reached as every other entry below the root.
      const WalkBelow walk(root, relative, false, shown);
      const std::u16string top = finalPath(std::u16string(root));
      const std::u16string target = finalPath(walk.path());
      if (top.empty() || target.empty()) return std::nullopt;
      // The closing separator keeps C:\site2\x from passing as below C:\site.
      const std::u16string prefix = top.back() == u'\\' ? top : top + u'\\';
      if (target.size() <= prefix.size() ||
          !sameNames(std::u16string_view(target).substr(0, prefix.size()), prefix)) {
        return std::nullopt;
      }
      std::u16string below = target.substr(prefix.size());
      std::replace(below.begin(), below.end(), u'\\', u'/');
      return below;
    } catch (const EngineError&) {
      return std::nullopt;
    }
  }

  std::string readFilePrefix(std::u16string_view path, std::size_t maxBytes) override {
    const std::u16string file(path);
    Handle handle(CreateFileW(wide(file), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) {
      throw EngineError(cannotOpenMessage(path, systemReason(GetLastError())));
    }
    return readRange(handle.get(), 0, maxBytes, path);
  }

  PathStyle style() const override { return PathStyle::Windows; }
  bool concurrentReads() const override { return true; }

  std::vector<DirEntry> listFolder(std::u16string_view path) override {
    std::u16string folder(path);
    const std::u16string pattern = joinPath(folder, u"*", PathStyle::Windows);
    WIN32_FIND_DATAW data{};
    HANDLE find =
        FindFirstFileExW(wide(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // No match at all means an empty folder, as with the root of an empty drive, which has no
      // "." entry either.
      if (error == ERROR_FILE_NOT_FOUND) return {};
      throw EngineError(u"フォルダ " + folder + u" を読めません。 " + systemReason(error));
    }
    std::vector<DirEntry> entries;
    do {
      const std::u16string name(reinterpret_cast<const char16_t*>(data.cFileName));
      // In a do-while, `continue` goes on to FindNextFileW, so the loop still advances.
      if (name == u"." || name == u"..") continue;
      DirEntry entry;
      entry.name = name;
      DWORD attributes = data.dwFileAttributes;
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        entry.link = true;
        // The pattern without its final '*' is the folder with its separator.
        std::u16string full = pattern.substr(0, pattern.size() - 1) + name;
        const DWORD followed = followedAttributes(full);
        if (followed == INVALID_FILE_ATTRIBUTES) {
          entry.kind = DirEntry::Kind::Other;
        } else {
          // Hidden and system are taken from the link, but folder or file from its target: a
          // hidden link to a visible folder is listed as a hidden folder.
          attributes = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) |
                       (followed & FILE_ATTRIBUTE_DIRECTORY);
        }
      }
      if (entry.kind != DirEntry::Kind::Other) {
        entry.kind =
            (attributes & FILE_ATTRIBUTE_DIRECTORY) ? DirEntry::Kind::Folder : DirEntry::Kind::File;
      }
      entry.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
      entry.system = (attributes & FILE_ATTRIBUTE_SYSTEM) != 0;
      entries.push_back(std::move(entry));
    } while (FindNextFileW(find, &data));
    // Taken before FindClose, which could overwrite it. Any code but ERROR_NO_MORE_FILES means the
    // listing broke off, so it throws instead of returning a part.
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES) {
      throw EngineError(u"フォルダ " + folder + u" を読めません。 " + systemReason(error));
    }
    return entries;
  }

  bool fileExists(std::u16string_view path) override {
    if (path.empty()) return false;
    const DWORD attributes = followedAttributes(std::u16string(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::optional<std::uint64_t> fileSize(std::u16string_view path) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() ||
        !GetFileAttributesExW(wide(std::u16string(path)), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return std::nullopt;
    }
    // Widened before the shift, as a 32-bit value cannot be shifted by 32. High 1 and low 5 give
    // 4294967301.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  std::string readFile(std::u16string_view path) override {
    const std::u16string file(path);
    // Others may read the file meanwhile, but not write it.
    Handle handle(CreateFileW(wide(file), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) {
      throw EngineError(cannotOpenMessage(path, systemReason(GetLastError())));
    }
    std::string content;
    LARGE_INTEGER size{};
    // The size only spares reallocations; the loop reads until ReadFile succeeds with 0 bytes.
    if (GetFileSizeEx(handle.get(), &size) && size.QuadPart > 0) {
      content.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    char buffer[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
        throw EngineError(cannotOpenMessage(path, systemReason(GetLastError())));
      }
      if (got == 0) break;
      content.append(buffer, got);
    }
    return content;
  }

  // Changes the whole process, so relative paths used by other threads resolve differently from
  // then on.
  void setCurrentDirectory(std::u16string_view path) override {
    const std::u16string folder(path);
    if (!SetCurrentDirectoryW(wide(folder))) {
      throw EngineError(u"フォルダ " + folder + u" に移動できません。 " +
                        systemReason(GetLastError()));
    }
  }

  std::u16string currentDirectory() override { return processCurrentDirectory(); }
};

}  // namespace

std::u16string processCurrentDirectory() {
  // Asked with no buffer, the call returns the length with the null; the second call returns it
  // without. For C:\work that is 8 and then 7, and the resize drops the null.
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::u16string path(length, u'\0');
  const DWORD written = GetCurrentDirectoryW(length, reinterpret_cast<wchar_t*>(path.data()));
  path.resize(written);
  return path;
}

std::unique_ptr<FileSystem> newWindowsFileSystem() { return std::make_unique<WindowsFileSystem>(); }

}  // namespace sweepkit

#endif  // _WIN32
