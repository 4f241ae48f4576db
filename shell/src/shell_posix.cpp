// The shell on POSIX hosts. The trash, the opener and the beep stand in for the
// Windows shell's calls; the windows the Windows shell would show (confirmation,
// errors) are asked of the confirmer and the error reporter.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include "sweepkit/file_system.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/shell/desktop_opener.h"
#include "sweepkit/shell/item_within.h"
#include "sweepkit/shell/message_box.h"
#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/path_list.h"
#include "sweepkit/shell/posix_shell.h"
#include "sweepkit/shell/replace_within.h"
#include "sweepkit/shell/trash.h"
#include "sweepkit/system_reason.h"
#include "sweepkit/text.h"

namespace sweepkit::shell {
namespace {

// The whole content of the regular file `path` under `folder` (the folder
// `identity`, when given), reached from the folder without passing a link
// (the item reached is left in `*item`); none when it cannot be read.
std::optional<std::string> readWholeWithin(const std::string& folder,
                                           const std::optional<FolderIdentity>& identity,
                                           const std::string& path, ItemWithin* item) {
  *item = reachWithin(folder, path, identity);
  if (item->place != ItemPlace::Inside) return std::nullopt;
  const int fd = ::openat(item->parentFd, item->name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

QString qText(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// `text` as the user reads it in a box: control characters shown visibly.
std::u16string shown(std::u16string_view text) {
  const QString visible = visibleText(qText(text));
  // The units belong to visible, so it has to stay a named local until they are copied.
  return std::u16string(reinterpret_cast<const char16_t*>(visible.utf16()),
                        static_cast<std::size_t>(visible.size()));
}

// Trailing slashes go first, so that /tmp/a/ gives a and not an empty name. A path without a slash
// is returned whole.
std::u16string ownName(std::u16string_view path) {
  while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
  const std::size_t slash = path.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool askInMessageBox(QWidget* owner, const std::vector<std::u16string>& items) {
  return showMessageBox(owner, QMessageBox::Question, qText(kBoxTitle),
                        qText(confirmationText(items)), BoxButtons::YesNo);
}

bool askAboutMissingInMessageBox(QWidget* owner, const std::u16string& question) {
  return showMessageBox(owner, QMessageBox::Question, qText(kMissingItemsQuestionTitle),
                        qText(question), BoxButtons::YesNo);
}

void showInMessageBox(QWidget* owner, const std::u16string& message) {
  showMessageBox(owner, QMessageBox::Warning, qText(kBoxTitle), qText(message), BoxButtons::Ok);
}

std::u16string currentDirectory() {
  std::u16string cwd = processCurrentDirectory();
  // Falls back to the root when the current directory is unknown, so the opener's arguments are
  // built with a directory in either case.
  return cwd.empty() ? u"/" : cwd;
}

bool isOpenVerb(std::u16string_view verb) {
  return equalIgnoringCase(verb, u"open", CaseRule::Ascii);
}

}  // namespace

// One item is named by its last component alone; several are only counted.
std::u16string confirmationText(const std::vector<std::u16string>& items) {
  if (items.size() == 1)
    return u"「" + shown(ownName(items.front())) + u"」をゴミ箱に移動しますか?";
  return utf8ToUtf16(std::to_string(items.size())) + u" 個の項目をゴミ箱に移動しますか?";
}

std::u16string openerMissingText(std::u16string_view file) {
  // The file may arrive quoted, as openInHtmlEditor passes it; the quotes come off before the name
  // is shown.
  if (file.size() >= 2 && file.front() == u'"' && file.back() == u'"') {
    file = file.substr(1, file.size() - 2);
  }
  std::u16string text = u"「" + shown(file) + u"」を開けません。開くためのプログラム " +
                        utf8ToUtf16(kDesktopOpener) + u" を起動できません。";
#if !defined(__APPLE__)
  text += u"\nパッケージ xdg-utils をインストールしてください。";
#endif
  return text;
}

// The questions, the error reports and the launch all go through members. These are the defaults:
// Qt message boxes and a detached process.
PosixShell::PosixShell()
    : m_confirmer(&askInMessageBox),
      m_reportError(&showInMessageBox),
      m_askAboutMissing(&askAboutMissingInMessageBox),
      m_launch(&launchDetached) {}

int PosixShell::fileOperation(const FileOperationRecord& record) {
  // Only a move to the trash is ever carried out; anything else is refused.
  if (record.wFunc != FO_DELETE || (record.fFlags & FOF_ALLOWUNDO) == 0) return kOperationFailed;
  const std::vector<std::u16string> items = splitPathList(record.pFrom);
  if (items.empty()) return kOperationFailed;

  // With a bound folder an item counts as there only when it is reached from
  // that folder without passing a link; one that cannot be reached for another
  // reason is tried, and its move reports why it failed.
  const std::string folder = toNativeName(record.boundFolder);
  std::vector<std::u16string> present, missing, outside;
  for (const std::u16string& item : items) {
    const std::string native = toNativeName(item);
    if (!record.boundFolder.empty()) {
      switch (reachWithin(folder, native, record.boundIdentity).place) {
        case ItemPlace::Inside:
        case ItemPlace::Unreachable:
          present.push_back(item);
          break;
        case ItemPlace::Missing:
          missing.push_back(item);
          break;
        case ItemPlace::Outside:
          outside.push_back(item);
          break;
      }
      continue;
    }
    struct stat st {};
    const bool exists = !native.empty() && ::lstat(native.c_str(), &st) == 0;
    (exists ? present : missing).push_back(item);
  }
  if (!missing.empty() || !outside.empty()) {
    const std::u16string text = missingItemsText(missing, outside, present.size());
    if (present.empty()) {
      m_reportError(record.hwnd, text);
      return kOperationFailed;
    }
    if (!m_askAboutMissing(record.hwnd, text)) return kOperationCancelled;
  } else if ((record.fFlags & FOF_NOCONFIRMATION) == 0 && !m_confirmer(record.hwnd, items)) {
    return kOperationCancelled;
  }

  std::u16string errors;
  std::vector<Trashed> moved;
  for (const std::u16string& item : present) {
    const TrashOutcome outcome =
        record.boundFolder.empty()
            ? moveToTrash(toNativeName(item))
            : moveToTrashWithin(folder, toNativeName(item), record.boundIdentity);
    if (outcome.moved) {
      moved.push_back({item, outcome.trashedPath, outcome.originalPath});
      continue;
    }
    if (!errors.empty()) errors += u"\n";
    errors += u"「" + shown(item) + u"」をゴミ箱に移動できません。 " + outcome.reason;
  }
  if (!moved.empty()) {
    m_lastMove = std::move(moved);
    m_replacementPath.clear();
    m_replacementFolder.clear();
    m_replacementIdentity.reset();
    m_replacementBytes.clear();
  }
  if (!errors.empty()) {
    m_reportError(record.hwnd, errors);
    return kOperationFailed;
  }
  return 0;
}

UndoOutcome PosixShell::undoLastMove(QWidget* owner) {
  UndoOutcome outcome;
  std::vector<Trashed> left;
  std::vector<std::u16string> taken;
  std::vector<std::pair<std::u16string, std::u16string>> failed;
  // A file written in place of the one moved frees the name for it, to the
  // trash, while it holds what was written.
  if (!m_replacementPath.empty()) {
    ItemWithin written;
    const std::optional<std::string> now =
        readWholeWithin(m_replacementFolder, m_replacementIdentity, m_replacementPath, &written);
    if (now && *now == m_replacementBytes) (void)moveReachedToTrash(written);
  }
  for (Trashed& item : m_lastMove) {
    const RestoreOutcome restore = restoreFromTrash(item.trashedPath, item.originalPath);
    if (restore.status == RestoreStatus::Restored) {
      outcome.restored.push_back(item.shownPath);
      continue;
    }
    if (restore.status == RestoreStatus::OriginTaken) {
      taken.push_back(shown(item.shownPath));
    } else {
      failed.emplace_back(shown(item.shownPath), restore.reason);
    }
    outcome.left.push_back(item.shownPath);
    left.push_back(std::move(item));
  }
  m_lastMove = std::move(left);
  if (m_lastMove.empty()) {
    m_replacementPath.clear();
    m_replacementFolder.clear();
    m_replacementIdentity.reset();
    m_replacementBytes.clear();
  }
  if (!outcome.left.empty())
    m_reportError(owner, leftInTrashText(taken, failed, outcome.restored.size()));
  return outcome;
}

int PosixShell::replaceFile(QWidget* owner, std::u16string_view path, std::string_view bytes,
                            std::u16string_view boundFolder,
                            const std::optional<FolderIdentity>& boundIdentity) {
  const std::string native = toNativeName(path);
  const std::string folder = toNativeName(boundFolder);
  const ReplaceOutcome replaced = replaceWithin(folder, native, bytes, {}, boundIdentity);
  if (!replaced.replaced) {
    m_reportError(owner, u"「" + shown(path) + u"」を書き換えられません。 " + replaced.reason);
    return kOperationFailed;
  }
  m_lastMove = {{std::u16string(path), replaced.old.trashedPath, replaced.old.originalPath}};
  m_replacementPath = native;
  m_replacementFolder = folder;
  m_replacementIdentity = boundIdentity;
  m_replacementBytes = std::string(bytes);
  return 0;
}

std::optional<FolderIdentity> PosixShell::folderIdentity(std::u16string_view folder) const {
  return identityOfFolder(toNativeName(folder));
}

// Opens a file with the desktop's program. Another verb, or a call with parameters, is ignored
// without a message.
void PosixShell::execute(QWidget* owner, std::u16string_view verb, std::u16string_view file,
                         std::u16string_view parameters, std::u16string_view directory,
                         int /*showCommand*/) {
  if (!isOpenVerb(verb) || !parameters.empty()) return;
  const std::vector<std::string> argv = openerArgv(file, directory, currentDirectory());
  if (argv.empty()) return;
  // The opener ends on a thread of its own; its failure is told on the application's.
  LaunchFailure onFailure = [report = m_reportError, owner = QPointer<QWidget>(owner),
                             shownFile = shown(fromNativeName(argv.back()))](int status) {
    // The callback holds a copy of the reporter and a QPointer to the owner instead of this, so it
    // can run after the shell or the window is gone. Without an application there is no thread
    // left to show a box on.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(
        application,
        [report, owner, shownFile, status] {
          // Runs later in the application's event loop; owner.data() is null if the window has
          // been destroyed by then.
          report(owner.data(), openFailedText(shownFile, openFailureOfStatus(status)));
        },
        Qt::QueuedConnection);
  };
  // False means that the opener itself did not start, which is told at once. The callback is for
  // an opener that started and then failed.
  if (!m_launch(argv, std::move(onFailure))) m_reportError(owner, openerMissingText(file));
}

void PosixShell::beep() { QApplication::beep(); }

std::unique_ptr<Shell> newNativeShell() { return std::make_unique<PosixShell>(); }

}  // namespace sweepkit::shell
