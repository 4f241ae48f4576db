// Readable selection: a selected row of every list is drawn in the window's
// own selection colours, dark ground and white text, whatever the style would
// draw. Some styles paint their own pale selection ground under the palette's
// white selected text, which leaves the row all but unreadable; the lists
// therefore paint the ground themselves and let the style draw only the rest
// (hover, focus frame).
#pragma once

#include <QColor>
#include <QPalette>
#include <QStyleOptionViewItem>

class QPainter;

namespace sweepkit::ui {

// The ground and the text of a selected row, in every colour group.
inline constexpr QRgb kSelectionGround = 0xff1a4f8b;
inline constexpr QRgb kSelectionText = 0xffffffff;

// The contrast ratio of two colours as the web's accessibility guidelines
// define it, from 1 (the same) to 21 (black and white); readable text needs 4.5.
double contrastRatio(const QColor& a, const QColor& b);

// `palette` with the selection colours set for the active, inactive and
// disabled groups, so a selection stays readable when the list loses the focus.
QPalette withReadableSelection(QPalette palette);

// Paints the selection ground of a selected row (nothing for another row) and
// returns the option to hand to the style for the rest: not selected, its text
// colour the selected text's.
QStyleOptionViewItem paintSelectionGround(QPainter* painter, const QStyleOptionViewItem& option);

}  // namespace sweepkit::ui
