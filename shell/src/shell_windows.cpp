// The shell on Windows: the operation record and the open request go to the
// Windows shell's own calls exactly as the commands filled them. The shell
// shows its own confirmation, progress and error windows.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// <shellapi.h> needs <windows.h> first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#ifndef FOF_WANTNUKEWARNING
#define FOF_WANTNUKEWARNING 0x4000
#endif

#include <QWidget>
#include <memory>
#include <string>

#include "sweepkit/shell/path_list.h"
#include "sweepkit/shell/shell.h"

// The system's macros stand in for our constants here; they must agree.
static_assert(FO_DELETE == 0x0003 && FOF_ALLOWUNDO == 0x0040 && FOF_NOCONFIRMATION == 0x0010 &&
              SW_SHOW == 5);
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the shell's texts are UTF-16");

namespace sweepkit::shell {
namespace {

HWND ownerHandle(QWidget* owner) {
  return owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr;
}

// A NUL-terminated wide copy of `text`; an empty text stays a text (not a null).
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

class WindowsShell : public Shell {
 public:
  int fileOperation(const FileOperationRecord& record) override {
    // Only a move to the recycle bin is ever asked for; a request that could
    // delete outright, or that names nothing, is refused before the shell sees it.
    if (record.wFunc != FO_DELETE || (record.fFlags & FOF_ALLOWUNDO) == 0 ||
        splitPathList(record.pFrom).empty()) {
      return kOperationFailed;
    }
    SHFILEOPSTRUCTW operation;
    ZeroMemory(&operation, sizeof operation);
    operation.hwnd = ownerHandle(record.hwnd);
    operation.wFunc = record.wFunc;
    // The list's own terminator follows its NUL pair: three NULs in memory.
    operation.pFrom = reinterpret_cast<const wchar_t*>(record.pFrom.c_str());
    operation.pTo = reinterpret_cast<const wchar_t*>(record.pTo);
    // An item that cannot be recycled (too large, a drive without a recycle
    // bin) would be destroyed instead: make the shell warn and ask first, even
    // when no confirmation was asked for.
    operation.fFlags = static_cast<FILEOP_FLAGS>(record.fFlags | FOF_WANTNUKEWARNING);
    operation.hNameMappings = record.hNameMappings;
    operation.lpszProgressTitle = reinterpret_cast<const wchar_t*>(record.lpszProgressTitle);
    return SHFileOperationW(&operation);
  }

  void execute(QWidget* owner, std::u16string_view verb, std::u16string_view file,
               std::u16string_view parameters, std::u16string_view directory,
               int showCommand) override {
    const std::wstring wideVerb = wide(verb);
    const std::wstring wideFile = wide(file);
    const std::wstring wideParameters = wide(parameters);
    const std::wstring wideDirectory = wide(directory);
    ShellExecuteW(ownerHandle(owner), wideVerb.c_str(), wideFile.c_str(), wideParameters.c_str(),
                  wideDirectory.c_str(), showCommand);
  }

  void beep() override { MessageBeep(MB_OK); }
};

}  // namespace

std::unique_ptr<Shell> newNativeShell() { return std::make_unique<WindowsShell>(); }

}  // namespace sweepkit::shell
