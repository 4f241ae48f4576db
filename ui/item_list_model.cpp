/*
 * Serves a list's entries to Qt views straight from the list, with no copy of the texts in the
 * model. Appends and resets arrive as paired notices that become Qt's begin and end calls.
 * Selection travels both ways, and m_syncing keeps the echo of one copy from starting the other.
 */
#include "item_list_model.h"

#include "qt_text.h"

namespace sweepkit::ui {

ItemListModel::ItemListModel(ItemList& list, QObject* parent)
    : QAbstractListModel(parent), m_list(list) {
  m_list.addObserver(this);
}

ItemListModel::~ItemListModel() { m_list.removeObserver(this); }

int ItemListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_list.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
      static_cast<std::size_t>(index.row()) >= m_list.size()) {
    return {};
  }
  if (role == Qt::DisplayRole) return toQString(m_list.at(static_cast<std::size_t>(index.row())));
  return {};
}

void ItemListModel::bindSelection(QItemSelectionModel* selection) {
  // Without this, a selection model bound earlier would go on changing the list's flags.
  if (m_selection) disconnect(m_selection, nullptr, this, nullptr);
  m_selection = selection;
  if (!m_selection) return;
  connect(m_selection, &QItemSelectionModel::selectionChanged, this,
          &ItemListModel::takeViewSelection);
  showListSelection();
}

void ItemListModel::itemsAboutToBeAppended(std::size_t first, std::size_t count) {
  const int from = static_cast<int>(first);
  // Qt wants the last row inclusive: 3 entries appended at 5 are rows 5 to 7.
  beginInsertRows({}, from, from + static_cast<int>(count) - 1);
}

void ItemListModel::itemsAppended(std::size_t, std::size_t) { endInsertRows(); }

void ItemListModel::itemsAboutToBeReset() { beginResetModel(); }

void ItemListModel::itemsReset() { endResetModel(); }

void ItemListModel::selectionChanged() {
  if (!m_syncing) showListSelection();
}

void ItemListModel::showListSelection() {
  if (!m_selection) return;
  QItemSelection selection;
  const int rows = rowCount();
  int row = 0;
  while (row < rows) {
    if (!m_list.isSelected(static_cast<std::size_t>(row))) {
      ++row;
      continue;
    }
    // Neighbouring selected rows become one range: with rows 1, 2 and 4 selected, the ranges are
    // 1–2 and 4–4.
    const int start = row;
    while (row < rows && m_list.isSelected(static_cast<std::size_t>(row))) ++row;
    selection.select(index(start), index(row - 1));
  }
  // select() emits selectionChanged before it returns, and takeViewSelection must ignore that.
  m_syncing = true;
  m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
  m_syncing = false;
}

void ItemListModel::takeViewSelection(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
  if (m_syncing) return;
  m_syncing = true;
  // Only the rows that changed are written; notices the list sends meanwhile don't rebuild the
  // view's selection halfway through.
  for (const QModelIndex& i : deselected.indexes()) {
    m_list.setSelected(static_cast<std::size_t>(i.row()), false);
  }
  for (const QModelIndex& i : selected.indexes()) {
    m_list.setSelected(static_cast<std::size_t>(i.row()), true);
  }
  m_syncing = false;
}

}  // namespace sweepkit::ui
