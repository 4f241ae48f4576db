// ItemListModel: shows an engine ItemList in a Qt view.
//
// The model follows the list as one of its observers: the list's "about to"
// notices open Qt's insert and reset brackets and its "done" notices close
// them, so the row count is the list's own at every moment Qt asks.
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
  // Attaches itself as one of the list's observers. The list must outlive the model.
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
  void itemsAboutToBeAppended(std::size_t first, std::size_t count) override;
  void itemsAppended(std::size_t first, std::size_t count) override;
  void itemsAboutToBeReset() override;
  void itemsReset() override;
  void selectionChanged() override;

  // List flags to the view.
  void showListSelection();
  // The view's change to the list flags.
  void takeViewSelection(const QItemSelection& selected, const QItemSelection& deselected);

  ItemList& m_list;
  QPointer<QItemSelectionModel> m_selection;
  bool m_syncing = false;  // set while one side is being copied to the other
};

}  // namespace sweepkit::ui
