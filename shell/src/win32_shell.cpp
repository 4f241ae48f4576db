/*
 * Moves items to the recycle bin, opens files and replaces a file's contents through the Windows
 * shell. fileOperation and replaceFile first walk from a bound folder to the item with
 * placeWithin, and compare the folder with an identity taken earlier by folderIdentity, if there
 * is one. Folders opened on the way stay in a HeldFolders until the operation returns, so the
 * check and the shell call happen under the same open handles. Many system calls go through the
 * SystemCalls argument, but writeBeside, the renames and the deletions call Windows directly.
 */
#include "sweepkit/shell/win32_shell.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/path_list.h"
#include "sweepkit/text.h"
#include "sweepkit/windows_api.h"

// The system's macros stand in for our constants here; they must agree.
static_assert(FO_DELETE == 0x0003 && FOF_ALLOWUNDO == 0x0040 && FOF_NOCONFIRMATION == 0x0010 &&
              SW_SHOW == 5 && MB_OK == 0);

namespace sweepkit::shell::win32 {
namespace {

// Where an item stands relative to the folder it must stay inside.
enum class Place { Present, Missing, Outside };

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The folders on the way to the items, held open until the shell is done.
class HeldFolders {
 public:
  // Keeps only a reference, so `calls` has to outlive this object: the destructor still closes
  // handles through it.
  explicit HeldFolders(const SystemCalls& calls) : m_calls(calls) {}
  // A copy would close the same handles a second time.
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;
  ~HeldFolders() {
    for (HANDLE handle : m_handles) m_calls.closeHandle(handle);
  }
  void hold(HANDLE handle) { m_handles.push_back(handle); }

