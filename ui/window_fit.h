// Fitting the window to the screen it opens on. The window is designed for a
// client area of a fixed size at a fixed place; on a screen whose available
// area (without task bars and docks) is smaller, or at a scaling that makes it
// smaller in the window's own pixels, the window is made smaller and moved so
// that its frame lies inside that area, and its fixed layout keeps its designed
// size inside a scrolled area rather than being squeezed until controls cover
// one another.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace sweepkit::ui {

struct WindowPlace {
  QPoint framePosition;  // top-left corner of the frame, on the screen
  QSize client;          // size of the client area
};

// Where a window goes whose frame (margins `frame` around the client area)
// was designed at `designedPosition` around a client area of `designedClient`,
// on a screen whose available area is `available`: the designed client size
// where it fits, else as much of it as the area leaves; the designed place
// where the whole frame fits there, else the nearest place inside the area
// (its top-left corner when even the smaller frame is as large as the area).
WindowPlace fitWindow(const QRect& available, const QMargins& frame, const QSize& designedClient,
                      const QPoint& designedPosition);

// The size of the laid-out area shown in a viewport of `viewport` (the client
// area, before any scroll bar) when the layout needs at least `minimum`: as
// large as the viewport, but never below `minimum`. A scroll bar `scrollBar`
// pixels thick appears along an edge where the layout is larger than the
// viewport, and the room it takes is counted, so the other direction may then
// need a scroll bar too.
QSize scrolledLayoutSize(const QSize& viewport, const QSize& minimum, int scrollBar);

}  // namespace sweepkit::ui
