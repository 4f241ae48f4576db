/*
 * Shows the path from a root down to the current folder as nested rows, followed by that folder's
 * subfolders one level deeper. start, setDirectory and Update list the subfolders first and then
 * call rebuild, which fills the rows and m_paths in step, so one row number serves both. Double
 * clicks and the Enter keys go through openReportingFailure, which turns an EngineError into the
 * failed signal; direct callers of setDirectory, setDrive and Update get the exception itself.
 */
#include "directory_list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "qt_text.h"
#include "readable_selection.h"
#include "sweepkit/error.h"
#include "sweepkit/file_list.h"
#include "sweepkit/shell/message_box.h"
#include "volumes.h"

namespace sweepkit::ui {
namespace {

constexpr int kIndent = 10;  // pixels a level
// Item data that rebuild sets and IndentDelegate reads: 0 for the root, one more for each level
// below.
constexpr int kDepthRole = Qt::UserRole + 1;

// Draws each entry shifted right by its depth.
class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    // An entry at depth 2 starts 20 pixels further right.
    shifted.rect.setLeft(option.rect.left() + kIndent * index.data(kDepthRole).toInt());
    QStyledItemDelegate::paint(painter, paintSelectionGround(painter, shifted), index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Widened by the same shift as in paint, so the end of an indented name still counts towards
    // the entry's width.
    size.rwidth() += kIndent * index.data(kDepthRole).toInt();
    return size;
  }

 protected:
  // Control characters in a folder's name show as their pictures.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the drawn text changes; the item keeps the folder's name, which other code may read
    // back.
    option->text = shell::visibleText(option->text);
  }
};

}  // namespace

DirectoryListBox::DirectoryListBox(FileSystem& fs, QWidget* parent)
    : QListWidget(parent), m_fs(fs), m_separator(separatorOf(fs.style())) {
  setItemDelegate(new IndentDelegate(this));
  setPalette(withReadableSelection(palette()));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::StrongFocus);
}

// Unlike setDirectory, this neither changes the file system's current directory nor emits changed.
void DirectoryListBox::start(std::u16string folder) {
  m_directory = std::move(folder);
  m_drive = volumeRootOf(m_directory);
  std::vector<std::u16string> subfolders;
  try {
    subfolders = subfoldersOf(m_directory);
  } catch (const EngineError&) {
    // An unreadable start folder still shows its path.
  }
  rebuild(subfolders);
}

void DirectoryListBox::setDirectory(std::u16string_view folder) {
  // Choosing the folder already shown emits nothing; Update is the way to read it again.
  if (sameFolder(folder, m_directory)) return;
  // Listed before any member changes: if this throws, the old folder and its rows stay as they
  // were.
  const std::vector<std::u16string> subfolders = subfoldersOf(folder);
  m_fs.setCurrentDirectory(folder);
  // Files the folder being left under its own drive, before m_drive is replaced, so that setDrive
  // can return to it.
  if (!m_drive.empty()) m_lastFolderOfDrive[m_drive] = m_directory;
  m_directory = std::u16string(folder);
  m_drive = volumeRootOf(m_directory);
  rebuild(subfolders);
  emit changed();
}

void DirectoryListBox::setDrive(std::u16string_view root) {
  if (sameDrive(root, m_drive)) return;
  const auto remembered = m_lastFolderOfDrive.find(std::u16string(root));
  // A drive with no remembered folder opens at its root.
  setDirectory(remembered != m_lastFolderOfDrive.end() ? remembered->second : std::u16string(root));
}

void DirectoryListBox::openCurrent() {
  const int row = currentRow();
  if (row >= 0) setDirectory(getItemPath(row));
}

std::u16string DirectoryListBox::getItemPath(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_paths.size()) return {};
  return m_paths[static_cast<std::size_t>(index)];
}

void DirectoryListBox::Update() {
  // The listing is complete before rebuild clears the rows, so a failure here keeps the old ones.
  rebuild(subfoldersOf(m_directory));
  emit changed();
}

