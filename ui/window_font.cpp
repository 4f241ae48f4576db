/*
 * Builds the window's font, registering substitutes for its family before the first QFont is made
 * from it.
 */
#include "window_font.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace sweepkit::ui {

QString windowFontFamily() { return u"ＭＳ Ｐゴシック"_s; }

QFont windowFont() {
  // A static local, so the registration runs once, even if threads make the first call together.
  static const bool registered = [] {
    // Proportional Japanese gothics with the same widths, best first.
    QFont::insertSubstitutions(
        windowFontFamily(), {u"MS PGothic"_s, u"IPAPGothic"_s, u"IPA Pゴシック"_s, u"IPAexGothic"_s,
                             u"VL PGothic"_s, u"Noto Sans CJK JP"_s});
    return true;
  }();
  (void)registered;
  QFont font(windowFontFamily());
  font.setPixelSize(12);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace sweepkit::ui
