// The pixel art of pixel_art.h as Qt pictures.
#pragma once

#include <QIcon>
#include <QImage>

#include "pixel_art.h"

namespace sweepkit::ui {

// `art` as a 16-colour indexed image; the ground is transparent or white as
// the picture says.
QImage toImage(const PixelArt& art);

// The olive leaf: the icon of the window and of the application.
QIcon applicationIcon();

}  // namespace sweepkit::ui
