// The shell on Windows: the Qt-free calls of win32_shell.h, given the handle
// of the window that owns each request. The Windows shell shows its own
// confirmation, progress and error windows.
#include <QWidget>
#include <memory>

#include "sweepkit/shell/message_box.h"
#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/shell.h"
#include "sweepkit/shell/win32_shell.h"

namespace sweepkit::shell {
namespace {

// A widget's native window; null (no owner) stands for the application's own window.
HWND ownerHandle(QWidget* owner) {
  return owner ? reinterpret_cast<HWND>(owner->winId()) : nullptr;
}

class WindowsShell : public Shell {
 public:
  int fileOperation(const FileOperationRecord& record) override {
    return win32::fileOperation(ownerHandle(record.hwnd), record);
  }

  // A file the shell could not hand to a program is named in a box, with what to do.
  void execute(QWidget* owner, std::u16string_view verb, std::u16string_view file,
               std::u16string_view parameters, std::u16string_view directory,
               int showCommand) override {
    const INT_PTR result =
        win32::execute(ownerHandle(owner), verb, file, parameters, directory, showCommand);
    if (result > 32) return;
    const std::u16string text = openFailedText(file, win32::openFailureOfResult(result));
    showMessageBox(
        owner, QMessageBox::Warning, QString::fromUtf16(kBoxTitle.data(), kBoxTitle.size()),
        QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())), BoxButtons::Ok);
  }

  void beep() override { win32::beep(); }
};

}  // namespace

std::unique_ptr<Shell> newNativeShell() { return std::make_unique<WindowsShell>(); }

}  // namespace sweepkit::shell
