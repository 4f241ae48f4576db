// The window's font: "ＭＳ Ｐゴシック" at 12 pixels (9 points at 96 DPI; the
// layout is in pixels, so the font is too). Where that font is missing, Qt's
// font substitution maps it to a metric-compatible Japanese proportional
// gothic, so that Japanese text shows in the same widths, never as boxes.
#pragma once

#include <QFont>
#include <QString>

namespace sweepkit::ui {

// The family the window asks for.
QString windowFontFamily();

// The window's font. The first call registers the substitutes.
QFont windowFont();

}  // namespace sweepkit::ui
