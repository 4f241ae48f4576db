/*
 * Turns palette-indexed pixel art into an indexed QImage with one extra colour entry for the
 * ground, and wraps the leaf as a QIcon.
 */
#include "icons.h"

#include <QPixmap>

namespace sweepkit::ui {

QImage toImage(const PixelArt& art) {
  QImage image(art.size, art.size, QImage::Format_Indexed8);
  QList<QRgb> colours;
  for (std::uint32_t rgb : kPalette16)
    colours.push_back(qRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  // The ground's entry follows the last palette colour, so it has an index of its own; pixels
  // whose paletteIndex is negative get it.
  const int ground = static_cast<int>(colours.size());
  colours.push_back(art.transparentGround ? qRgba(0, 0, 0, 0) : qRgb(0xFF, 0xFF, 0xFF));
  image.setColorTable(colours);
  for (int y = 0; y < art.size; ++y) {
    for (int x = 0; x < art.size; ++x) {
      const int index =
          paletteIndex(art.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
      image.setPixel(x, y, static_cast<uint>(index < 0 ? ground : index));
    }
  }
  return image;
}

QIcon applicationIcon() { return QIcon(QPixmap::fromImage(toImage(leafIcon()))); }

}  // namespace sweepkit::ui
