// TForm1: the main window. Its list controls show the lists of a
// SurveySession, which holds the survey state and carries out the commands'
// steps; each handler here makes one call into the session and adds what only
// a widget can do (the directory tree, scrolling, repaints, the shell's trash
// moves and opens, message boxes). Handlers: start-up, choosing the folder,
// the survey command (of this folder or of the whole site below it), the
// count boxes, the paired scrolling of the page list
// and the marker column, the three moves to the trash, opening listed files
// and the directory tree's folder menu.
//
// The controls keep their names (as members and as object names) so that the
// handlers read as the commands they carry out. Every command runs inside one
// boundary: an EngineError it raises (a folder that cannot be entered, a page
// that cannot be opened) ends it and is shown in an error box; the window then
// stays usable and the lists keep what they held.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "anchor_layout.h"
#include "directory_list_box.h"
#include "drive_combo_box.h"
#include "file_list_box.h"
#include "kept_tree.h"
#include "list_box.h"
#include "qt_survey_host.h"
#include "sweepkit/file_system.h"
#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/shell.h"
#include "sweepkit/survey_host.h"
#include "sweepkit/survey_session.h"

namespace sweepkit::ui {

// The client area the controls are laid out for.
inline constexpr QSize kDesignedClientSize{1446, 861};
// Where the window opens on the screen.
inline constexpr QPoint kDesignedPosition{247, 105};
// The title of the error box that shows a failed command's error: the
// window's own, as every box of the program has.
inline constexpr std::u16string_view kCommandErrorTitle = shell::kBoxTitle;
// The keys of the survey, the garbage move and the undo, shown in their buttons' hints.
inline constexpr QKeyCombination kSurveyKey{Qt::Key_F5};
inline constexpr QKeyCombination kGarbageMoveKey{Qt::CTRL | Qt::Key_D};
inline constexpr QKeyCombination kUndoKey{Qt::CTRL | Qt::Key_Z};
inline constexpr QKeyCombination kRepairLinkKey{Qt::CTRL | Qt::Key_R};

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // The window on the computer's own file system, with boxes, beeps and
  // progress shown by Qt. Starts on the process's current directory.
  explicit TForm1(QWidget* parent = nullptr);
  // The window on `fs`, reporting to `host`, with the host's real shell; both
  // must outlive the window.
  TForm1(FileSystem& fs, SurveyHost& host, QWidget* parent = nullptr);
  // The window on `fs`, reporting to `host` and asking `shell` for trash moves
  // and opens; all three must outlive the window.
  TForm1(FileSystem& fs, SurveyHost& host, shell::Shell& shell, QWidget* parent = nullptr);
  ~TForm1() override;

  // One step of what a command refreshes after its move to the trash.
  enum class MoveRefresh {
    DropMovedGarbage,   // the whole-site garbage that is gone leaves its list
    PendingMessages,    // a pending-message step
    RepaintOrphans,     // the orphan list repainted (its entries stay)
    RereadFolderFiles,  // the folder file list re-read
    RereadPages,        // the page list re-read
    RereadTree,         // the directory tree rebuilt, re-listing the base folder
    Beep,
    // The whole site surveyed again, when its lists showed before the
    // command: afterwards they show what is there now.
    ResurveySite,
  };

  SurveyState& state() { return m_session.state(); }
  SurveySession& session() { return m_session; }
  // Shows the survey's progress; hidden while no survey runs.
  QProgressBar* progressBar() const { return m_progress; }

