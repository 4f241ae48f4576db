#include "list_box.h"

#include <QFontMetrics>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "list_row_delegate.h"
#include "qt_text.h"
#include "readable_selection.h"
#include "sweepkit/shell/message_box.h"
#include "sweepkit/side_task.h"

namespace sweepkit::ui {

using shell::visibleText;

ListBox::ListBox(ItemList& list, Selection selection, int itemHeight, QWidget* parent)
    : QListView(parent),
      m_model(new ItemListModel(list, this)),
      m_delegate(new ListRowDelegate(itemHeight, this)),
      m_selectionKind(selection),
      m_itemHeight(itemHeight) {
  setModel(m_model);
  setItemDelegate(m_delegate);
  setPalette(withReadableSelection(palette()));
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(selection == Selection::Multiple ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
  setFocusPolicy(Qt::StrongFocus);
  m_model->bindSelection(selectionModel());
  // Connected after the view's own handlers: the rows are measured before
  // the layout those schedule runs.
  connect(m_model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int) { measureRows(first); });
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] { measureRows(0); });
}

void ListBox::setWideRows(bool wide) {
  if (wide == m_wide) return;
  m_wide = wide;
  m_delegate->setElideMode(wide ? Qt::ElideMiddle : Qt::ElideNone);
  // Sideways by the pixel, not by the whole width of the rows.
  if (wide) {
    m_narrowScrollMode = horizontalScrollMode();
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  } else {
    setHorizontalScrollMode(m_narrowScrollMode);
  }
  measureRows(0);
}

void ListBox::measureRows(int first) {
  // Measured when the rows are next laid out: a list filled twice before it
  // is shown (or refilled row by row) is measured once.
  if (first == 0 || !m_measurePending) m_measureFrom = std::min(first, m_measuredRows);
  m_measurePending = true;
  scheduleDelayedItemsLayout();
  viewport()->update();
}

namespace {

// Lists with fewer distinct entries than this are measured on this thread alone.
constexpr std::size_t kSharedMeasure = 4000;

// The widest row of `texts` as `metrics` measure them, stopping once a row
// reaches `limit`.
int widestRow(const QFontMetrics& metrics, const std::u16string_view* texts, std::size_t count,
              int limit) {
  int widest = 0;
  for (std::size_t i = 0; i < count && widest < limit; ++i) {
    widest =
        std::max(widest, ListRowDelegate::textWidth(metrics, visibleText(toQString(texts[i]))));
  }
  return widest;
}

// A copy of `font` that shares no data with it: a font's data keeps the font
// engines of the thread that used it last, and two threads using the same data
// would each throw the other's away. Changing a copy gives it data of its own.
QFont unsharedFont(const QFont& font) {
  QFont copy(font);
  const int stretch = copy.stretch();
  copy.setStretch(stretch < QFont::UltraExpanded ? stretch + 1 : stretch - 1);
  copy.setStretch(stretch);
  return copy;
}

}  // namespace

void ListBox::takePendingMeasure() {
  if (!m_measurePending) return;
  m_measurePending = false;
  const std::size_t from = static_cast<std::size_t>(std::max(m_measureFrom, 0));
  if (from == 0) m_widest = 0;
  const ItemList& list = m_model->list();
  m_measuredRows = static_cast<int>(list.size());
  if (m_wide && from < list.size() && m_widest < kWideRowLimit) {
    const QFont rowFont = m_delegate->rowFont(font());
    // A text's width depends on the text alone: each distinct entry is
    // measured once (the broken links' pages repeat row after row).
    std::vector<std::u16string_view> texts;
    std::unordered_set<std::u16string_view> seen;
    std::u16string_view previous;
    for (std::size_t row = from; row < list.size(); ++row) {
      const std::u16string_view text = list.at(row);
      if (row > from && text == previous) continue;
      previous = text;
      if (seen.insert(text).second) texts.push_back(text);
    }
    // Many entries are measured on two threads, each with its own copy of the
    // font, half each; past the limit the rows are elided, so each half stops there.
    const bool shared = texts.size() >= kSharedMeasure;
    const std::size_t own = shared ? texts.size() / 2 : texts.size();
    int other = 0;
    SideTask rest([&other, font = shared ? unsharedFont(rowFont) : rowFont,
                   rest = texts.data() + own, count = texts.size() - own] {
      if (count > 0) other = widestRow(QFontMetrics(font), rest, count, kWideRowLimit);
    });
    if (shared) rest.start();
    m_widest =
        std::max(m_widest, widestRow(QFontMetrics(rowFont), texts.data(), own, kWideRowLimit));
    rest.finish();
    m_widest = std::max(m_widest, other);
  }
  // Every row as wide as the widest, so that the list's uniform rows are
  // (without wide rows, each row as wide as its own text).
  m_delegate->setRowWidth(m_wide ? std::min(std::max(m_widest, 1), kWideRowLimit) : 0);
}

void ListBox::doItemsLayout() {
  takePendingMeasure();
  QListView::doItemsLayout();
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

void ListBox::changeEvent(QEvent* event) {
  QListView::changeEvent(event);
  // Wide rows are as wide as their entries in the list's font.
  if (event->type() == QEvent::FontChange && m_wide) measureRows(0);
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
