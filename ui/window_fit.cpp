/*
 * Works out sizes and positions only, in plain integer arithmetic without touching a window. Both
 * functions keep no state.
 */
#include "window_fit.h"

#include <algorithm>

namespace sweepkit::ui {

WindowPlace fitWindow(const QRect& available, const QMargins& frame, const QSize& designedClient,
                      const QPoint& designedPosition) {
  const int frameWidth = frame.left() + frame.right();
  const int frameHeight = frame.top() + frame.bottom();
  // With 1000 available and 16 of frame, a designed width of 1200 becomes 984 and 800 stays. The
  // designed sizes must be at least 1, or std::clamp gets crossed bounds.
  const QSize client(std::clamp(available.width() - frameWidth, 1, designedClient.width()),
                     std::clamp(available.height() - frameHeight, 1, designedClient.height()));
  const int width = client.width() + frameWidth;
  const int height = client.height() + frameHeight;
  // The inner max keeps the upper bound from falling below the left edge when the frame is wider
  // than the area.
  const int x =
      std::clamp(designedPosition.x(), available.left(),
                 std::max(available.left(), available.left() + available.width() - width));
  const int y =
      std::clamp(designedPosition.y(), available.top(),
                 std::max(available.top(), available.top() + available.height() - height));
  return {{x, y}, client};
}

QSize scrolledLayoutSize(const QSize& viewport, const QSize& minimum, int scrollBar) {
  int width = viewport.width();
  int height = viewport.height();
  bool horizontal = false;
  bool vertical = false;
  // Each bar can make the other needed; two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    // Example with an 800 x 600 viewport, minimum 790 x 650 and bar 17: round one adds the
    // vertical bar, leaving width 783; round two then adds the horizontal one. The flags let each
    // bar be subtracted only once.
    if (!horizontal && width < minimum.width()) {
      horizontal = true;
      height -= scrollBar;
    }
    if (!vertical && height < minimum.height()) {
      vertical = true;
      width -= scrollBar;
    }
  }
  return {std::max(width, minimum.width()), std::max(height, minimum.height())};
}

}  // namespace sweepkit::ui