  // The 24 components, in the order of the window's layout declaration.
  QToolButton* SpeedButton1;  // garbage deletion command "② ゴミファイルの削除"
  FileListBox* FileListBox3;  // folder file list: every plain file
  QLabel* Label3;             // heading of the linked list
  ListBox* ListBox3;          // orphan list: the garbage files
  ListBox* ListBox4;          // broken-link page list, beside ListBox2
  ListBox* ListBox5;          // linked list: each distinct link
  QLabel* Label6;             // heading of the two broken-link lists
  DirectoryListBox* DirectoryListBox1;  // directory tree
  FileListBox* FileListBox1;            // page list: "*.htm?", the pages to survey
  DriveComboBox* DriveComboBox1;        // drive box
  QPushButton* BitBtn8;                 // page deletion command "htmlの削除"
  ListBox* ListBox2;                    // broken-link list
  QLabel* Label1;                       // heading of the folder file list
  QLabel* Label2;                       // heading of the orphan list
  QMenu* PopupMenu1;                    // folder menu of the directory tree
  QAction* N1;                          // folder menu item "フォルダの削除"
  QToolButton* SpeedButton2;            // survey command "① HTMLリンク調査"
  QLabel* Label4;                       // heading of the marker text "検索"
  QLineEdit* Edit1;                     // marker text
  ListBox* ListBox1;                    // marker column, beside the page list
  QLineEdit* Edit2;                     // linked count box
  QLineEdit* Edit3;                     // file count box
  QPushButton* BitBtn1;                 // "▲": scrolls the pages and markers up
  QPushButton* BitBtn2;                 // "▼": scrolls the pages and markers down

  // Beside the broken-link heading: the survey command surveys the whole site
  // below the base folder instead of its pages alone. Remembered between runs.
  QCheckBox* CheckBox1;
  // In the folder file list's place while the whole-site survey is on: what
  // that survey leaves alone (never selected for deletion), grouped by reason,
  // with a filter field above it.
  KeptTree* TreeView1;
  QLineEdit* Edit5;
  // Right of the whole-site check box, shown with it: the site's own address
  // (one or more, separated by spaces), so that links written with it are
  // checked as the site's files. Remembered for each folder. Left empty, it
  // shows the address the survey found by itself (in italics, its hint saying
  // where from); that guess is never remembered nor given back to the survey,
  // and typing in the field replaces it.
  QLineEdit* Edit4;
  // Beside the whole-site check box, shown with it: the whole-site survey then
  // also checks each external link over the network, its progress counting
  // the addresses; nothing leaves the machine unless it is ticked. Remembered
  // between runs. Esc during the check stops it and shows what was found.
  QCheckBox* CheckBox2;
  bool checkExternal() const { return CheckBox2->isChecked(); }
  // How the external links are checked (requests at once, timeout, cache),
  // and the HTTP client asked (null: the system's; must outlive the window's
  // surveys). The defaults suit a user; a test may set its own.
  links::ExternalCheckOptions& externalCheckOptions() { return m_externalOptions; }
  void setExternalTransport(links::HttpTransport* transport) { m_externalTransport = transport; }
  // True once Esc (or closing the window) asked the running whole-site survey to stop.
  bool siteSurveyStopRequested() const { return m_siteStop; }
  // Undo "元に戻す": puts the last batch moved to the trash back (UndoClick).
  QToolButton* SpeedButton3;
  // The link repair command (RepairLinkClick), on the broken-link lists' menu and key.
  QAction* RepairLinkAction;

  // The area the controls are laid out in: the client area, but never smaller
  // than the designed client size; the window scrolls it when it is larger
  // than the window.
  QWidget* canvas() const { return m_canvas; }
  QScrollArea* scrollArea() const { return m_scroll; }
  // Makes the window fit `available` (a screen's area without task bars, in
  // the window's own pixels): the designed size and place where they fit,
  // else smaller and moved inside, its layout scrolling. The frame's margins
  // count when the platform knows them.
  void fitInto(const QRect& available);
  // fitInto the available area of the screen the window opens on, now and
  // again once it is shown, when the frame's margins are known.
  void placeOnScreen();

