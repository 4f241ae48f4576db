#include "sweepkit/shell/win32_shell.h"

#include <string>
#include <vector>

#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/path_list.h"

// The system's macros stand in for our constants here; they must agree.
static_assert(FO_DELETE == 0x0003 && FOF_ALLOWUNDO == 0x0040 && FOF_NOCONFIRMATION == 0x0010 &&
              SW_SHOW == 5 && MB_OK == 0);
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the shell's texts are UTF-16");

namespace sweepkit::shell::win32 {
namespace {

const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace

int fileOperation(HWND owner, const FileOperationRecord& record, const SystemCalls& calls) {
  // Only a move to the recycle bin is ever asked for; a request that could
  // delete outright, or that names nothing, is refused before the shell sees it.
  if (record.wFunc != FO_DELETE || (record.fFlags & FOF_ALLOWUNDO) == 0) return kOperationFailed;
  const std::vector<std::u16string> items = splitPathList(record.pFrom);
  if (items.empty()) return kOperationFailed;
  std::vector<std::u16string> present, missing;
  for (const std::u16string& item : items) {
    (calls.getFileAttributes(wide(item)) == INVALID_FILE_ATTRIBUTES ? missing : present)
        .push_back(item);
  }
  std::u16string pathList = record.pFrom;
  FILEOP_FLAGS flags = static_cast<FILEOP_FLAGS>(record.fFlags | kNeverDestroySilently);
  if (!missing.empty()) {
    const std::u16string text = missingItemsText(missing, present.size());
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
    flags |= FOF_NOCONFIRMATION;
  }
  SHFILEOPSTRUCTW operation;
  ZeroMemory(&operation, sizeof operation);
  operation.hwnd = owner;
  operation.wFunc = record.wFunc;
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
  const std::u16string wideVerb(verb), wideFile(file), wideParameters(parameters),
      wideDirectory(directory);
  return reinterpret_cast<INT_PTR>(calls.shellExecute(owner, wide(wideVerb), wide(wideFile),
                                                      wide(wideParameters), wide(wideDirectory),
                                                      showCommand));
}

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

void beep(const SystemCalls& calls) { calls.messageBeep(MB_OK); }

}  // namespace sweepkit::shell::win32
