/*
 * Measures the contrast of two colours and gives selected list rows fixed colours.
 * withReadableSelection stores those colours in a palette; paintSelectionGround reads them back
 * from the option's palette, so it paints whatever highlight that palette holds.
 */
#include "readable_selection.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace sweepkit::ui {
namespace {

// Undoes the sRGB gamma of one 0 to 255 channel: 255 gives 1, and values up to 10 (10 / 255 =
// 0.0392) take the linear branch.
double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The 0.05 keeps the divisor above zero: black and white give 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette withReadableSelection(QPalette palette) {
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Highlight, QColor::fromRgb(kSelectionGround));
    palette.setColor(group, QPalette::HighlightedText, QColor::fromRgb(kSelectionText));
  }
  return palette;
}

QStyleOptionViewItem paintSelectionGround(QPainter* painter, const QStyleOptionViewItem& option) {
  QStyleOptionViewItem rest(option);
  if (!(option.state & QStyle::State_Selected)) return rest;
  const QPalette::ColorGroup group =
      (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  painter->fillRect(option.rect, option.palette.color(group, QPalette::Highlight));
  // Left set, this state would let the style paint its own selection over the ground.
  rest.state &= ~QStyle::State_Selected;
  // Hover and focus stay the style's, but no lighter ground of its own over ours.
  rest.state &= ~QStyle::State_MouseOver;
  rest.backgroundBrush = Qt::NoBrush;
  const QColor text = option.palette.color(group, QPalette::HighlightedText);
  // A row no longer marked selected takes its text from these roles, not HighlightedText.
  rest.palette.setColor(QPalette::Text, text);
  rest.palette.setColor(QPalette::WindowText, text);
  return rest;
}

}  // namespace sweepkit::ui
