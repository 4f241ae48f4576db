// The anchor rules, on the controls whose anchors differ in kind, and fitting
// the window and its layout to the screen.
#include "anchor_layout.h"

#include <QTest>

#include "ui_test_support.h"
#include "window_fit.h"

using sweepkit::ui::anchoredGeometry;

// Checks three pure layout calculations of the window against tables of worked rectangles. Each
// slot ending in _data fills the rows that the slot of the same name then reads column by column.
// The cases share one designed client size, 1446 x 861, and most expected values are that size
// plus or minus a difference that can be followed by hand. No window is created, so the results do
// not depend on the screen the tests run on.
class AnchorLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void windowFitsTheAvailableArea_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("client");
    // With this frame the designed client is 1454 x 895 on the outside. At (247, 105) it ends at
    // 1701 across and 1000 down, which decides the rows below.
    const QMargins frame(4, 30, 4, 4);
    QTest::newRow("1920 x 1080: as designed")
        << QRect(0, 0, 1920, 1040) << frame << QPoint(247, 105) << QSize(1446, 861);
    // The right edge would reach 1701, so the window moves to 1600 - 1454 = 146. The bottom edge
    // is exactly 1000 and still fits.
    QTest::newRow("1600 x 1000: moved left so the right edge shows")
        << QRect(0, 0, 1600, 1000) << frame << QPoint(146, 105) << QSize(1446, 861);
    // Moving alone is not enough here, so the client shrinks to the area less the frame: 1366 - 8
    // = 1358 and 728 - 34 = 694.
    QTest::newRow("1366 x 768 with a panel: smaller, at the area's corner")
        << QRect(0, 0, 1366, 728) << frame << QPoint(0, 0) << QSize(1358, 694);
    QTest::newRow("150 % of 1920 x 1080 on a second screen")
        << QRect(1920, 0, 1280, 690) << frame << QPoint(1920, 0) << QSize(1272, 656);
    QTest::newRow("a panel at the top: never above the area")
        << QRect(0, 120, 1920, 960) << QMargins() << QPoint(247, 120) << QSize(1446, 861);
  }

  void windowFitsTheAvailableArea() {
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    const sweepkit::ui::WindowPlace place =
        sweepkit::ui::fitWindow(available, frame, QSize(1446, 861), QPoint(247, 105));
    QTEST(place.framePosition, "position");
    QTEST(place.client, "client");
    // The window including its frame must lie inside the area, whatever the row expects.
    QVERIFY(available.contains(QRect(place.framePosition, place.client.grownBy(frame))));
  }

  void scrolledLayoutNeverShrinksBelowItsMinimum_data() {
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("larger: follows the viewport") << QSize(1600, 900) << QSize(1600, 900);
    QTest::newRow("narrower: height less the horizontal bar")
        << QSize(1200, 900) << QSize(1446, 884);
    QTest::newRow("lower: width less the vertical bar") << QSize(1500, 700) << QSize(1484, 861);
    // The width is short, so a horizontal bar takes 16 off the height: 870 - 16 = 854 is below
    // 861, and only then is the vertical bar needed too.
    QTest::newRow("the horizontal bar makes the vertical one needed")
        << QSize(1400, 870) << QSize(1446, 861);
    QTest::newRow("both smaller") << QSize(800, 600) << QSize(1446, 861);
  }

  void scrolledLayoutNeverShrinksBelowItsMinimum() {
    QFETCH(QSize, viewport);
    QTEST(sweepkit::ui::scrolledLayoutSize(viewport, QSize(1446, 861), 16), "expected");
  }

  void placesByAnchors_data() {
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<Qt::Edges>("anchors");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("expected");
    const Qt::Edges lt = Qt::LeftEdge | Qt::TopEdge;
    const Qt::Edges ltb = lt | Qt::BottomEdge;
    const Qt::Edges ltr = lt | Qt::RightEdge;

    QTest::newRow("designed size: unchanged")
        << QRect(1199, 813, 187, 44) << Qt::Edges(Qt::BottomEdge) << QSize(1446, 861)
        << QRect(1199, 813, 187, 44);
    QTest::newRow("left, top: stays")
        << QRect(8, 32, 393, 452) << lt << QSize(1600, 1000) << QRect(8, 32, 393, 452);
    QTest::newRow("left, top, bottom: taller stretches down")
        << QRect(951, 512, 242, 345) << ltb << QSize(1446, 961) << QRect(951, 512, 242, 445);
    QTest::newRow("left, top, right: wider stretches right")
        << QRect(735, 48, 82, 436) << ltr << QSize(1546, 861) << QRect(735, 48, 182, 436);
    QTest::newRow("all four: stretches both ways")
        << QRect(1199, 512, 239, 295) << (ltr | Qt::BottomEdge) << QSize(1500, 900)
        << QRect(1199, 512, 293, 334);
    // The exact centre 1292.5 doubles to 2585, and less half the width, 93.5, that is 2491.5,
    // rounded to 2492. Halving 187 to 93 beforehand would give 2491.
    QTest::newRow("bottom only: moves down, centre at its fraction of a wider window")
        << QRect(1199, 813, 187, 44) << Qt::Edges(Qt::BottomEdge) << QSize(2892, 961)
        << QRect(2492, 913, 187, 44);
    QTest::newRow("bottom only: narrower window keeps the fraction")
        << QRect(1199, 813, 187, 44) << Qt::Edges(Qt::BottomEdge) << QSize(723, 861)
        << QRect(553, 813, 187, 44);
    QTest::newRow("top only: centre 150 of 1446 at its fraction, top stays")
        << QRect(8, 494, 284, 12) << Qt::Edges(Qt::TopEdge) << QSize(2892, 1200)
        << QRect(158, 494, 284, 12);
    // The height would be 345 - 461 = -116, so it is held at 0.
    QTest::newRow("shrinking past the size holds it at zero")
        << QRect(951, 512, 242, 345) << ltb << QSize(1446, 400) << QRect(951, 512, 242, 0);
  }

  void placesByAnchors() {
    QFETCH(QRect, designed);
    QFETCH(Qt::Edges, anchors);
    QFETCH(QSize, client);
    QFETCH(QRect, expected);
    QCOMPARE(anchoredGeometry(designed, anchors, QSize(1446, 861), client), expected);
  }
};

SWEEPKIT_UI_TEST_MAIN(AnchorLayoutTest)
#include "anchor_layout_test.moc"
