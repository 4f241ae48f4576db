#include "list_box.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace sweepkit::ui {
namespace {

// Every row the same height, whatever the font asks for.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(int height, QObject* parent)
      : QStyledItemDelegate(parent), m_height(height) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
  }

 private:
  int m_height;
};

}  // namespace

ListBox::ListBox(ItemList& list, Selection selection, int itemHeight, QWidget* parent)
    : QListView(parent),
      m_model(new ItemListModel(list, this)),
      m_selectionKind(selection),
      m_itemHeight(itemHeight) {
  setModel(m_model);
  setItemDelegate(new FixedHeightDelegate(itemHeight, this));
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(selection == Selection::Multiple ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
  setFocusPolicy(Qt::StrongFocus);
  m_model->bindSelection(selectionModel());
}

int ListBox::itemIndex() const {
  if (count() == 0) return -1;
  if (m_selectionKind == Selection::Single) {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
  }
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : 0;
}

int ListBox::topIndex() {
  executeDelayedItemsLayout();
  return count() == 0 ? 0 : verticalScrollBar()->value();
}

void ListBox::setTopIndex(int row) {
  executeDelayedItemsLayout();
  verticalScrollBar()->setValue(row);
}

void ListBox::selectAll() {
  if (m_selectionKind == Selection::Multiple) items().selectAll();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  const QPersistentModelIndex focusBefore = currentIndex();
  const QItemSelection selectionBefore = selectionModel()->selection();
  QListView::keyPressEvent(event);
  if (QModelIndex(focusBefore) != currentIndex() ||
      selectionModel()->selection() != selectionBefore) {
    emit keyboardSelectionChanged();
  }
}

}  // namespace sweepkit::ui
