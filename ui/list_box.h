// ListBox: a list control over one engine ItemList, with what the commands
// expect of a list box: rows of a fixed height, entries in the order they were
// added, `itemIndex` (the focused or selected entry), `topIndex` (the first
// visible row, settable), and selecting every entry. It raises
// `keyboardSelectionChanged` when a key moves the focus or changes the
// selection, so a command can follow the selection by mouse (clicked) and by
// keyboard alike. Only the left mouse button selects and opens: the others
// leave the selection and the focus where they are.
#pragma once

#include <QListView>

#include "item_list_model.h"
#include "list_row_delegate.h"
#include "sweepkit/item_list.h"

namespace sweepkit::ui {

class ListBox : public QListView {
  Q_OBJECT

 public:
  enum class Selection { Single, Multiple };

  // Shows `list`, which must outlive the control. Rows are `itemHeight` pixels.
  ListBox(ItemList& list, Selection selection, int itemHeight, QWidget* parent = nullptr);

  ItemList& items() { return m_model->list(); }
  ItemListModel* itemModel() const { return m_model; }
  int count() const { return m_model->rowCount(); }
  int itemHeight() const { return m_itemHeight; }
  Selection selection() const { return m_selectionKind; }

  // In a multiple-selection list, the entry that holds the focus (the first
  // one when none has been focused yet); in a single-selection list, the
  // selected entry. −1 when the list is empty or, single, nothing is selected.
  int itemIndex() const;

  // The first visible row (0 for an empty list).
  int topIndex();
  // Scrolls so that `row` is the first visible row, as far as the list can
  // scroll: values below 0 or past the last full page are held at the ends.
  void setTopIndex(int row);

  // Selects every entry of a multiple-selection list; a single-selection list
  // is left as it is.
  void selectAll() override;
  // Measures the rows still to be measured, then lays them out.
  void doItemsLayout() override;

  // Rows for long paths: every row as wide as the widest entry, up to
  // kWideRowLimit pixels, the list scrolling sideways to show them; an entry
  // longer than that is shortened in its middle and shown whole in its hint.
  // Off (as a list starts): every row cut at the list's edge.
  void setWideRows(bool wide);
  bool wideRows() const { return m_wide; }
  static constexpr int kWideRowLimit = kWidestPathRow;

 signals:
  // A key press moved the focused entry or changed the selection.
  void keyboardSelectionChanged();

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Widens the rows for the entries from `first` on (all of them after a
  // reset), when the rows are next laid out.
  void measureRows(int first);
  // The measuring measureRows asked for, done now.
  void takePendingMeasure();

  ItemListModel* m_model;
  ListRowDelegate* m_delegate;
  Selection m_selectionKind;
  int m_itemHeight;
  bool m_wide = false;
  int m_widest = 0;  // the widest entry's row, while the rows are wide
  bool m_measurePending = false;
  int m_measureFrom = 0;   // the first row still to be measured
  int m_measuredRows = 0;  // rows measured so far
  ScrollMode m_narrowScrollMode = ScrollPerItem;
};

}  // namespace sweepkit::ui
