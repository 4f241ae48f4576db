// ListRowDelegate: draws the rows of the window's lists. Every row is the
// list's fixed item height, and the text is sized and placed so that each glyph
// is drawn whole inside it: the font is the list's own, made smaller only while
// the ink of its tallest and deepest glyphs would not fit the row, and the
// baseline sits where that ink fits, so underscores and the tails of g, j, p,
// q, y stay visible.
// Control characters in an entry are shown as their pictures ("␊" for a line
// feed), so that two names that differ only in them read differently. A text
// wider than its row is cut at the row's edge, or elided with "…" where the
// delegate is told to; the hint over such a row, or over one cut at the
// list's edge, is then its whole text (over a row that shows whole, the
// list's own hint).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStyledItemDelegate>

namespace sweepkit::ui {

// The widest a list's rows (or the kept list's column) grow for long paths;
// a longer path is elided in its middle and shown whole in its hint.
inline constexpr int kWidestPathRow = 900;

class ListRowDelegate : public QStyledItemDelegate {
 public:
  // Rows `rowHeight` pixels high; a text wider than its row elided as
  // `elide` says (Qt::ElideNone: cut at the edge).
  explicit ListRowDelegate(int rowHeight, QObject* parent = nullptr,
                           Qt::TextElideMode elide = Qt::ElideNone);

  // The font rows are drawn in, for a list whose font is `font`.
  QFont rowFont(const QFont& font) const;
  // Where, below the row's top edge, the text's baseline lies in `font`.
  int baselineOffset(const QFont& font) const;
  // How wide a row showing `text` whole is, in a list whose font is `font`.
  int textWidth(const QFont& font, const QString& text) const;
  // The same, with `metrics` those of rowFont(font): for many texts in turn.
  static int textWidth(const QFontMetrics& metrics, const QString& text);

  // How a text wider than its row is elided (Qt::ElideNone: cut at the edge).
  void setElideMode(Qt::TextElideMode elide) { m_elide = elide; }
  // Every row `width` pixels wide, whatever its text (0: as wide as its
  // text), so that a list of uniform rows is as wide as its widest entry.
  void setRowWidth(int width) { m_rowWidth = width; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  int m_rowHeight;
  Qt::TextElideMode m_elide;
  int m_rowWidth = 0;
  mutable QFont m_lastFont;
  mutable QFont m_lastRowFont;
  mutable int m_lastBaseline = 0;
  mutable bool m_cached = false;
};

}  // namespace sweepkit::ui