 private:
  const SystemCalls& m_calls;
  std::vector<HANDLE> m_handles;
};

// Reaches `item` from `folder` one name at a time; see fileOperation.
Place placeWithin(std::u16string_view folder, std::u16string_view item, const SystemCalls& calls,
                  HeldFolders& held) {
  while (!folder.empty() && isSeparator(folder.back())) folder.remove_suffix(1);
  // The comparison is exact, so a different letter case counts as outside. The separator test
  // keeps out neighbours with the same beginning: for the folder C:\site, the item C:\site2\a.htm
  // has a 2 where the separator must be. The folder itself is not accepted as an item either.
  if (folder.empty() || item.size() <= folder.size() || item.substr(0, folder.size()) != folder ||
      !isSeparator(item[folder.size()])) {
    return Place::Outside;
  }
  std::vector<std::u16string_view> names;
  std::u16string_view rest = item.substr(folder.size() + 1);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    const std::u16string_view name = rest.substr(0, end);
    if (name == u"..") return Place::Outside;
    if (!name.empty() && name != u".") names.push_back(name);
    // The last name has no separator after it, so end + 1 would be one more than what remains.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  if (names.empty()) return Place::Outside;

  std::u16string path(folder);
  std::vector<HANDLE> opened;
  for (std::size_t i = 0; i < names.size(); ++i) {
    path += u'\\';
    path += names[i];
    const bool last = i + 1 == names.size();
    // A folder on the way may not be renamed or removed while it is held.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | (last ? FILE_SHARE_DELETE : 0);
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction itself instead of its target, and
    // CreateFileW needs FILE_FLAG_BACKUP_SEMANTICS to open a folder at all.
    const HANDLE handle =
        calls.createFile(wide(path), FILE_READ_ATTRIBUTES, sharing, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // Read before the handles are closed, because closing may change the last error.
      const DWORD error = GetLastError();
      for (HANDLE h : opened) calls.closeHandle(h);
      // What cannot be opened for another reason is handed on: the shell reports it.
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Place::Missing
                                                                            : Place::Present;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool reparse = calls.getFileInformationByHandle(handle, &information) &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // The item itself is closed at once, since the shell has yet to move it; only the folders
    // above it stay open.
    if (last || reparse) {
      calls.closeHandle(handle);
    } else {
      opened.push_back(handle);
    }
    // A reparse point at any step, the item included, counts as outside, because the path through
    // it may end in another folder.
    if (reparse) {
      for (HANDLE h : opened) calls.closeHandle(h);
      return Place::Outside;
    }
  }
  for (HANDLE h : opened) held.hold(h);
  return Place::Present;
}

// The identity of the folder `folder` leads to (reparse points in its own
// path followed, as the user chose it); its handle goes to `held` when given,
// so that it is neither renamed nor removed meanwhile. None when it cannot be
// opened as a folder.
std::optional<FolderIdentity> openedIdentity(std::u16string_view folder, const SystemCalls& calls,
                                             HeldFolders* held) {
  std::u16string path(folder);
  while (path.size() > 1 && isSeparator(path.back())) path.pop_back();
  if (path.empty()) return std::nullopt;
  if (path.size() == 2 && path[1] == u':') path += u'\\';
  const HANDLE handle =
      calls.createFile(wide(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  std::optional<FolderIdentity> identity;
  if (calls.getFileInformationByHandle(handle, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // The two halves form one 64-bit index: a high part of 1 and a low part of 2 give 0x100000002.
    // The volume's serial number is needed beside it, as an index is unique only within its
    // volume.
    identity = FolderIdentity{
        information.dwVolumeSerialNumber,
        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
  }
  // The handle changes owner even when no identity was found, so it is closed exactly once either
  // way.
  if (held) {
    held->hold(handle);
  } else {
    calls.closeHandle(handle);
  }
  return identity;
}

// True when `folder` leads to another folder than `identity` now (or to none).
bool swappedSince(std::u16string_view folder, const std::optional<FolderIdentity>& identity,
                  const SystemCalls& calls, HeldFolders& held) {
  // Without a recorded identity nothing is compared and the answer is false. With one, a folder
  // that cannot be opened yields no identity, which differs from it and so counts as swapped.
  return identity && openedIdentity(folder, calls, &held) != identity;
}

}  // namespace

// Closes its handle before returning, so the value describes the folder at that moment only.
std::optional<FolderIdentity> folderIdentity(std::u16string_view folder, const SystemCalls& calls) {
  return openedIdentity(folder, calls, nullptr);
}

// Sorts the items, asks the user about those that cannot go along, and passes the rest to the
// shell in one call. With a bound folder each item goes through placeWithin; without one only its
// attributes are looked up, and none can be outside.
int fileOperation(HWND owner, const FileOperationRecord& record, const SystemCalls& calls) {
  // Only a move to the recycle bin is ever asked for; a request that could
  // delete outright, or that names nothing, is refused before the shell sees it.
  if (record.wFunc != FO_DELETE || (record.fFlags & FOF_ALLOWUNDO) == 0) return kOperationFailed;
  const std::vector<std::u16string> items = splitPathList(record.pFrom);
  if (items.empty()) return kOperationFailed;
  // Lives to the end of the function, so the folders stay open while the question is shown and
  // while the shell works.
  HeldFolders held(calls);
  // Another folder at the surveyed folder's path: nothing in it moves.
  const bool swapped = !record.boundFolder.empty() &&
                       swappedSince(record.boundFolder, record.boundIdentity, calls, held);
  std::vector<std::u16string> present, missing, outside;
  for (const std::u16string& item : items) {
    if (swapped) {
      outside.push_back(item);
      continue;
    }
    if (record.boundFolder.empty()) {
      (calls.getFileAttributes(wide(item)) == INVALID_FILE_ATTRIBUTES ? missing : present)
          .push_back(item);
      continue;
    }
    switch (placeWithin(record.boundFolder, item, calls, held)) {
      case Place::Present:
        present.push_back(item);
        break;
      case Place::Missing:
        missing.push_back(item);
        break;
      case Place::Outside:
        outside.push_back(item);
        break;
    }
  }
  // If all items are present, the caller's list is passed on unchanged. If one of three is
  // missing, the user is asked about the other two, and a yes rebuilds the list with just those.
  // If none is present there is nothing to ask, and the call fails after a warning.
  std::u16string pathList = record.pFrom;
  FILEOP_FLAGS flags = static_cast<FILEOP_FLAGS>(record.fFlags | kNeverDestroySilently);
  if (!missing.empty() || !outside.empty()) {
    const std::u16string text = missingItemsText(missing, outside, present.size());
    if (present.empty()) {
      calls.messageBox(owner, wide(text), wide(std::u16string(kMissingItemsErrorTitle)),
                       MB_OK | MB_ICONWARNING);
      return kOperationFailed;
    }
    if (calls.messageBox(owner, wide(text), wide(std::u16string(kMissingItemsQuestionTitle)),
                         MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return kOperationCancelled;
    }
    pathList = makePathList(present);
    // The user has just agreed to this move, so the shell need not ask for the same confirmation
    // again.
    flags |= FOF_NOCONFIRMATION;
  }
  SHFILEOPSTRUCTW operation;
  ZeroMemory(&operation, sizeof operation);
  operation.hwnd = owner;
  operation.wFunc = record.wFunc;
  // The structure holds a bare pointer, so pathList must stay alive and unchanged until the shell
  // call returns.
  operation.pFrom = wide(pathList);
  operation.pTo = reinterpret_cast<const wchar_t*>(record.pTo);
  operation.fFlags = flags;
  operation.hNameMappings = record.hNameMappings;
  operation.lpszProgressTitle = reinterpret_cast<const wchar_t*>(record.lpszProgressTitle);
  const int result = calls.shFileOperation(&operation);
  // The shell returns 0 also when the user said no to one of its questions
  // (the warning before an item that cannot be recycled, the confirmation):
  // then not everything moved, and the caller must not hear success.
  if (result == 0 && operation.fAnyOperationsAborted) return kOperationCancelled;
  return result;
}

INT_PTR execute(HWND owner, std::u16string_view verb, std::u16string_view file,
                std::u16string_view parameters, std::u16string_view directory, int showCommand,
                const SystemCalls& calls) {
  // A view need not end in a null, while ShellExecuteW reads null-terminated strings; the copies
  // supply the terminator.
  const std::u16string wideVerb(verb), wideFile(file), wideParameters(parameters),
      wideDirectory(directory);
  return reinterpret_cast<INT_PTR>(calls.shellExecute(owner, wide(wideVerb), wide(wideFile),
                                                      wide(wideParameters), wide(wideDirectory),
                                                      showCommand));
}

// Meant for results of 32 and below, with which ShellExecuteW reports failure. A greater value
// would also come out as NoProgram, so callers test for success first.
OpenFailure openFailureOfResult(INT_PTR result) {
  switch (result) {
    case 0:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return OpenFailure::FileMissing;
    default:
      return OpenFailure::NoProgram;
  }
}

namespace {

// Writes `bytes` to a new file beside `path`; its name, or none.
std::optional<std::u16string> writeBeside(const std::u16string& path, std::string_view bytes) {
  // For a.htm the names run from a.htm.sweepkit-1.tmp to a.htm.sweepkit-99.tmp. CREATE_NEW fails
  // on a name in use, so an existing file is not overwritten; any other error ends the search.
  for (int n = 1; n < 100; ++n) {
    const std::u16string temporary =
        path + u".sweepkit-" + utf8ToUtf16(std::to_string(n)) + u".tmp";
    HANDLE file = CreateFileW(wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return std::nullopt;
    }
    bool written = true;
    // Writes at most 1 MiB at a time, which keeps the size within a DWORD: 2.5 MiB takes two full
    // chunks and one of 524288 bytes. Empty input skips the loop and leaves an empty file.
    for (std::size_t at = 0; written && at < bytes.size();) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
      DWORD done = 0;
      // A write that succeeds with 0 bytes counts as a failure, as the loop would otherwise not
      // advance.
      written = WriteFile(file, bytes.data() + at, chunk, &done, nullptr) && done > 0;
      at += done;
    }
    // The calls stand left of && so that they run even after a failed write. The file was opened
    // without sharing, so it has to be closed before it can be renamed or deleted.
    written = FlushFileBuffers(file) && written;
    written = CloseHandle(file) && written;
    if (written) return temporary;
    DeleteFileW(wide(temporary));
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// The new bytes are written in full before the old file is touched, so a full disk leaves the old
// file in place. Then the old file is recycled and the new one takes its name. An empty bound
// folder is refused, as placeWithin finds everything outside it.
Replacement replaceFile(HWND owner, std::u16string_view path, std::string_view bytes,
                        std::u16string_view boundFolder,
                        const std::optional<FolderIdentity>& boundIdentity,
                        const SystemCalls& calls) {
  Replacement outcome;
  const std::u16string target(path);
  HeldFolders held(calls);
  const Place place = swappedSince(boundFolder, boundIdentity, calls, held)
                          ? Place::Outside
                          : placeWithin(boundFolder, target, calls, held);
  switch (place) {
    case Place::Outside:
      outcome.reason = std::u16string(kOutsideFolderReason);
      return outcome;
    case Place::Missing:
      outcome.reason = u"ファイルがありません。";
      return outcome;
    case Place::Present:
      break;
  }
  // Read now because the old file is gone by the time its attributes are put on the new one.
  const DWORD attributes = calls.getFileAttributes(wide(target));
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    outcome.reason = u"ファイルではありません。";
    return outcome;
  }
  const std::optional<std::u16string> temporary = writeBeside(target, bytes);
  if (!temporary) {
    outcome.reason = u"同じフォルダに新しいファイルを書けません。";
    return outcome;
  }
  // Taken before the move, so that the comparison afterwards can tell the new recycle bin item
  // from older ones.
  const std::vector<RecycledItem> before = recycledItems({target});
  const std::u16string pathList = makePathList({target});
  SHFILEOPSTRUCTW operation;
  ZeroMemory(&operation, sizeof operation);
  operation.hwnd = owner;
  operation.wFunc = FO_DELETE;
  operation.pFrom = wide(pathList);
  operation.fFlags = static_cast<FILEOP_FLAGS>(FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT |
                                               FOF_NOERRORUI | kNeverDestroySilently);
  const int result = calls.shFileOperation(&operation);
  // With the shell's error windows turned off, a zero result is not enough: the name must also be
  // free.
  if (result != 0 || operation.fAnyOperationsAborted ||
      calls.getFileAttributes(wide(target)) != INVALID_FILE_ATTRIBUTES) {
    DeleteFileW(wide(*temporary));
    outcome.reason = u"ごみ箱に移動できません。";
    return outcome;
  }
  outcome.recycled = newlyRecycled(before, recycledItems({target}));
  // Without MOVEFILE_REPLACE_EXISTING this fails if another file has taken the name meanwhile.
  if (!MoveFileExW(wide(*temporary), wide(target), MOVEFILE_WRITE_THROUGH)) {
    // The old file is put back only if exactly one new item was found; with none or several it is
    // unclear which to restore. The temporary file is then kept, and the reason names it.
    const bool putBack =
        outcome.recycled.size() == 1 &&
        restoreRecycledItem(outcome.recycled.front()).status == RestoreStatus::Restored;
    if (putBack) {
      DeleteFileW(wide(*temporary));
      outcome.reason = u"新しい内容をこの名前にできません。";
    } else {
      outcome.reason =
          u"新しい内容をこの名前にできません。元のファイルはごみ箱にあり、新しい内容は「" +
          *temporary + u"」にあります。";
    }
    outcome.recycled.clear();
    return outcome;
  }
  // Other attributes are left out: 0x821, a compressed read-only file with the archive bit, is
  // reduced to 0x21.
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE;
  if ((attributes & kKept) != 0) SetFileAttributesW(wide(target), attributes & kKept);
  // Set only here; each earlier return leaves the default result and gives a reason.
  outcome.result = 0;
  return outcome;
}

void beep(const SystemCalls& calls) { calls.messageBeep(MB_OK); }

}  // namespace sweepkit::shell::win32
