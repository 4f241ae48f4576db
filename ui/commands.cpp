// The main window's commands on the shell: the three moves to the trash
// (garbage files, pages, a subfolder), the opens of listed files and the
// directory tree's folder menu.
//
// Every removal is a move to the trash with undo. Names reach the shell as the
// engine's UTF-16 texts, so a file name that is not UTF-8 keeps its bytes.
#include <QCursor>
#include <QGuiApplication>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "form1.h"
#include "qt_text.h"
#include "sweepkit/link_repair.h"
#include "sweepkit/shell/path_list.h"
#include "sweepkit/text.h"

namespace sweepkit::ui {
// The operation's names stay unqualified: on Windows they are the system's macros.
using namespace shell;

namespace {

constexpr std::u16string_view kNoPageSelected = u"ファイルが選択されていません。";
constexpr std::u16string_view kPagesMovedSuffix = u" 件のファイルをゴミ箱に移動しました。";
constexpr std::u16string_view kMoveFailed = u"ファイルの移動に失敗しました。";
constexpr std::u16string_view kChooseSubfolder = u"削除するサブフォルダを先に選択してください。";
constexpr std::u16string_view kNothingToUndo = u"元に戻せる移動がありません。";
constexpr std::u16string_view kNothingToRepair =
    u"修復できるリンクを選んでください。候補のファイルがある（→ "
    u"の付いた）リンク切れが修復できます。";

// A broken link the repair command can rewrite: one with a likely target, in a page.
bool isRepairable(const SiteRow& broken) {
  return !broken.suggest.empty() && !broken.where.empty();
}

// The entry at `list`'s item index; false when there is none.
bool entryAtItemIndex(ListBox& list, std::u16string& entry) {
  const int index = list.itemIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= list.items().size()) return false;
  entry = list.items().at(static_cast<std::size_t>(index));
  return true;
}

// A delete with undo of `pathList`, owned by `owner` (null: the application's
// own window). Every item must lie inside `folder`, the folder it was listed
// from, and that folder must be `identity`'s: the shell moves nothing that a
// link or folder swapped in since leads out of it.
FileOperationRecord trashMove(QWidget* owner, std::u16string pathList, std::uint16_t flags,
                              std::u16string folder, std::optional<FolderIdentity> identity) {
  FileOperationRecord record;
  record.hwnd = owner;
  record.wFunc = FO_DELETE;
  record.pFrom = std::move(pathList);
  record.fFlags = flags;
  record.boundFolder = std::move(folder);
  record.boundIdentity = identity;
  return record;
}

using MoveRefresh = TForm1::MoveRefresh;

// What each move command refreshes after its move, in order: declared here
// once, run by refreshAfterMove.
constexpr MoveRefresh kAfterGarbageMove[] = {
    // After a whole-site survey the moved files leave the list; otherwise the
    // moved files stay listed, and selected, until the next survey or folder change.
    MoveRefresh::DropMovedGarbage,  MoveRefresh::PendingMessages, MoveRefresh::RepaintOrphans,
    MoveRefresh::RereadFolderFiles, MoveRefresh::PendingMessages, MoveRefresh::Beep};
constexpr MoveRefresh kAfterPageMove[] = {MoveRefresh::RereadPages};
// Re-lists the base folder through the tree's change notification.
constexpr MoveRefresh kAfterFolderMove[] = {MoveRefresh::RereadTree};
// What came back may be anywhere below the folder: every list is read afresh,
// the whole site's lists by surveying it again.
constexpr MoveRefresh kAfterUndo[] = {MoveRefresh::RereadTree, MoveRefresh::Beep,
                                      MoveRefresh::ResurveySite};
// The repaired link now reaches its file: the whole site is surveyed again.
constexpr MoveRefresh kAfterRepair[] = {MoveRefresh::ResurveySite};

}  // namespace

