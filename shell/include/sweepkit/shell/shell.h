// The shell: everything the window asks of the operating system's desktop.
// Three requests: move items to the trash with undo (fileOperation), open a
// file or a web address with its associated program (execute), and sound the
// default beep. The window holds a Shell&, so its tests substitute a recording
// fake; newNativeShell() gives the real one for the host (the Windows shell
// calls on Windows, shell_posix elsewhere).
//
// The last batch of items a file operation moved can be put back (undo).
//
// Every call runs on the user-interface thread and returns once the request is
// over (a move) or handed to the desktop (an open); the program opened is never
// waited for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/shell/file_operation.h"

class QWidget;

namespace sweepkit::shell {

// The verb of every open.
inline constexpr std::u16string_view kOpenVerb = u"OPEN";
#ifndef SW_SHOW
// Show command of every open: show the program's window in its current size
// and place. (<windows.h> defines the same name as a macro of the same value.)
inline constexpr int SW_SHOW = 5;
#endif
// The outside HTML editor, a fixed value that no setting changes. Used only on
// Windows: the path cannot exist elsewhere (see Shell::openInHtmlEditor).
inline constexpr std::u16string_view kHtmlEditorPath =
    u"C:\\Program Files (x86)\\IBM Homepage Builder V13\\bin\\hpbpage.exe";

// `text` with one double quote put before it and one after it; nothing inside
// is escaped.
std::u16string quoted(std::u16string_view text);

// What an undo of the last move did.
struct UndoOutcome {
  // Full paths of the items now back where they were.
  std::vector<std::u16string> restored;
  // Full paths of the items that stay in the trash: their place is taken
  // again, or they could not be put back.
  std::vector<std::u16string> left;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Carries out `record`: with wFunc FO_DELETE and FOF_ALLOWUNDO, moves every
  // item of record.pFrom (files and folders alike, each with all it holds) to
  // the trash, where the user can restore it. Unless FOF_NOCONFIRMATION is set
  // the user is asked first. Returns 0 when every item moved. Otherwise returns
  // non-zero: kOperationCancelled when the user declined (nothing moved),
  // kOperationFailed when an item could not be moved (that item stays where it
  // was; the shell has shown its own error naming it) or when the request is
  // refused: an empty list, another operation, or no FOF_ALLOWUNDO.
  // When listed items do not exist, one box names them (missing_items.h) and,
  // if any listed item is still there, asks whether to move those: nothing
  // moves before the user says yes (no: kOperationCancelled); with none there
  // the result is kOperationFailed. Nothing is deleted outright without the
  // user's yes (see win32_shell.h for the one case on Windows).
  virtual int fileOperation(const FileOperationRecord& record) = 0;

  // Asks the desktop to apply `verb` to `file` with its associated program
  // (on Windows, starts `file` when it is a program, with `parameters` as its
  // command line). `file` may be quoted (see quoted()); a name that is not an
  // absolute path is looked up in `directory`, or in the process's current
  // directory when `directory` is empty; a web address is handed over as it is.
  // The program chosen is the desktop's; when the file cannot be handed to
  // one (no program for its kind, a missing file), a box over `owner` names
  // the file and says what to do (openFailedText). On POSIX hosts the only verb is open, and a
  // request with non-empty `parameters` starts nothing: a parameter text is a Windows command line
  // that could only be honoured by splitting it.
  virtual void execute(QWidget* owner, std::u16string_view verb, std::u16string_view file,
                       std::u16string_view parameters, std::u16string_view directory,
                       int showCommand) = 0;

  // Opens the page `pagePath` (a full path, unquoted) for editing. On Windows:
  // execute(owner, kOpenVerb, kHtmlEditorPath, quoted(pagePath), u"", SW_SHOW),
  // the outside HTML editor with the page's quoted path as its one parameter;
  // when the editor is not installed, the page opens with the program set for
  // pages instead: execute(owner, kOpenVerb, quoted(pagePath), u"", u"", SW_SHOW).
  // Elsewhere the editor cannot be installed, so the page is opened with the
  // desktop's default program instead:
  // execute(owner, kOpenVerb, quoted(pagePath), u"", u"", SW_SHOW).
  virtual void openInHtmlEditor(QWidget* owner, std::u16string_view pagePath);

  // Sounds the system's default beep.
  virtual void beep() = 0;

  // True while the items of the last file operation that moved any can be
  // put back by undoLastMove.
  virtual bool canUndoLastMove() const { return false; }
  // Puts every item of the last file operation that moved any (whichever
  // command asked for it) back where it was, without asking. An item whose
  // place holds something again is not put back (nothing is ever replaced);
  // one box over `owner` names every item left in the trash and why, and how
  // many came back. The items left stay the last move, so a later undo can
  // try them again; when all came back there is nothing left to undo.
  virtual UndoOutcome undoLastMove(QWidget* owner) {
    (void)owner;
    return {};
  }
  // Replaces the file `path` (a full path below the folder `boundFolder`,
  // reached without passing a link) with `bytes`, without asking: `bytes` are
  // written to a new file beside it, the file as it was moves to the trash and
  // becomes the last move, and the new file takes its name with its
  // permissions; a folder on the way that is now a link, or leads out of
  // `boundFolder`, refuses the replacement and nothing is written.
  // undoLastMove then brings the file as it was back: the file written here,
  // while it still holds exactly `bytes`, goes to the trash first to free the
  // name (once changed by anyone, it stays, and the undo names the place as
  // taken). Returns 0 when the file was replaced; otherwise kOperationFailed,
  // a box over `owner` having named the file and why, and the file is as it
  // was (on Windows undo frees the name by renaming the file written aside
  // before it goes to the recycle bin). By default (a shell that cannot
  // replace files) returns kOperationFailed and shows nothing. With
  // `boundIdentity`, a `boundFolder` that leads to another folder now refuses
  // the replacement as outside the folder (see FileOperationRecord::boundIdentity).
  virtual int replaceFile(QWidget* owner, std::u16string_view path, std::string_view bytes,
                          std::u16string_view boundFolder,
                          const std::optional<FolderIdentity>& boundIdentity = std::nullopt);

  // The identity of the folder `folder` (a full path) leads to now, taken when
  // a survey lists items from it so that a move bound to it later acts only on
  // that same folder; none when it cannot be opened or the shell cannot tell.
  virtual std::optional<FolderIdentity> folderIdentity(std::u16string_view folder) const;
};

// The host's real shell, with its own dialogs for confirmations and errors.
std::unique_ptr<Shell> newNativeShell();

}  // namespace sweepkit::shell
