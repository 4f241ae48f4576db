// The pixel art of pixel_art.h as Qt pictures.
#pragma once

#include <QIcon>
#include <QImage>

#include "pixel_art.h"

namespace sweepkit::ui {

// `art` as a 16-colour indexed image; the ground is transparent or white as
// the picture says.
QImage toImage(const PixelArt& art);

// The window icon (the olive leaf).
QIcon windowIcon();

}  // namespace sweepkit::ui
