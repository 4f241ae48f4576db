// FileListBox: the list control of a file list (the page list, the folder
// file list). It shows an engine FileList, passes its operations through
// (folder, mask, applyFilePath, Update) and raises `changed` after every
// re-read and whenever the focused entry moves.
#pragma once

#include <string>
#include <string_view>

#include "list_box.h"
#include "sweepkit/file_list.h"

namespace sweepkit::ui {

class FileListBox : public ListBox {
  Q_OBJECT

 public:
  // Shows `files`, which must outlive the control, and takes over its change
  // notification.
  FileListBox(FileList& files, Selection selection, int itemHeight, QWidget* parent = nullptr);
  // Gives the change notification back.
  ~FileListBox() override;

  const std::u16string& directory() const { return m_files.directory(); }
  const std::u16string& mask() const { return m_files.mask(); }

  // Sets the mask; re-reads only when it differs. Throws EngineError (see FileList).
  void setMask(std::u16string_view mask) { m_files.setMask(mask); }
  // Points the list at `folder` and re-reads when it is another folder.
  // Throws EngineError; the list then keeps its folder and its entries.
  void applyFilePath(std::u16string_view folder) { m_files.applyFilePath(folder); }
  // Update: re-reads the folder (named as the control's operation; QWidget::update repaints).
  // Throws EngineError; the list then keeps its entries.
  void Update() { m_files.update(); }

 signals:
  // A re-read ended, or the focused entry moved.
  void changed();

 private:
  FileList& m_files;
};

}  // namespace sweepkit::ui
