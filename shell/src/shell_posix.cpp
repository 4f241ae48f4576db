// The shell on POSIX hosts. The trash, the opener and the beep stand in for the
// Windows shell's calls; the windows the Windows shell would show (confirmation,
// errors) are asked of the confirmer and the error reporter.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdlib>
#include <memory>

#include "sweepkit/shell/desktop_opener.h"
#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/path_list.h"
#include "sweepkit/shell/posix_shell.h"
#include "sweepkit/shell/trash.h"
#include "sweepkit/text.h"

namespace sweepkit::shell {
namespace {

QString qText(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string ownName(std::u16string_view path) {
  while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
  const std::size_t slash = path.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool askInMessageBox(QWidget* owner, const std::vector<std::u16string>& items) {
  const auto answer =
      QMessageBox::question(owner, QStringLiteral(u"ごみ箱に移動"), qText(confirmationText(items)),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  return answer == QMessageBox::Yes;
}

bool askAboutMissingInMessageBox(QWidget* owner, const std::u16string& question) {
  const auto answer =
      QMessageBox::question(owner, qText(kMissingItemsQuestionTitle), qText(question),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
  return answer == QMessageBox::Yes;
}

void showInMessageBox(QWidget* owner, const std::u16string& message) {
  QMessageBox::warning(owner, QStringLiteral(u"エラー"), qText(message));
}

std::u16string currentDirectory() {
  char* cwd = ::getcwd(nullptr, 0);
  if (!cwd) return u"/";
  const std::u16string result = fromNativeName(cwd);
  std::free(cwd);
  return result;
}

bool isOpenVerb(std::u16string_view verb) {
  if (verb.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char16_t c = verb[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != u"open"[i]) return false;
  }
  return true;
}

}  // namespace

std::u16string confirmationText(const std::vector<std::u16string>& items) {
  if (items.size() == 1) return u"「" + ownName(items.front()) + u"」をごみ箱に移動しますか?";
  return utf8ToUtf16(std::to_string(items.size())) + u" 個の項目をごみ箱に移動しますか?";
}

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

  std::vector<std::u16string> present, missing;
  for (const std::u16string& item : items) {
    struct stat st {};
    const std::string native = toNativeName(item);
    const bool exists = !native.empty() && ::lstat(native.c_str(), &st) == 0;
    (exists ? present : missing).push_back(item);
  }
  if (!missing.empty()) {
    const std::u16string text = missingItemsText(missing, present.size());
    if (present.empty()) {
      m_reportError(record.hwnd, text);
      return kOperationFailed;
    }
    if (!m_askAboutMissing(record.hwnd, text)) return kOperationCancelled;
  } else if ((record.fFlags & FOF_NOCONFIRMATION) == 0 && !m_confirmer(record.hwnd, items)) {
    return kOperationCancelled;
  }

  std::u16string errors;
  for (const std::u16string& item : present) {
    const TrashOutcome outcome = moveToTrash(toNativeName(item));
    if (outcome.moved) continue;
    if (!errors.empty()) errors += u"\n";
    errors += u"「" + item + u"」をごみ箱に移動できません。 " + outcome.reason;
  }
  if (!errors.empty()) {
    m_reportError(record.hwnd, errors);
    return kOperationFailed;
  }
  return 0;
}

void PosixShell::execute(QWidget* owner, std::u16string_view verb, std::u16string_view file,
                         std::u16string_view parameters, std::u16string_view directory,
                         int /*showCommand*/) {
  if (!isOpenVerb(verb) || !parameters.empty()) return;
  const std::vector<std::string> argv = openerArgv(file, directory, currentDirectory());
  if (argv.empty()) return;
  if (!m_launch(argv)) {
    m_reportError(owner, u"「" + std::u16string(file) + u"」を開くプログラム " +
                             utf8ToUtf16(kDesktopOpener) + u" を起動できません。");
  }
}

void PosixShell::beep() { QApplication::beep(); }

std::unique_ptr<Shell> newNativeShell() { return std::make_unique<PosixShell>(); }

}  // namespace sweepkit::shell