 public slots:
  // The window is shown: the base folder becomes the tree's folder, every page is selected.
  void FormShow();
  // The drive box changed: the directory tree moves to that drive.
  void DriveComboBox1Change();
  // The folder change: opens the tree's highlighted folder and makes it the
  // base folder; empties the survey's per-folder lists (not the linked list),
  // re-reads both file lists, selects every page, refills the marker column
  // and scrolls every list to its top.
  void DirectoryListBox1Change();
  // The survey command: full survey, orphans (all selected), both counts, one
  // beep. With the whole-site survey on, the whole site's lists instead; the
  // window repaints meanwhile and Esc stops it, leaving the lists as they were.
  void BitBtn5Click();
  // The whole-site check box changed: remembers the choice, shows the kept list
  // or the folder file list in their shared place and empties the lists that
  // the other survey filled.
  void CheckBox1Click();
  // True while the survey command surveys the whole site.
  bool wholeSite() const { return CheckBox1->isChecked(); }
  // A double click on a row of the kept list: opens its file (for an
  // external link, the page holding it; for a file that names a mentioned
  // one, that file) with its associated program. Nothing for a heading.
  void TreeView1DblClick(QTreeWidgetItem* item);
  // The folder file list changed: the file count box shows its count.
  void FileListBox3Change();
  // "▲": both the page list and the marker column one row up, unless the page
  // list's focused entry is its first.
  void BitBtn1Click();
  // "▼": both one row down, unless the page list's first visible row is its last entry.
  void BitBtn2Click();
  // A click on the label "検索": does nothing.
  void Label4Click();
  // Undo: the last batch that a command moved to the trash goes back where it
  // was; an item whose place is taken again stays in the trash and the shell's
  // box names it. Then the folder is re-listed as after a folder change, so
  // every list shows what is there now; the whole site's lists, when they
  // showed, by surveying the site again. With nothing to undo, says so.
  void UndoClick();
  // Link repair: the broken link chosen in the broken-link list (or its page
  // beside it), when it has a likely target, is rewritten in its page to that
  // file (link_repair.h); the page as it was goes to the trash first, so undo
  // brings it back. Then the whole site is surveyed again. A link without a
  // target, or one the page does not hold as read, is named in a box and
  // nothing changes.
  void RepairLinkClick();

  // The garbage deletion command: GOMIBAKO, then the orphan list repainted
  // (its entries stay as they are), the folder file list re-read, one beep
  // whatever the shell did.
  void SpeedButton1Click();
  // The page deletion command: moves the selected pages of the page list to
  // the trash without asking. With none selected only says so. On success
  // reports how many pages were selected and re-reads the page list (nothing
  // else); otherwise reports the failure.
  void BitBtn8Click();
  // The folder deletion command of the folder menu: when the tree's selected
  // entry is a subfolder of the base folder, hands exactly that subfolder to
  // the trash move (the shell asks first); for any other entry moves nothing
  // and asks the user to choose a subfolder. Then rebuilds the tree, which
  // re-lists the base folder (DirectoryListBox1Change).
  void N1Click();
  // The opens. Each reads the entry at its list's item index and does nothing
  // when there is none. The page list and the broken-link page list open the
  // page (the base folder joined with the entry) in the HTML editor; the
  // folder file list, the orphan list and the broken-link list open their
  // entry as it is; the linked list (and the marker column, which shares
  // ListBox5DblClick) opens the base folder joined with the linked list's
  // entry, with the associated program.
  void FileListBox1DblClick();
  void FileListBox3DblClick();
  // Runs on every click and every key that changes the broken-link list's selection.
  void ListBox2Click();
  void ListBox3DblClick();
  void ListBox4DblClick();
  void ListBox5DblClick();
  // A mouse button went down on the tree: while the right button is held,
  // opens the folder menu at the pointer. The tree's highlight stays put.
  void DirectoryListBox1MouseDown(Qt::MouseButton button, QPoint position);
  // The tree lost the focus: a folder menu still open is closed.
  void DirectoryListBox1Exit();

  // Moves the orphan list's selected files (each the base folder, a separator
  // and the entry) to the trash; the shell asks first and its result is not
  // read. Does nothing when the orphan list is empty; with entries but none
  // selected, the shell is handed the empty path list (and refuses it).
  void GOMIBAKO();
  // Hands the path list `FileListBuffer` to the shell's trash move without
  // confirmation, owned by this window. True when the shell reported success;
  // false when it did not, or when `FileListBuffer` is empty (the shell is
  // then not asked).
  bool MoveMultiToRecycleBin(const std::u16string& FileListBuffer);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TForm1(std::unique_ptr<FileSystem> ownFileSystem, FileSystem* fs, SurveyHost* host,
         std::unique_ptr<shell::Shell> ownShell, shell::Shell* shell, QWidget* parent);
  // Makes the 24 controls from the window's layout table, places them and
  // sets the Tab order.
  void createControls();
  void connectHandlers();
  // Runs `command`; an error it raises is shown and ends it.
  void runCommand(const std::function<void()>& command);
  void showCommandError(std::u16string_view message);
  // The count box of `count` shows the session's value.
  void showCount(SurveySession::Count count);
  // Opens the page named by `list`'s entry at its item index in the HTML editor.
  void openPageInEditor(ListBox& list);
  // Opens `list`'s entry at its item index, joined to the base folder when
  // `joinToBase` is set, with its associated program.
  void openEntry(ListBox& list, bool joinToBase);

