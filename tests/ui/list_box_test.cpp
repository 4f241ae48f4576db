// The window's list control as the user sees and handles it: each row's text
// drawn whole inside the 12-pixel row, control characters shown, and only the
// left mouse button selecting and opening.
#include "list_box.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QToolTip>

#include "list_row_delegate.h"
#include "readable_selection.h"
#include "sweepkit/shell/message_box.h"
#include "ui_test_support.h"
#include "window_font.h"

using namespace Qt::Literals::StringLiterals;
using sweepkit::ItemList;
using sweepkit::ui::ListBox;
using sweepkit::ui::ListRowDelegate;
using sweepkit::ui::test::selectedEntries;

namespace {

// A list on a white ground in the window's font, shown.
void showList(ListBox& box) {
  // The white base and black text are set before show(), so the first paint already uses them.
  // inkIn() counts every pixel that is not exactly white, so any other ground colour would count
  // as ink.
  QPalette palette = box.palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  box.setPalette(palette);
  box.setFont(sweepkit::ui::windowFont());
  box.resize(300, 100);
  box.show();
  // Nothing selected or focused: every row on the white ground.
  box.clearFocus();
  box.items().clearSelection();
  // Without this, a style that highlights the row under the pointer could tint it, and the result
  // would depend on where the mouse happens to rest.
  box.viewport()->setAttribute(Qt::WA_Hover, false);
  // An invalid index leaves the view with no current row, so no focus frame is drawn around one.
  box.setCurrentIndex({});
}

// A double click as the mouse makes it: press, release, double click, release.
void doubleClick(QWidget* viewport, Qt::MouseButton button, QPoint at) {
  // The events go to the viewport rather than to the list itself, because an item view takes its
  // mouse input there; `at` is in viewport coordinates.
  QTest::mousePress(viewport, button, {}, at);
  QTest::mouseRelease(viewport, button, {}, at);
  QTest::mouseDClick(viewport, button, {}, at);
  QTest::mouseRelease(viewport, button, {}, at);
}

// Pixels of `image` inside `area` that are not white.
int inkIn(const QImage& image, const QRect& area) {
  int ink = 0;
  // QRect's bottom() and right() are inclusive, so `<=` is needed: a 12-pixel row starting at y =
  // 0 covers 0 to 11. `area` must lie inside the image, since a pixel outside it reads as an
  // invalid colour and would count as ink.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) != QColor(Qt::white)) ++ink;
    }
  }
  return ink;
}

}  // namespace

class ListBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Underscores and descenders put their ink near the bottom of the row, where a row too low for
  // its font cuts first.
  void rowsDrawEveryGlyphWholeInsideTheRow_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("underscore") << u"blue_p2b.gif"_s;
    QTest::newRow("descenders") << u"gjpqy_jpg"_s;
    QTest::newRow("japanese") << u"ゴミファイル削除.htm"_s;
    QTest::newRow("backslash") << u"a\\b.gif"_s;
  }

  // Counts the ink of the row as the list paints it and of the same text painted with ample space.
  // A clipped glyph loses pixels and makes the counts differ. Only totals are compared, so the
  // text may start at a different x in the two pictures.
  void rowsDrawEveryGlyphWholeInsideTheRow() {
    QFETCH(QString, text);
    ItemList list;
    list.append(sweepkit::ui::toU16(text));
    list.append(u"last");
    ListBox box(list, ListBox::Selection::Multiple, 12);
    showList(box);
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // visualRect() and the grabbed picture both use viewport coordinates, so the rectangle can
    // index the image directly as long as the device pixel ratio is 1.
    const QRect row = box.visualRect(box.model()->index(0, 0));
    QCOMPARE(row.height(), 12);
    const QImage shown = box.viewport()->grab().toImage();

    // The same text with the same font and baseline, with room all round.
    auto* delegate = static_cast<ListRowDelegate*>(box.itemDelegate());
    QImage free(300, 60, QImage::Format_RGB32);
    free.fill(Qt::white);
    {
      // The block ends the painter before inkIn() reads the image.
      QPainter painter(&free);
      painter.setFont(delegate->rowFont(box.font()));
      painter.setPen(Qt::black);
      // The point is the left end of the baseline: y = 24 in a 60-pixel image leaves room above
      // and below for text meant for a 12-pixel row.
      painter.drawText(QPoint(4, 24), text);
    }
    const int whole = inkIn(free, free.rect());
    // If nothing were drawn, both counts could be 0 and the comparison below would pass without
    // testing anything.
    QVERIFY(whole > 0);
    QCOMPARE(inkIn(shown, row), whole);
  }

  // A selected row is readable in every style the platform has, with and
  // without the focus: its ground and its text differ by at least 4.5:1.
  void selectedRowsAreReadableInEveryStyle_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("focused");
    // The styles are asked for at run time, so the number of table rows depends on the platform:
    // two for each style.
    for (const QString& style : QStyleFactory::keys()) {
      QTest::newRow(qPrintable(style + u" focused"_s)) << style << true;
      QTest::newRow(qPrintable(style + u" not focused"_s)) << style << false;
    }
  }

  void selectedRowsAreReadableInEveryStyle() {
    QFETCH(QString, style);
    QFETCH(bool, focused);
    // setStyle() does not take ownership. The pointer is declared before the box, so the style
    // outlives it even when a failed check returns early.
    std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
    QVERIFY(theStyle);
    ItemList list;
    list.append(u"ゴミファイル_WWWW.gif");
    list.append(u"other");
    list.setSelected(0, true);
    ListBox box(list, ListBox::Selection::Multiple, 12);
    box.setStyle(theStyle.get());
    QPalette red = box.palette();
    red.setColor(QPalette::Text, Qt::red);  // as the broken-link lists are drawn
    box.setPalette(red);
    showList(box);
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // showList() has already cleared the focus, so the other case needs no step. The window is
    // activated first because a widget holds the keyboard focus only in the active window.
    if (focused) {
      QApplication::setActiveWindow(&box);
      box.setFocus();
    }

    const QImage shown = box.viewport()->grab().toImage();
    const QRect row = box.visualRect(box.model()->index(0, 0));
    // The ground is sampled near the right edge, beyond the 120 pixels searched for text below, so
    // it must stay clear of the row's text.
    const QColor ground = shown.pixelColor(row.right() - 2, row.center().y());
    // 1 is the ratio of a colour with itself, the lowest possible. The highest ratio found stands
    // for the text colour, because smoothed glyph edges blend with the ground and score lower.
    double best = 1;
    for (int y = row.top(); y <= row.bottom(); ++y) {
      for (int x = row.left(); x < row.left() + 120; ++x) {
        best = std::max(best, sweepkit::ui::contrastRatio(ground, shown.pixelColor(x, y)));
      }
    }
    QVERIFY2(best >= 4.5, qPrintable(u"%1 on %2: %3"_s.arg(ground.name()).arg(best)));
    box.setStyle(nullptr);
  }

  void contrastRatioAsTheGuidelinesDefineIt() {
    // With luminance running from 0 for black to 1 for white, the ratio is (1 + 0.05) / (0 + 0.05)
    // = 21.
    QCOMPARE(sweepkit::ui::contrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(sweepkit::ui::contrastRatio(Qt::red, Qt::red), 1.0);
    // White on a pale blue: the unreadable selection some styles paint.
    QVERIFY(sweepkit::ui::contrastRatio(Qt::white, QColor(0xcc, 0xe8, 0xff)) < 1.5);
  }

  void underscoreAndControlCharactersTellNamesApart() {
    ItemList list;
    // The pairs compared below differ in one place: space or underscore (0 and 1), the letter
    // after a line feed (2 and 3), and the control character alone (2 and 4). Drawing just the
    // first line would make 2 and 3 equal.
    for (const char16_t* name : {u"a b.gif", u"a_b.gif", u"new\nA", u"new\nB", u"new\tA"}) {
      list.append(name);
    }
    ListBox box(list, ListBox::Selection::Multiple, 12);
    showList(box);
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage shown = box.viewport()->grab().toImage();
    const auto rowImage = [&](int row) {
      return shown.copy(box.visualRect(box.model()->index(row, 0)));
    };
    QVERIFY(rowImage(0) != rowImage(1));
    QVERIFY(rowImage(2) != rowImage(3));
    QVERIFY(rowImage(2) != rowImage(4));
    QCOMPARE(box.model()->index(2, 0).data().toString(), u"new\nA"_s);  // the entry itself
  }

  // Each control character becomes one visible symbol, and U+2028 gets a different one from the
  // line feed. The last row checks that backslash, space, kana and underscore pass through
  // unchanged.
  void visibleTextShowsControlCharactersOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line feed") << u"new\nline"_s << u"new␊line"_s;
    QTest::newRow("cr tab nul") << u"a\r\t"_s + QChar(u'\0') << u"a␍␉␀"_s;
    QTest::newRow("delete") << u"x\x7fy"_s << u"x␡y"_s;
    QTest::newRow("line separator") << u"p\u2028q"_s << u"p␤q"_s;
    QTest::newRow("kept") << u"a\\b ゴミ_1.gif"_s << u"a\\b ゴミ_1.gif"_s;
  }

  void visibleTextShowsControlCharactersOnly() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(sweepkit::shell::visibleText(text), shown);
  }

  // A row cut at the list's edge shows its whole text as its hint; a row
  // shown whole, the list's own hint.
  void aCutRowHintsItsWholeText() {
    const QString longPath =
        u"analysis_menu/_derived/calculate_data_planes.htm_cmp_user-man010_bnr.gif"_s;
    ItemList list;
    list.append(u"a.gif");
    list.append(sweepkit::ui::toU16(longPath));
    ListBox box(list, ListBox::Selection::Multiple, 12);
    box.setToolTip(u"削除するファイルを選択する"_s);
    showList(box);
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const auto hintAt = [&box](int row) {
      QToolTip::hideText();
      const QPoint at = box.visualRect(box.model()->index(row, 0)).center();
      // Sending the help event directly avoids waiting for the hover delay. sendEvent() returns
      // after the event is handled, so the event can live on the stack and the tip can be read at
      // once.
      QHelpEvent help(QEvent::ToolTip, at, box.viewport()->mapToGlobal(at));
      QCoreApplication::sendEvent(box.viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(hintAt(1), longPath);
    QCOMPARE(hintAt(0), u"削除するファイルを選択する"_s);
  }

  // Wide rows, for long relative paths side by side that differ only at
  // their ends: the list scrolls sideways, each row as wide as the widest
  // entry up to the limit, and a longer entry is shortened in its middle, so
  // that its end shows; its hint is its whole text, a short row's the list's
  // own. An entry appended later widens the rows; turned off, the rows are
  // their own texts again.
  void wideRowsShowTheEndsOfLongPathsAndScrollSideways() {
    QString deep;
    for (int i = 0; i < 8; ++i) deep += u"analysis_menu_%1/_derived/"_s.arg(i);
    const QString first = deep + u"analysis_menu.htm_cm"_s,
                  second = deep + u"analysis_menu.htm_cn"_s;
    ItemList list;
    list.append(u"a.gif");
    list.append(u"b.gif");
    ListBox box(list, ListBox::Selection::Multiple, 12);
    box.setToolTip(u"削除するファイルを選択する"_s);
    box.setWideRows(true);
    showList(box);
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const auto rowRect = [&box](int row) { return box.visualRect(box.model()->index(row, 0)); };
    QCOMPARE(box.horizontalScrollBar()->maximum(), 0);

    list.append(sweepkit::ui::toU16(first));
    list.append(sweepkit::ui::toU16(second));
    QCoreApplication::processEvents();
    QVERIFY(QFontMetrics(box.font()).horizontalAdvance(first) > ListBox::kWideRowLimit);
    QCOMPARE(rowRect(0).width(), ListBox::kWideRowLimit);
    QCOMPARE(rowRect(2).width(), ListBox::kWideRowLimit);
    QVERIFY(box.horizontalScrollBar()->maximum() > 0);
    // Scrolled to the right end, the two long rows differ.
    box.horizontalScrollBar()->setValue(box.horizontalScrollBar()->maximum());
    const auto rowImage = [&](int row) {
      return box.viewport()->grab(rowRect(row).intersected(box.viewport()->rect())).toImage();
    };
    QVERIFY(rowImage(2) != rowImage(3));

    const auto hintAt = [&box, &rowRect](int row) {
      QToolTip::hideText();
      const QPoint at = rowRect(row).intersected(box.viewport()->rect()).center();
      QHelpEvent help(QEvent::ToolTip, at, box.viewport()->mapToGlobal(at));
      QCoreApplication::sendEvent(box.viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(hintAt(3), second);
    // A short row scrolled past its start hints its whole text too.
    QCOMPARE(hintAt(0), u"a.gif"_s);
    box.horizontalScrollBar()->setValue(0);
    QCOMPARE(hintAt(0), u"削除するファイルを選択する"_s);

    // Off: the rows as wide as the last one's text, cut at the list's edge.
    box.setWideRows(false);
    QCoreApplication::processEvents();
    QVERIFY(rowRect(0).width() > ListBox::kWideRowLimit);
  }

  // A long list is measured on two threads; its rows come out exactly as
  // wide as the same widest entry makes them in a short list, whichever half
  // of the list holds it and whatever fonts its characters need.
  void aLongListIsAsWideAsItsWidestEntry() {
    const QString widest = u"ページ/日本語のフォルダ/サイトの地図/もう一つ下のフォルダ/map.html"_s;
    for (const bool atEnd : {false, true}) {
      ItemList alone;
      alone.append(sweepkit::ui::toU16(widest));
      ItemList many;
      if (!atEnd) many.append(sweepkit::ui::toU16(widest));
      for (int i = 0; i < 6000; ++i) many.append(sweepkit::ui::toU16(u"p%1.htm"_s.arg(i)));
      if (atEnd) many.append(sweepkit::ui::toU16(widest));
      ListBox one(alone, ListBox::Selection::Multiple, 12);
      ListBox all(many, ListBox::Selection::Multiple, 12);
      for (ListBox* box : {&one, &all}) {
        box->setWideRows(true);
        showList(*box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCoreApplication::processEvents();
      }
      const int width = one.visualRect(one.model()->index(0, 0)).width();
      QVERIFY(width > one.viewport()->width() && width < ListBox::kWideRowLimit);
      QCOMPARE(all.visualRect(all.model()->index(0, 0)).width(), width);
    }
  }

  void onlyTheLeftButtonSelectsAndOpens_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
  }

  void onlyTheLeftButtonSelectsAndOpens() {
    QFETCH(Qt::MouseButton, button);
    ItemList list;
    for (const char16_t* name : {u"x.gif", u"y.gif", u"z.gif"}) list.append(name);
    ListBox box(list, ListBox::Selection::Multiple, 12);
    showList(box);
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // These come after showList(), which clears the selection.
    list.setSelected(0, true);
    list.setSelected(1, true);
    QSignalSpy doubleClicks(&box, &QAbstractItemView::doubleClicked);
    QSignalSpy clicks(&box, &QAbstractItemView::clicked);
    const QPoint onZ = box.visualRect(box.model()->index(2, 0)).center();

    // A plain click could replace the selection with z and a Ctrl click could add z to it. With x
    // and y selected beforehand, either effect would show, both in the engine list and in the
    // view.
    QTest::mouseClick(box.viewport(), button, {}, onZ);
    doubleClick(box.viewport(), button, onZ);
    QTest::mouseClick(box.viewport(), button, Qt::ControlModifier, onZ);
    QCOMPARE(selectedEntries(list), QStringList({u"x.gif"_s, u"y.gif"_s}));
    QCOMPARE(box.selectionModel()->selectedRows().size(), 2);
    QCOMPARE(doubleClicks.size(), 0);
    QCOMPARE(clicks.size(), 0);

    // The same gesture with the left button selects z and opens once, which shows that the zero
    // counts above do not come from events missing the row.
    doubleClick(box.viewport(), Qt::LeftButton, onZ);
    QCOMPARE(selectedEntries(list), QStringList({u"z.gif"_s}));
    QCOMPARE(doubleClicks.size(), 1);
  }
};

SWEEPKIT_UI_TEST_MAIN(ListBoxTest)
#include "list_box_test.moc"
