/*
 * Relays the engine list's re-reads and focus moves as one signal.
 */
#include "file_list_box.h"

namespace sweepkit::ui {

FileListBox::FileListBox(FileList& files, Selection selection, int itemHeight, QWidget* parent)
    : ListBox(files.items(), selection, itemHeight, parent), m_files(files) {
  m_files.setOnChange([this] { emit changed(); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) emit changed();
          });
}

// The list outlives this control, so a callback left set would use a dangling pointer.
FileListBox::~FileListBox() { m_files.setOnChange({}); }

}  // namespace sweepkit::ui
