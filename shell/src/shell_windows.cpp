// The shell on Windows: the Qt-free calls of win32_shell.h, given the handle
// of the window that owns each request. The Windows shell shows its own
// confirmation, progress and error windows.
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "sweepkit/shell/message_box.h"
#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/path_list.h"
#include "sweepkit/shell/shell.h"
#include "sweepkit/shell/win32_shell.h"

namespace sweepkit::shell {
namespace {

QString qText(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// A widget's native window; null (no owner) stands for the application's own window.
HWND ownerHandle(QWidget* owner) {
  return owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr;
}

class WindowsShell : public Shell {
 public:
  // The items gone from their place afterwards are the last move, which undo puts back.
  int fileOperation(const FileOperationRecord& record) override {
    const int result = win32::fileOperation(ownerHandle(record.hwnd), record);
    std::vector<std::u16string> moved;
    if (record.wFunc == FO_DELETE && (record.fFlags & FOF_ALLOWUNDO) != 0) {
      for (const std::u16string& item : splitPathList(record.pFrom)) {
        if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(item.c_str())) ==
            INVALID_FILE_ATTRIBUTES) {
          moved.push_back(item);
        }
      }
    }
    if (!moved.empty()) m_lastMove = std::move(moved);
    return result;
  }

  bool canUndoLastMove() const override { return !m_lastMove.empty(); }

  UndoOutcome undoLastMove(QWidget* owner) override {
    UndoOutcome outcome;
    std::vector<std::u16string> taken;
    std::vector<std::pair<std::u16string, std::u16string>> failed;
    for (const std::u16string& item : m_lastMove) {
      const RestoreOutcome restore = win32::restoreFromRecycleBin(item);
      if (restore.status == RestoreStatus::Restored) {
        outcome.restored.push_back(item);
        continue;
      }
      if (restore.status == RestoreStatus::OriginTaken) {
        taken.push_back(item);
      } else {
        failed.emplace_back(item, restore.reason);
      }
      outcome.left.push_back(item);
    }
    m_lastMove = outcome.left;
    if (!outcome.left.empty()) {
      const std::u16string text = leftInTrashText(taken, failed, outcome.restored.size());
      showMessageBox(owner, QMessageBox::Warning, qText(kBoxTitle), qText(text), BoxButtons::Ok);
    }
    return outcome;
  }

  // A file the shell could not hand to a program is named in a box, with what to do.
  void execute(QWidget* owner, std::u16string_view verb, std::u16string_view file,
               std::u16string_view parameters, std::u16string_view directory,
               int showCommand) override {
    const INT_PTR result =
        win32::execute(ownerHandle(owner), verb, file, parameters, directory, showCommand);
    if (result > 32) return;
    const std::u16string text = openFailedText(file, win32::openFailureOfResult(result));
    showMessageBox(owner, QMessageBox::Warning, qText(kBoxTitle), qText(text), BoxButtons::Ok);
  }

  void beep() override { win32::beep(); }

 private:
  std::vector<std::u16string> m_lastMove;
};

}  // namespace

std::unique_ptr<Shell> newNativeShell() { return std::make_unique<WindowsShell>(); }

}  // namespace sweepkit::shell
