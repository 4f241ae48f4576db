// The Windows shell's calls without Qt: the file operation, the open request
// and the default beep, handed to SHFileOperationW, ShellExecuteW and
// MessageBeep exactly as the commands filled them. The Qt shell on Windows
// (shell_windows.cpp) wraps these with its windows' handles; the cross build
// tests them on their own, under Wine.
//
// Every system call goes through a SystemCalls, so tests can record what the
// system would have been handed.
#pragma once

#ifdef _WIN32

// <shellapi.h> needs <windows.h> first.
#include "sweepkit/windows_api.h"
// clang-format off
#include <shellapi.h>
// clang-format on

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/shell/file_operation.h"
#include "sweepkit/shell/open_failure.h"
#include "sweepkit/shell/trash.h"
#include "sweepkit/shell/win32_recycle_bin.h"

#ifndef FOF_WANTNUKEWARNING
#define FOF_WANTNUKEWARNING 0x4000
#endif

namespace sweepkit::shell::win32 {

// The system calls made below; by default the system's own.
struct SystemCalls {
  int(WINAPI* shFileOperation)(LPSHFILEOPSTRUCTW) = &SHFileOperationW;
  HINSTANCE(WINAPI* shellExecute)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT) = &ShellExecuteW;
  BOOL(WINAPI* messageBeep)(UINT) = &MessageBeep;
  DWORD(WINAPI* getFileAttributes)(LPCWSTR) = &GetFileAttributesW;
  int(WINAPI* messageBox)(HWND, LPCWSTR, LPCWSTR, UINT) = &MessageBoxW;
  HANDLE(WINAPI* createFile)
  (LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) = &CreateFileW;
  BOOL(WINAPI* getFileInformationByHandle)
  (HANDLE, LPBY_HANDLE_FILE_INFORMATION) = &GetFileInformationByHandle;
  BOOL(WINAPI* closeHandle)(HANDLE) = &CloseHandle;
};

// Added to every file operation's flags: an item the recycle bin cannot take
// would otherwise be destroyed without a word under FOF_NOCONFIRMATION; with it
// the shell warns and asks first. Such an item is destroyed for good only when
// the user answers yes to that warning: when its drive has no recycle bin (a
// network share, most removable drives), the bin is switched off for its drive,
// or the item is larger than the bin may hold.
inline constexpr FILEOP_FLAGS kNeverDestroySilently = FOF_WANTNUKEWARNING;

// Carries out `record` with SHFileOperationW, owned by `owner` (record.hwnd is
// not read: `owner` is the handle it stands for, null for no owner). The
// record handed over is zeroed, then filled: hwnd = owner, wFunc, pFrom = the
// path list with its own terminator after it (three NULs in memory), pTo,
// fFlags | kNeverDestroySilently, hNameMappings and lpszProgressTitle as
// given (null from every command). Returns the shell's result, 0 on success,
// and kOperationCancelled when the shell reports success although the user
// said no to one of its questions.
// Refuses, without calling the shell and returning kOperationFailed, a request
// that is not FO_DELETE with FOF_ALLOWUNDO and a list of no items.
// The shell would report success for a list naming an item that does not
// exist and move only the items before it, so the items are looked up first.
// When some are missing, one box (missingItemsText) names them: with only an
// OK button when none is left, and the result is kOperationFailed; else it
// asks whether to move the rest. On no nothing moves and the result is
// kOperationCancelled; on yes the shell is handed the list of the items still
// there, with FOF_NOCONFIRMATION added, since the user has just agreed.
// With record.boundFolder set, each item must be that folder, a separator and
// names: every name below the folder is opened in turn (createFile with
// FILE_FLAG_OPEN_REPARSE_POINT, never following one) and an item is outside
// when its path does not start with the folder, climbs out with "..", or
// passes or is a reparse point (a junction or a symbolic link: the shell might
// otherwise act on what it points to). Outside items are named in the same box
// as missing ones (missingItemsText) and never handed to the shell. The
// folders on the way to the items handed over stay open, without delete
// sharing, until the shell returns, so none can be swapped for a link while
// it works. With record.boundIdentity as well, the bound folder is opened
// first (FILE_FLAG_BACKUP_SEMANTICS, its own path followed) and held the same
// way: when it is another folder than that identity, every item is outside.
int fileOperation(HWND owner, const FileOperationRecord& record, const SystemCalls& calls = {});

// ShellExecuteW(owner, verb, file, parameters, directory, showCommand), each
// text NUL-terminated; an empty text is passed as an empty text, never null.
// Returns ShellExecuteW's result: above 32 when the file was handed to a
// program, else the reason it was not (openFailureOfResult).
INT_PTR execute(HWND owner, std::u16string_view verb, std::u16string_view file,
                std::u16string_view parameters, std::u16string_view directory, int showCommand,
                const SystemCalls& calls = {});

// What a failed execute's result says went wrong: a missing file or folder,
// or (for every other result) no program for that kind of file.
OpenFailure openFailureOfResult(INT_PTR result);

// What replaceFile did.
struct Replacement {
  int result = kOperationFailed;  // 0 when the file was replaced
  // Why not, in Japanese, when it failed.
  std::u16string reason;
  // The file as it was, in the recycle bin (when the lookup found it).
  std::vector<RecycledItem> recycled;
};

// Replaces the file `path` (a full path below `boundFolder`, reached as
// fileOperation reaches a bound item: never through a reparse point) with
// `bytes`, without asking. First `bytes` are written to a new file beside it
// ("<name>.sweepkit-<n>.tmp"); then the file as it was moves to the recycle
// bin (calls.shFileOperation, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT
// | FOF_NOERRORUI | kNeverDestroySilently, owned by `owner`); then the new
// file is renamed to `path` and given the old one's attributes. On failure
// nothing is lost: before the move the new file is removed and the old one
// is untouched; when the rename fails, the old file is put back from the
// recycle bin and the new one removed, or, when it cannot be put back, the
// new file stays and the reason names it.
// With `boundIdentity`, a `boundFolder` that is now another folder refuses it
// as outside the folder, as fileOperation does.
Replacement replaceFile(HWND owner, std::u16string_view path, std::string_view bytes,
                        std::u16string_view boundFolder,
                        const std::optional<FolderIdentity>& boundIdentity = std::nullopt,
                        const SystemCalls& calls = {});

// The identity of the folder `folder` leads to now: its volume serial number
// and file index (GetFileInformationByHandle on a handle opened with
// FILE_FLAG_BACKUP_SEMANTICS); none when it cannot be opened as a folder.
std::optional<FolderIdentity> folderIdentity(std::u16string_view folder,
                                             const SystemCalls& calls = {});

// MessageBeep(0): the system's default sound.
void beep(const SystemCalls& calls = {});

}  // namespace sweepkit::shell::win32

#endif  // _WIN32
