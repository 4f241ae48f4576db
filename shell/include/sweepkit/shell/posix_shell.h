// The shell on POSIX hosts: moves to the trash (trash.h), opens through the
// desktop's opener (desktop_opener.h) and beeps through the application. Where
// the Windows shell shows its own windows (the confirmation before a move, the
// error naming an item that could not be moved), this shell asks its confirmer
// and its error reporter; by default they are Japanese message boxes, and
// tests replace them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/shell/desktop_opener.h"
#include "sweepkit/shell/shell.h"

namespace sweepkit::shell {

// The question asked before moving `items` (texts of full paths) to the trash:
// "「<name>」をゴミ箱に移動しますか?" naming the one item's own name, or
// "<n> 個の項目をゴミ箱に移動しますか?" for n items.
std::u16string confirmationText(const std::vector<std::u16string>& items);

// The error shown when the desktop's opener cannot be started for `file` (the
// text handed to execute, one pair of double quotes around it removed): names
// the file once and, on freedesktop systems, the package that brings the opener.
std::u16string openerMissingText(std::u16string_view file);

class PosixShell : public Shell {
 public:
  // Asks whether `items` may move to the trash; true means yes.
  using Confirmer = std::function<bool(QWidget* owner, const std::vector<std::u16string>& items)>;
  // Shows `message`, an error in Japanese.
  using ErrorReporter = std::function<void(QWidget* owner, const std::u16string& message)>;
  // Asks `question` (missingItemsText: the missing items and whether to move
  // the rest) with yes and no; true means yes.
  using MissingItemsAsker = std::function<bool(QWidget* owner, const std::u16string& question)>;
  // Starts a program detached; see launchDetached.
  using Launcher =
      std::function<bool(const std::vector<std::string>& argv, LaunchFailure onFailure)>;

  // A shell with the default confirmer and error reporter (message boxes owned
  // by the request's owner window) and the real launcher.
  PosixShell();

  void setConfirmer(Confirmer confirmer) { m_confirmer = std::move(confirmer); }
  void setErrorReporter(ErrorReporter reporter) { m_reportError = std::move(reporter); }
  void setMissingItemsAsker(MissingItemsAsker asker) { m_askAboutMissing = std::move(asker); }
  void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }

  // As Shell::fileOperation. The request is checked first: nothing moves and
  // no question is asked when it is not a delete with FOF_ALLOWUNDO or when the
  // list holds no item. When items do not exist, or (with a bound folder) lie
  // outside it or behind a link (see FileOperationRecord::boundFolder), nothing
  // moves before the user has heard which: with none left, the error reporter
  // names them (missingItemsText) and the result is kOperationFailed; else the
  // missing items asker names them and asks whether to move the rest, on "no"
  // nothing moves and the result is kOperationCancelled, and on "yes" the rest
  // move without a further question. With every item there and unless
  // FOF_NOCONFIRMATION is set, the confirmer is asked once for all items; on
  // "no" nothing moves and the result is kOperationCancelled. Then every item
  // is moved with moveToTrash (moveToTrashWithin the bound folder, so a link
  // put in its path after this check still leads nowhere); when any fails,
  // the error reporter is called once naming each such item and its reason,
  // and the result is kOperationFailed.
  int fileOperation(const FileOperationRecord& record) override;

  // As Shell::execute: opens openerArgv(file, directory, current directory)
  // through the launcher. Starts nothing for a verb other than "open" (in any
  // letter case), for non-empty `parameters` or for an empty `file`; reports an
  // error naming `file` when the opener cannot be started, and, once back on
  // the application's thread, when it fails soon after (openFailedText naming
  // the opener's target).
  void execute(QWidget* owner, std::u16string_view verb, std::u16string_view file,
               std::u16string_view parameters, std::u16string_view directory,
               int showCommand) override;

  // QApplication::beep(). REQUIRES: a QApplication exists.
  void beep() override;

  // As Shell: the items of the last fileOperation that moved any go back
  // with restoreFromTrash; the error reporter names those left (leftInTrashText).
  bool canUndoLastMove() const override { return !m_lastMove.empty(); }
  UndoOutcome undoLastMove(QWidget* owner) override;
  // As Shell::replaceFile, through replaceWithin (replace_within.h): the new
  // bytes are written beside the file and take its name once the old file is
  // in the trash, every step through the handle of the file's own folder
  // reached from `boundFolder`; a path that now leaves the folder or passes a
  // link is refused with nothing written. Errors go to the error reporter.
  // The undo reads and moves the file written the same way.
  int replaceFile(QWidget* owner, std::u16string_view path, std::string_view bytes,
                  std::u16string_view boundFolder,
                  const std::optional<FolderIdentity>& boundIdentity = std::nullopt) override;
  // As Shell::folderIdentity, by identityOfFolder (item_within.h).
  std::optional<FolderIdentity> folderIdentity(std::u16string_view folder) const override;

 private:
  struct Trashed {
    std::u16string shownPath;  // the item as the command named it
    std::string trashedPath;
    std::string originalPath;
  };
  std::vector<Trashed> m_lastMove;
  // The file replaceFile wrote in the place of the last move's one item, and
  // what it wrote; empty when the last move was no replacement.
  std::string m_replacementPath;
  // The folder that file was reached from, and the identity it was bound to.
  std::string m_replacementFolder;
  std::optional<FolderIdentity> m_replacementIdentity;
  std::string m_replacementBytes;
  Confirmer m_confirmer;
  ErrorReporter m_reportError;
  MissingItemsAsker m_askAboutMissing;
  Launcher m_launch;
};

}  // namespace sweepkit::shell
