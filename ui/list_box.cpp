/*
 * Ties a Qt list view to one ItemList through a model that the view owns, and narrows how Qt
 * handles input. Mouse events reach QListView only for the left button, while a key press is
 * handled in full and the state before and after it compared to decide whether to signal. The
 * selection kind, fixed at construction, also decides whether the entry index comes from the
 * selected rows or from the current index.
 */
#include "list_box.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "list_row_delegate.h"
#include "readable_selection.h"

namespace sweepkit::ui {

ListBox::ListBox(ItemList& list, Selection selection, int itemHeight, QWidget* parent)
    : QListView(parent),
      m_model(new ItemListModel(list, this)),
      m_selectionKind(selection),
      m_itemHeight(itemHeight) {
  setModel(m_model);
  setItemDelegate(new ListRowDelegate(itemHeight, this));
  setPalette(withReadableSelection(palette()));
  setUniformItemSizes(true);
  // Scrolling by item makes the scroll bar's value a row number, which topIndex and setTopIndex
  // rely on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(selection == Selection::Multiple ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
  setFocusPolicy(Qt::StrongFocus);
  // Must follow setModel, which gives the view a new selection model.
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
  // Entries just added may still wait for layout; without this the bar would clamp `row` to its
  // old range.
  executeDelayedItemsLayout();
  verticalScrollBar()->setValue(row);
}

void ListBox::selectAll() {
  if (m_selectionKind == Selection::Multiple) items().selectAll();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) QListView::mousePressEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) QListView::mouseReleaseEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) QListView::mouseDoubleClickEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
  // A drag selects only while the left button is held.
  if (event->buttons() & Qt::LeftButton) QListView::mouseMoveEvent(event);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  // A persistent index follows its entry if rows shift during the key's handling.
  const QPersistentModelIndex focusBefore = currentIndex();
  const QItemSelection selectionBefore = selectionModel()->selection();
  QListView::keyPressEvent(event);
  if (QModelIndex(focusBefore) != currentIndex() ||
      selectionModel()->selection() != selectionBefore) {
    emit keyboardSelectionChanged();
  }
}

}  // namespace sweepkit::ui
