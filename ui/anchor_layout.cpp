/*
 * Places controls one axis at a time: anchoredGeometry splits a rectangle into a horizontal and a
 * vertical span, anchoredSpan moves or stretches each, and AnchorLayout hands the result to its
 * controls. Each pass starts from the designed rectangle, not the current one, so rounding does
 * not build up over repeated resizes.
 */
#include "anchor_layout.h"

#include <algorithm>
#include <cmath>

namespace sweepkit::ui {
namespace {

struct Span {
  int start;
  int length;
};

Span anchoredSpan(Span designed, bool nearEdge, bool farEdge, int designedExtent, int extent) {
  const int grow = extent - designedExtent;
  if (nearEdge && farEdge) return {designed.start, std::max(0, designed.length + grow)};
  if (farEdge) return {designed.start + grow, designed.length};
  // The extent test also keeps the division below from dividing by zero.
  if (nearEdge || designedExtent <= 0) return designed;
  // Start 10 and length 20 in an extent of 100 give centre 20; at extent 200 the centre is 40 and
  // the start 30.
  const double centre = (designed.start + designed.length / 2.0) * extent / designedExtent;
  return {static_cast<int>(std::lround(centre - designed.length / 2.0)), designed.length};
}

}  // namespace

QRect anchoredGeometry(const QRect& designed, Qt::Edges anchors, const QSize& designedClient,
                       const QSize& client) {
  const Span x = anchoredSpan({designed.x(), designed.width()}, anchors & Qt::LeftEdge,
                              anchors & Qt::RightEdge, designedClient.width(), client.width());
  const Span y = anchoredSpan({designed.y(), designed.height()}, anchors & Qt::TopEdge,
                              anchors & Qt::BottomEdge, designedClient.height(), client.height());
  return {x.start, y.start, x.length, y.length};
}

void AnchorLayout::add(QWidget* control, const QRect& designed, Qt::Edges anchors) {
  m_entries.push_back({control, designed, anchors});
  control->setGeometry(designed);
}

void AnchorLayout::apply(const QSize& client) const {
  for (const Entry& entry : m_entries) {
    entry.control->setGeometry(
        anchoredGeometry(entry.designed, entry.anchors, m_designedClient, client));
  }
}

}  // namespace sweepkit::ui
