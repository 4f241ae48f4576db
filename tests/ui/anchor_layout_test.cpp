// The anchor rules, on the controls whose anchors differ in kind.
#include "anchor_layout.h"

#include <QTest>

#include "ui_test_support.h"

using sweepkit::ui::anchoredGeometry;

class AnchorLayoutTest : public QObject {
  Q_OBJECT

 private slots:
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
    QTest::newRow("bottom only: moves down, centre at its fraction of a wider window")
        << QRect(1199, 813, 187, 44) << Qt::Edges(Qt::BottomEdge) << QSize(2892, 961)
        << QRect(2492, 913, 187, 44);
    QTest::newRow("bottom only: narrower window keeps the fraction")
        << QRect(1199, 813, 187, 44) << Qt::Edges(Qt::BottomEdge) << QSize(723, 861)
        << QRect(553, 813, 187, 44);
    QTest::newRow("top only: centre 150 of 1446 at its fraction, top stays")
        << QRect(8, 494, 284, 12) << Qt::Edges(Qt::TopEdge) << QSize(2892, 1200)
        << QRect(158, 494, 284, 12);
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
