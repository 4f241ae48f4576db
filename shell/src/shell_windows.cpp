// The shell on Windows: the Qt-free calls of win32_shell.h, given the handle
// of the window that owns each request. The Windows shell shows its own
// confirmation, progress and error windows.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sweepkit/shell/message_box.h"
#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/path_list.h"
#include "sweepkit/shell/shell.h"
#include "sweepkit/shell/win32_shell.h"
#include "sweepkit/text.h"
#include "sweepkit/windows_api.h"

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
  // The items gone from their place afterwards are the last move, which undo
  // puts back: each as the recycle bin item that the move added for it.
  int fileOperation(const FileOperationRecord& record) override {
    const std::vector<std::u16string> items = splitPathList(record.pFrom);
    const bool recycles = record.wFunc == FO_DELETE && (record.fFlags & FOF_ALLOWUNDO) != 0;
    const std::vector<win32::RecycledItem> before =
        recycles ? win32::recycledItems(items) : std::vector<win32::RecycledItem>{};
    const int result = win32::fileOperation(ownerHandle(record.hwnd), record);
    std::vector<std::u16string> gone;
    if (recycles) {
      for (const std::u16string& item : items) {
        if (GetFileAttributesW(wide(item)) == INVALID_FILE_ATTRIBUTES) {
          gone.push_back(item);
        }
      }
    }
    if (!gone.empty()) {
      const std::vector<win32::RecycledItem> added =
          win32::newlyRecycled(before, win32::recycledItems(gone));
      m_lastMove.clear();
      for (const std::u16string& item : gone) m_lastMove.push_back({item, addedFor(item, added)});
      m_replacement.reset();
    }
    return result;
  }

  bool canUndoLastMove() const override { return !m_lastMove.empty(); }

  UndoOutcome undoLastMove(QWidget* owner) override {
    // A file written in place of the one moved frees the name for it while
    // it holds what was written: it steps aside, and once the file as it was
    // is back it goes to the recycle bin (else it returns to its name).
    std::optional<std::u16string> aside;
    if (m_replacement) {
      const std::optional<std::string> now = win32::readWholeFile(m_replacement->path);
      if (now && *now == m_replacement->bytes) aside = stepAside(m_replacement->path);
    }
    UndoOutcome outcome;
    std::vector<std::u16string> taken;
    std::vector<std::pair<std::u16string, std::u16string>> failed;
    std::vector<Moved> left;
    for (Moved& item : m_lastMove) {
      const RestoreOutcome restore = item.recycled ? win32::restoreRecycledItem(*item.recycled)
                                                   : win32::restoreFromRecycleBin(item.path);
      if (restore.status == RestoreStatus::Restored) {
        outcome.restored.push_back(item.path);
        continue;
      }
      if (restore.status == RestoreStatus::OriginTaken) {
        taken.push_back(item.path);
      } else {
        failed.emplace_back(item.path, restore.reason);
      }
      outcome.left.push_back(item.path);
      left.push_back(std::move(item));
    }
    m_lastMove = std::move(left);
    if (aside) {
      if (outcome.left.empty()) {
        FileOperationRecord record;
        record.wFunc = FO_DELETE;
        record.pFrom = makePathList({*aside});
        record.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION;
        (void)win32::fileOperation(ownerHandle(owner), record);
      } else {
        MoveFileExW(wide(*aside), wide(m_replacement->path), 0);
      }
    }
    if (m_lastMove.empty()) m_replacement.reset();
    if (!outcome.left.empty()) {
      const std::u16string text = leftInTrashText(taken, failed, outcome.restored.size());
      showMessageBox(owner, QMessageBox::Warning, qText(kBoxTitle), qText(text), BoxButtons::Ok);
    }
    return outcome;
  }

  // As Shell::replaceFile, through win32::replaceFile; a failure is named in a box.
  int replaceFile(QWidget* owner, std::u16string_view path, std::string_view bytes,
                  std::u16string_view boundFolder,
                  const std::optional<FolderIdentity>& boundIdentity = std::nullopt) override {
    const win32::Replacement replaced =
        win32::replaceFile(ownerHandle(owner), path, bytes, boundFolder, boundIdentity);
    if (replaced.result != 0) {
      const std::u16string text =
          u"「" + std::u16string(path) + u"」を書き換えられません。 " + replaced.reason;
      showMessageBox(owner, QMessageBox::Warning, qText(kBoxTitle), qText(text), BoxButtons::Ok);
      return kOperationFailed;
    }
    m_lastMove = {{std::u16string(path), addedFor(path, replaced.recycled)}};
    m_replacement = Replaced{std::u16string(path), std::string(bytes)};
    return 0;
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

  std::optional<FolderIdentity> folderIdentity(std::u16string_view folder) const override {
    return win32::folderIdentity(folder);
  }

  void beep() override { win32::beep(); }

 private:
  struct Moved {
    std::u16string path;  // the item as the command named it
    // The recycle bin item it became; none when the lookup did not find it
    // (undo then takes the newest item from its path).
    std::optional<win32::RecycledItem> recycled;
  };
  struct Replaced {
    std::u16string path;
    std::string bytes;
  };

  // Renames the file `path` to a free name beside it; that name, or none.
  static std::optional<std::u16string> stepAside(const std::u16string& path) {
    for (int n = 1; n < 100; ++n) {
      const std::u16string name = path + u".sweepkit-" + utf8ToUtf16(std::to_string(n)) + u".tmp";
      if (MoveFileExW(wide(path), wide(name), 0)) return name;
      if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return std::nullopt;
  }

  // The one item of `added` recycled from `path`; none unless exactly one.
  static std::optional<win32::RecycledItem> addedFor(
      std::u16string_view path, const std::vector<win32::RecycledItem>& added) {
    std::optional<win32::RecycledItem> found;
    for (const win32::RecycledItem& item : added) {
      if (CompareStringOrdinal(reinterpret_cast<LPCWCH>(item.originalPath.data()),
                               static_cast<int>(item.originalPath.size()),
                               reinterpret_cast<LPCWCH>(path.data()), static_cast<int>(path.size()),
                               TRUE) != CSTR_EQUAL) {
        continue;
      }
      if (found) return std::nullopt;
      found = item;
    }
    return found;
  }

  std::vector<Moved> m_lastMove;
  // The file replaceFile wrote in the place of the last move's one item.
  std::optional<Replaced> m_replacement;
};

}  // namespace

std::unique_ptr<Shell> newNativeShell() { return std::make_unique<WindowsShell>(); }

}  // namespace sweepkit::shell
