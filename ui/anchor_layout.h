// AnchorLayout: keeps controls placed by their anchors as the window resizes.
//
// Each control is laid out for a designed client size. An anchored edge keeps
// its distance from the same window edge; anchored to both opposite edges, the
// control stretches. Anchored to neither of the two, the control keeps its size
// and keeps the centre of that extent at the same fraction of the client size.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace sweepkit::ui {

// The place of a control designed at `designed` in a client area of
// `designedClient`, once the client area is `client`. Sizes never go below 0.
QRect anchoredGeometry(const QRect& designed, Qt::Edges anchors, const QSize& designedClient,
                       const QSize& client);

class AnchorLayout {
 public:
  explicit AnchorLayout(const QSize& designedClient) : m_designedClient(designedClient) {}

  // Places `control` at `designed` and keeps it anchored from now on.
  void add(QWidget* control, const QRect& designed, Qt::Edges anchors);
  // Places every control for a client area of `client`.
  void apply(const QSize& client) const;

 private:
  struct Entry {
    QWidget* control;
    QRect designed;
    Qt::Edges anchors;
  };
  QSize m_designedClient;
  std::vector<Entry> m_entries;
};

}  // namespace sweepkit::ui
