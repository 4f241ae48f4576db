// DirectoryListBox: the directory tree. Its entries are, in order, the drive's
// root (entry 0), each further folder on the path down to the current folder,
// the current folder's own entry last among them (at a root, entry 0 is that
// entry), then the current folder's subfolders sorted by name; each is indented
// by its depth. After every rebuild the highlighted entry is the current
// folder's own.
//
// A single click only moves the highlight; a right-button press leaves it
// where it is. A double click raises `doubleClickedEntry` and then opens the
// highlighted entry; Enter opens it too. Moving to another folder makes it
// the process's current directory, rebuilds the entries and raises `changed`;
// moving to the folder it already shows does nothing and raises nothing.
//
// Drives are named by their root paths (see volumes.h); the tree remembers the
// last folder it showed on each drive.
#pragma once

#include <QListWidget>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/file_system.h"

namespace sweepkit::ui {

class DirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  // `fs` lists the folders and sets the current directory; it must outlive the control.
  explicit DirectoryListBox(FileSystem& fs, QWidget* parent = nullptr);

  // Start-up: shows `folder` (a full path) without entering it and without
  // raising anything. When its subfolders cannot be listed, none are shown.
  void start(std::u16string folder);

  // The current folder as a full path; a trailing separator only at a root.
  const std::u16string& directory() const { return m_directory; }
  // Moves to `folder` (a full path) when it is another folder (compared as
  // file names are). Throws EngineError when the folder cannot be listed or
  // entered; the tree then stays as it was.
  void setDirectory(std::u16string_view folder);

  // The root of the current folder's drive.
  const std::u16string& drive() const { return m_drive; }
  // Moves to the last folder shown on the drive `root` (its root when none),
  // unless `root` is the current drive. Throws as setDirectory does.
  void setDrive(std::u16string_view root);

  // Makes the highlighted entry's folder the current folder (see setDirectory).
  void openCurrent();
  // The full path of entry `index`; empty when there is no such entry.
  std::u16string getItemPath(int index) const;
  // Update: rebuilds the entries from the file system, then raises `changed`
  // (named as the control's operation; QWidget::update repaints).
  // Throws EngineError when the folder cannot be listed.
  void Update();
  // The highlighted entry; −1 when none.
  int itemIndex() const { return currentRow(); }
  // True when entry `index` is one of the current folder's subfolders (the
  // entries after the current folder's own); false for the root, an ancestor,
  // the current folder's own entry and an index with no entry.
  bool isSubfolderEntry(int index) const {
    return index > m_ownEntry && index < static_cast<int>(m_paths.size());
  }

  // Called by a double-click handler that failed: the tree then skips its own
  // opening of the highlighted entry, as the failed command ended the click.
  void cancelDefaultOpen() { m_defaultOpenCancelled = true; }

 signals:
  // The current folder changed, or the entries were rebuilt by Update.
  void changed();
  // A double click, raised before the tree opens the highlighted entry.
  void doubleClickedEntry();
  // A mouse button went down on the control (after a left press moved the
  // highlight).
  void mouseDown(Qt::MouseButton button, QPoint position);
  // The control lost the keyboard focus; not raised while a popup menu it
  // opened holds the keyboard, since the control gets the focus back when
  // the menu closes.
  void exited();
  // The tree's own opening (double click, Enter) failed with `message`.
  void failed(const QString& message);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The subfolders of `folder`, without hidden or system ones, sorted by name.
  std::vector<std::u16string> subfoldersOf(std::u16string_view folder);
  void rebuild(const std::vector<std::u16string>& subfolders);
  void openReportingFailure();
  std::u16string join(std::u16string_view folder, std::u16string_view name) const;
  bool sameFolder(std::u16string_view a, std::u16string_view b) const;

  FileSystem& m_fs;
  char16_t m_separator;
  std::u16string m_directory;
  std::u16string m_drive;
  std::vector<std::u16string> m_paths;  // full path of each entry
  int m_ownEntry = -1;                  // the current folder's own entry
  std::map<std::u16string, std::u16string> m_lastFolderOfDrive;
  bool m_defaultOpenCancelled = false;
};

}  // namespace sweepkit::ui
