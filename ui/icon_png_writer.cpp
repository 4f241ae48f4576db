// Writes the window icon as a PNG picture of SIZE × SIZE pixels at the given
// path, for the Linux desktop icon theme. Each pixel of the art becomes a
// square of whole pixels (SIZE a multiple of the art's size keeps it sharp).
// Build-time only.
#include <QImage>
#include <QString>
#include <cstdlib>
#include <iostream>

#include "icons.h"
#include "pixel_art.h"

int main(int argc, char* argv[]) {
  const int size = argc == 3 ? std::atoi(argv[2]) : 0;
  if (size <= 0) {
    std::cerr << "usage: sweepkit_icon_png_writer OUTPUT SIZE\n";
    return 2;
  }
  const QImage image = sweepkit::ui::toImage(sweepkit::ui::leafIcon())
                           .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::cerr << "sweepkit_icon_png_writer: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