void DirectoryListBox::mousePressEvent(QMouseEvent* event) {
  // Only the left button moves the highlight: the right one opens the folder
  // menu for the highlighted entry.
  if (event->button() == Qt::LeftButton) QListWidget::mousePressEvent(event);
  emit mouseDown(event->button(), event->position().toPoint());
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = indexAt(event->position().toPoint()).row();
  if (row >= 0) setCurrentRow(row);
  // Cleared before the signal, so a cancellation made while its handlers run holds for this double
  // click alone.
  m_defaultOpenCancelled = false;
  emit doubleClickedEntry();
  if (!m_defaultOpenCancelled) openReportingFailure();
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    openReportingFailure();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void DirectoryListBox::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  // A popup menu that takes the focus does not count as leaving the list; otherwise a handler that
  // hides the menu on exit would close it as it opens.
  if (event->reason() != Qt::PopupFocusReason) emit exited();
}

std::vector<std::u16string> DirectoryListBox::subfoldersOf(std::u16string_view folder) {
  std::vector<std::u16string> names;
  for (DirEntry& entry : m_fs.listFolder(folder)) {
    if (entry.kind == DirEntry::Kind::Folder && !entry.hidden && !entry.system) {
      names.push_back(std::move(entry.name));
    }
  }
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    return lessByNameIgnoringCase(a, b);
  });
  return names;
}

void DirectoryListBox::rebuild(const std::vector<std::u16string>& subfolders) {
  // The root is the drive's, unless the path does not run through it (a
  // folder reached through a link to another volume): then the system's root.
  std::u16string root = m_drive;
  // The root must end at a separator in the path: with root /mnt/usb, the folder /mnt/usb2/site
  // has "2" at index 8 and is not under it. A root that itself ends in a separator, such as /,
  // needs no such check.
  const bool underDrive =
      !root.empty() && m_directory.size() >= root.size() &&
      sameFolder(std::u16string_view(m_directory).substr(0, root.size()), root) &&
      (m_directory.size() == root.size() || root.back() == m_separator ||
       m_directory[root.size()] == m_separator);
  if (!underDrive) {
    const std::size_t end = m_directory.find(m_separator);
    // Keeps the first separator: /home/site gives the root /. A path without one becomes the root
    // whole.
    root = end == std::u16string::npos ? m_directory : m_directory.substr(0, end + 1);
  }

  clear();
  m_paths.clear();
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirIcon);
  const auto add = [&](std::u16string_view text, int depth, const QIcon& icon,
                       std::u16string path) {
    auto* item = new QListWidgetItem(icon, toQString(text), this);
    item->setData(kDepthRole, depth);
    m_paths.push_back(std::move(path));
  };

  add(root, 0, openIcon, root);
  std::u16string path = root;
  int depth = 0;
  std::size_t at = root.size();
  // For root / and folder /srv/www this adds srv at depth 1 and www at depth 2; doubled or
  // trailing separators add no row.
  while (at < m_directory.size()) {
    if (m_directory[at] == m_separator) {
      ++at;
      continue;
    }
    std::size_t end = m_directory.find(m_separator, at);
    if (end == std::u16string::npos) end = m_directory.size();
    const std::u16string_view name = std::u16string_view(m_directory).substr(at, end - at);
    path = join(path, name);
    add(name, ++depth, openIcon, path);
    at = end;
  }
  const int current = static_cast<int>(m_paths.size()) - 1;
  m_ownEntry = current;
  for (const std::u16string& name : subfolders) {
    add(name, depth + 1, closedIcon, join(m_directory, name));
  }
  setCurrentRow(current);
}

// Called from event handlers, which an exception must not leave on its way into Qt's event loop.
void DirectoryListBox::openReportingFailure() {
  try {
    openCurrent();
  } catch (const EngineError& error) {
    emit failed(toQString(error.message()));
  }
}

std::u16string DirectoryListBox::join(std::u16string_view folder, std::u16string_view name) const {
  return joinPath(folder, name, m_fs.style());
}

// Compares text only, so a trailing separator makes two paths differ; case is ignored for Windows
// paths alone.
bool DirectoryListBox::sameFolder(std::u16string_view a, std::u16string_view b) const {
  if (m_fs.style() == PathStyle::Windows) {
    return QString::compare(toQString(a), toQString(b), Qt::CaseInsensitive) == 0;
  }
  return a == b;
}

}  // namespace sweepkit::ui
