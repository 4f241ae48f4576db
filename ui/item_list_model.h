// ItemListModel: shows an engine ItemList in a Qt view.
//
// The model follows the list through its Observer: appended entries become
// inserted rows, an emptied or replaced list resets the model. Its row count
// trails the list's own by design: the list has already grown when it tells
// the observer, and Qt wants the old count between "about to insert" and
// "inserted".
//
// Once a view's selection model is bound, the selection is kept the same on
// both sides: what the user selects sets the entries' flags (which the
// commands act on), and what the engine or a handler selects shows in the view.
#pragma once

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QPointer>

#include "sweepkit/item_list.h"

namespace sweepkit::ui {

class ItemListModel : public QAbstractListModel, private ItemList::Observer {
  Q_OBJECT

 public:
  // Attaches itself as the list's observer. The list must outlive the model.
  explicit ItemListModel(ItemList& list, QObject* parent = nullptr);
  // Detaches from the list.
  ~ItemListModel() override;

  ItemList& list() { return m_list; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Keeps `selection` (a selection model over this model) and the list's
  // selection flags in step from now on, starting from the list's flags.
  void bindSelection(QItemSelectionModel* selection);

 private:
  void itemsAppended(std::size_t first, std::size_t count) override;
  void itemsReset() override;
  void selectionChanged() override;

  // List flags to the view.
  void showListSelection();
  // The view's change to the list flags.
  void takeViewSelection(const QItemSelection& selected, const QItemSelection& deselected);

  ItemList& m_list;
  int m_rows = 0;
  QPointer<QItemSelectionModel> m_selection;
  bool m_syncing = false;  // set while one side is being copied to the other
};

}  // namespace sweepkit::ui