void TForm1::refreshAfterMove(std::span<const MoveRefresh> steps) {
  // Whether the whole site's lists showed before the steps (a re-read of the
  // folder empties them).
  const bool siteShown = m_session.siteResult().has_value();
  for (MoveRefresh step : steps) {
    switch (step) {
      case MoveRefresh::DropMovedGarbage:
        m_session.dropMovedGarbage();
        break;
      case MoveRefresh::PendingMessages:
        m_host.processPendingMessages();
        break;
      case MoveRefresh::RepaintOrphans:
        ListBox3->viewport()->update();
        break;
      case MoveRefresh::RereadFolderFiles:
        FileListBox3->Update();
        break;
      case MoveRefresh::RereadPages:
        FileListBox1->Update();
        break;
      case MoveRefresh::RereadTree:
        DirectoryListBox1->Update();
        break;
      case MoveRefresh::Beep:
        m_host.beep();
        break;
      case MoveRefresh::ResurveySite:
        if (siteShown && wholeSite()) runSiteSurvey();
        break;
    }
  }
}

void TForm1::SpeedButton1Click() {
  runCommand([this] {
    GOMIBAKO();
    refreshAfterMove(kAfterGarbageMove);
  });
}

void TForm1::GOMIBAKO() {
  const std::optional<std::vector<std::u16string>> FileNames = m_session.garbagePaths();
  if (!FileNames) return;
  // Owned by the application's own window; the shell asks before it moves.
  m_shell.fileOperation(trashMove(nullptr, makePathList(*FileNames), FOF_ALLOWUNDO,
                                  m_session.state().KIJUNDIR, m_surveyedFolder));
}

void TForm1::BitBtn8Click() {
  runCommand([this] {
    const std::vector<std::u16string> paths = m_session.pagePaths();
    const std::size_t SelectedCount = paths.size();
    if (SelectedCount == 0) {
      m_host.showMessage(kNoPageSelected);
      return;
    }

    const std::u16string FileBuffer = makePathList(paths);
    if (MoveMultiToRecycleBin(FileBuffer)) {
      m_host.showMessage(utf8ToUtf16(std::to_string(SelectedCount)) +
                         std::u16string(kPagesMovedSuffix));
      refreshAfterMove(kAfterPageMove);
    } else {
      m_host.showMessage(kMoveFailed);
    }
  });
}

bool TForm1::MoveMultiToRecycleBin(const std::u16string& FileListBuffer) {
  if (FileListBuffer.empty()) return false;
  const SurveyState& state = m_session.state();
  const FileOperationRecord FileOp = trashMove(
      this, FileListBuffer, static_cast<std::uint16_t>(FOF_ALLOWUNDO | FOF_NOCONFIRMATION),
      state.pageList.directory(),
      state.pageList.directory() == state.KIJUNDIR ? m_surveyedFolder : std::nullopt);
  return m_shell.fileOperation(FileOp) == 0;
}

void TForm1::N1Click() {
  runCommand([this] {
    if (DirectoryListBox1->count() == 0) return;

    const QModelIndexList selected = DirectoryListBox1->selectionModel()->selectedRows();
    const int row = selected.size() == 1 ? selected.front().row() : -1;
    std::optional<std::u16string> subfolder;
    if (DirectoryListBox1->isSubfolderEntry(row)) {
      subfolder = toU16(DirectoryListBox1->item(row)->text());
    }
    const std::vector<std::u16string> FileNames =
        m_session.folderPaths(DirectoryListBox1->directory(), subfolder);
    if (!FileNames.empty()) {
      // Owned by the application's own window; the shell asks before it moves.
      m_shell.fileOperation(trashMove(nullptr, makePathList(FileNames), FOF_ALLOWUNDO,
                                      m_session.state().KIJUNDIR, m_surveyedFolder));
    } else {
      m_host.showMessage(kChooseSubfolder);
    }
    refreshAfterMove(kAfterFolderMove);
  });
}

void TForm1::UndoClick() {
  runCommand([this] {
    if (!m_shell.canUndoLastMove()) {
      m_host.showMessage(kNothingToUndo);
      return;
    }
    const UndoOutcome outcome = m_shell.undoLastMove(this);
    if (outcome.restored.empty()) return;
    refreshAfterMove(kAfterUndo);
  });
}