  std::unique_ptr<FileSystem> m_ownFileSystem;
  std::unique_ptr<QtSurveyHost> m_qtHost;
  std::unique_ptr<shell::Shell> m_ownShell;
  FileSystem& m_fs;
  SurveyHost& m_host;
  shell::Shell& m_shell;
  SurveySession m_session;
  // The base folder as the shell knew it when its items were last listed or
  // surveyed: every move bound to the base folder carries it, so another
  // folder put at that path since (or a link to one) has nothing moved.
  std::optional<shell::FolderIdentity> m_surveyedFolder;
  AnchorLayout m_anchors;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_canvas = nullptr;
  bool m_placeWhenShown = false;
  QProgressBar* m_progress = nullptr;
  bool m_listsRead = false;
  bool m_openingCurrent = false;  // set while the folder change opens the tree's entry
  // Set while a whole-site survey runs (user input other than Esc is held
  // back), and once Esc asked it to stop.
  bool m_siteSurveying = false;
  // The site's address field holds the survey's guess, not what the user gave.
  bool m_siteAddressGuessed = false;
  std::atomic<bool> m_siteStop{false};  // read by the survey's worker
  // The kept list: its lines, and the index in the session's site rows of each.
  ItemList m_keptLines;
  std::vector<std::size_t> m_keptRows;
  // The whole-site survey's rows in the window's words, in one place: the
  // broken links led by their reason, and the kept list. Run whenever the
  // session's rows are filled or emptied.
  void showSiteRows();
  // Makes the whole-site check box and the kept list, from the stored choice.
  void createSiteControls();
  // Makes the external-link check box from the stored choice (form1_external.cpp).
  void createExternalControls();
  // What the whole-site survey is asked about the external links.
  void askExternalCheck(SiteSurveyOptions& options) const;
  // After a whole-site survey that was shown: says so when a stop ended the
  // external-link check before its end.
  void reportExternalCheckStopped();
  links::ExternalCheckOptions m_externalOptions;
  links::HttpTransport* m_externalTransport = nullptr;
  // Gives the survey, the garbage move and the undo their keys.
  void createShortcuts();
  // Shows the pages found missing by the survey command that just ran in one
  // box, and re-reads the page list without them.
  void reportMissingPages();
  // Shows the controls of the chosen survey.
  void showSurveyMode();
  // Runs `steps` in order; each command declares its steps once (commands.cpp).
  void refreshAfterMove(std::span<const MoveRefresh> steps);
  // Every list's count beside it: the file count box counts the folder file
  // list, or in the whole-site survey the kept list's rows; after a
  // whole-site survey the headings of the garbage and broken-link lists count
  // their entries.
  void showSiteCounts();
  // The site's address field shows what was last given for the base folder.
  void showSiteAddress();
  // Keeps what the site's address field holds for the base folder, unless it
  // holds the survey's own guess.
  void rememberSiteAddress();
  // Fills an empty site's address field with the address the survey guessed.
  void showGuessedSiteAddress();
  // Marks the address field as holding the survey's guess (`hint` says from
  // where) or, with an empty hint, what the user gave.
  void markSiteAddressGuessed(const QString& hint);
  // Scrolls the broken-link page list and the broken-link list together.
  void pairBrokenLinkScrolling();
  // The broken link the repair command takes: the one at the item index of
  // the broken-link page list when it has the focus, else of the broken-link
  // list. None outside a whole-site survey's lists.
  std::optional<SiteRow> chosenBrokenLink() const;
  // The repair command is offered only on a link it can repair: one with a
  // likely target, in a page.
  void showRepairChoice();
  // The whole-site survey command, between holding input back and letting it go.
  void runSiteSurvey();
  // The full path a listed entry opens: the entry as given in the folder
  // survey's lists (joined to the base folder when `joinToBase` is set), the
  // entry's relative path joined to the surveyed folder after a whole-site survey.
  std::u16string entryPath(const std::u16string& entry, bool joinToBase) const;
};

}  // namespace sweepkit::ui
