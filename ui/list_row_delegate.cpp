#include "list_row_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QString>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

#include "readable_selection.h"
#include "sweepkit/shell/message_box.h"

namespace sweepkit::ui {
namespace {

// Pixels between the row's left edge and the text.
constexpr int kTextMargin = 2;
// Glyphs that reach highest and lowest: accented capitals, ideographs,
// descenders and the underscore.
constexpr char16_t kProbe[] = u"ÅÉ|漢ゴgjpqy_";

}  // namespace

ListRowDelegate::ListRowDelegate(int rowHeight, QObject* parent, Qt::TextElideMode elide)
    : QStyledItemDelegate(parent), m_rowHeight(rowHeight), m_elide(elide) {}

QFont ListRowDelegate::rowFont(const QFont& font) const {
  // The cache holds one font, the last one asked for. The row height need not be compared, as it
  // is set only at construction.
  if (m_cached && font == m_lastFont) return m_lastRowFont;
  const QString probe = QString::fromUtf16(kProbe);
  QFont fitted(font);
  // A font sized in points reports a pixel size of -1, which would end the loop below at once, so
  // the line height serves as the starting size.
  if (fitted.pixelSize() <= 0) fitted.setPixelSize(QFontMetrics(font).height());
  QRect ink = QFontMetrics(fitted).tightBoundingRect(probe);
  // Shrinking stops at 6 pixels, even if the ink is still higher than the row.
  while (fitted.pixelSize() > 6 && ink.height() > m_rowHeight) {
    fitted.setPixelSize(fitted.pixelSize() - 1);
    ink = QFontMetrics(fitted).tightBoundingRect(probe);
  }
  // With a row of 16 and ink 14 high whose top is at -11, the baseline below becomes (16 - 14) / 2
  // + 11 = 12, leaving one spare pixel above and one below.
  m_lastFont = font;
  m_lastRowFont = fitted;
  // The spare rows go half above, half below the ink.
  m_lastBaseline = (m_rowHeight - ink.height()) / 2 - ink.top();
  m_cached = true;
  return fitted;
}

int ListRowDelegate::baselineOffset(const QFont& font) const {
  // Called for its side effect: it brings m_lastBaseline up to date for this font.
  rowFont(font);
  return m_lastBaseline;
}

void ListRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->text = shell::visibleText(option->text);
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  QString text = item.text;
  item.text.clear();
  const QWidget* widget = item.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The selection's ground is the window's own; the rest of the ground and the
  // focus frame as the style draws them; the text is drawn here.
  const QStyleOptionViewItem rest = paintSelectionGround(painter, item);
  style->drawControl(QStyle::CE_ItemViewItem, &rest, painter, widget);

  const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                           : QPalette::Inactive;
  const QPalette::ColorRole role =
      (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
  const QRect textArea = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  painter->save();
  painter->setClipRect(item.rect);
  painter->setFont(rowFont(item.font));
  if (m_elide != Qt::ElideNone) {
    // Keeps a margin at both ends: a text area 100 pixels wide leaves 96 for the text.
    text = painter->fontMetrics().elidedText(text, m_elide, textArea.width() - 2 * kTextMargin);
  }
  painter->setPen(item.palette.color(group, role));
  painter->drawText(
      QPoint(textArea.left() + kTextMargin, item.rect.top() + baselineOffset(item.font)), text);
  painter->restore();
}

bool ListRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid() || !view) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  // Where the row is cut at either edge of the list (scrolled sideways), or
  // elided, its whole text.
  const QRect area = view->viewport()->rect();
  const int shown = std::min(item.rect.right(), area.right()) - item.rect.left();
  if (item.rect.left() >= area.left() && textWidth(item.font, item.text) <= shown) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  QToolTip::showText(event->globalPos(), item.text, view->viewport(), item.rect);
  return true;
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  if (m_rowWidth > 0) return {m_rowWidth, m_rowHeight};
  QStyleOptionViewItem item(option);
  initStyleOption(&item, index);
  return {textWidth(item.font, item.text), m_rowHeight};
}

int ListRowDelegate::textWidth(const QFont& font, const QString& text) const {
  return textWidth(QFontMetrics(rowFont(font)), text);
}

int ListRowDelegate::textWidth(const QFontMetrics& metrics, const QString& text) {
  return metrics.horizontalAdvance(text) + 3 * kTextMargin;
}

}  // namespace sweepkit::ui