std::optional<SiteRow> TForm1::chosenBrokenLink() const {
  // The broken link chosen in either of the paired lists: the n-th broken row.
  const ListBox* chosen = ListBox4->hasFocus() ? ListBox4 : ListBox2;
  const int index = chosen->itemIndex();
  const SiteRows broken = m_session.siteRows().only(SiteRowKind::Broken);
  if (index < 0 || static_cast<std::size_t>(index) >= broken.size()) return std::nullopt;
  return broken[static_cast<std::size_t>(index)];
}

void TForm1::showRepairChoice() {
  const std::optional<SiteRow> broken = chosenBrokenLink();
  RepairLinkAction->setEnabled(broken && isRepairable(*broken));
}

void TForm1::RepairLinkClick() {
  bool repaired = false;
  runCommand([this, &repaired] {
    const std::optional<SiteRow> broken = chosenBrokenLink();
    if (!broken || !isRepairable(*broken)) {
      m_host.showMessage(kNothingToRepair);
      return;
    }
    const std::u16string page(broken->where.front());
    const std::u16string path = m_session.sitePath(page);
    const LinkRepair repair =
        repairLink(m_fs.readFile(path), page, broken->detail, broken->suggest);
    if (repair.failure != LinkRepairFailure::None) {
      m_host.showMessage(u"「" + page + u"」の中にリンク「" + std::u16string(broken->detail) +
                         (repair.failure == LinkRepairFailure::Utf16Page
                              ? u"」がありますが、UTF-16 のページは書き換えられません。"
                              : u"」がそのままの形で見つからないため、書き換えられません。"));
      return;
    }
    // The page as it was goes to the trash first: undo brings it back.
    repaired = m_shell.replaceFile(this, path, repair.bytes, m_session.siteResult()->base,
                                   m_surveyedFolder) == 0;
  });
  if (repaired) refreshAfterMove(kAfterRepair);
}

std::u16string TForm1::entryPath(const std::u16string& entry, bool joinToBaseFolder) const {
  if (m_session.siteResult()) return m_session.sitePath(entry);
  return joinToBaseFolder ? m_session.joinToBase(entry) : entry;
}

void TForm1::openPageInEditor(ListBox& list) {
  std::u16string entry;
  if (!entryAtItemIndex(list, entry)) return;
  const std::u16string S = entryPath(entry, true);
  m_shell.openInHtmlEditor(this, S);
}

void TForm1::openEntry(ListBox& list, bool joinToBaseFolder) {
  std::u16string entry;
  if (!entryAtItemIndex(list, entry)) return;
  const std::u16string S = entryPath(entry, joinToBaseFolder);
  m_shell.execute(this, kOpenVerb, shell::quoted(S), u"", u"", SW_SHOW);
}

void TForm1::TreeView1DblClick(QTreeWidgetItem* item) {
  const std::optional<std::u16string> path = TreeView1->pathOf(item);
  if (!path || !m_session.siteResult()) return;
  m_shell.execute(this, kOpenVerb, shell::quoted(m_session.sitePath(*path)), u"", u"", SW_SHOW);
}

void TForm1::FileListBox1DblClick() { openPageInEditor(*FileListBox1); }
void TForm1::ListBox4DblClick() { openPageInEditor(*ListBox4); }
void TForm1::FileListBox3DblClick() { openEntry(*FileListBox3, false); }
void TForm1::ListBox3DblClick() { openEntry(*ListBox3, false); }
void TForm1::ListBox2Click() {
  // A whole-site broken link names nothing that exists: its row opens nothing.
  if (m_session.siteResult()) return;
  openEntry(*ListBox2, false);
}
// Also the marker column's double click: it opens the linked list's entry.
void TForm1::ListBox5DblClick() { openEntry(*ListBox5, true); }

void TForm1::DirectoryListBox1MouseDown(Qt::MouseButton, QPoint) {
  if (QGuiApplication::mouseButtons() & Qt::RightButton) PopupMenu1->popup(QCursor::pos());
}

void TForm1::DirectoryListBox1Exit() {
  if (PopupMenu1->isVisible()) PopupMenu1->hide();
}

}  // namespace sweepkit::ui
