// The boxes and Qt's own texts as the user reads them: Japanese buttons,
// Japanese context menus, the application's icon, and boxes that list many
// items without growing past the screen.
#include "sweepkit/shell/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "application_setup.h"
#include "icons.h"
#include "pixel_art.h"
#include "sweepkit/shell/path_list.h"
#ifndef _WIN32
#include "sweepkit/shell/posix_shell.h"
#endif
#include "ui_test_support.h"

using namespace Qt::Literals::StringLiterals;
using sweepkit::shell::BoxButtons;
using sweepkit::shell::newMessageBox;

namespace {

// Button order varies with the platform's style, so the texts are sorted. Expected lists must be
// in the same code point order: いいえ comes before はい because い is U+3044 and は is U+306F.
QStringList buttonTexts(const QMessageBox& box) {
  QStringList texts;
  for (const QAbstractButton* button : box.buttons()) texts.push_back(button->text());
  texts.sort();
  return texts;
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the other tests, which rely on the application-wide state set here, such as
  // the icon.
  void initTestCase() { sweepkit::ui::setUpApplication(); }

  // The buttons travel through the table as int, a type Qt Test can already store, and are cast
  // back to BoxButtons when the box is made.
  void buttonsAreJapanese_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("ok") << int(BoxButtons::Ok) << QStringList{u"OK"_s};
    QTest::newRow("yes") << int(BoxButtons::Yes) << QStringList{u"はい(&Y)"_s};
    QTest::newRow("yes no") << int(BoxButtons::YesNo)
                            << QStringList{u"いいえ(&N)"_s, u"はい(&Y)"_s};
  }

  void buttonsAreJapanese() {
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    const auto box = newMessageBox(nullptr, QMessageBox::Critical, u"エラー"_s,
                                   u"a.htmlがありません。"_s, BoxButtons(buttons));
    QCOMPARE(buttonTexts(*box), texts);
    QCOMPARE(box->windowTitle(), u"エラー"_s);
    QCOMPARE(box->text(), u"a.htmlがありません。"_s);
    QVERIFY(box->detailedText().isEmpty());
  }

  void qtsOwnTextsAreJapanese() {
    QLineEdit edit;
    // The caller owns the menu that createStandardContextMenu() returns, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    // An action's text may carry its shortcut after a tab; section() keeps just the part before
    // it.
    for (const QAction* action : menu->actions())
      texts.push_back(action->text().section(u'\t', 0, 0));
    QVERIFY2(texts.contains(u"元に戻す(&U)"_s), qPrintable(texts.join(u", "_s)));
    QVERIFY(texts.contains(u"貼り付け(&P)"_s));
  }

  void applicationAndWindowsCarryTheLeafIcon() {
    // QImage equality also depends on the pixel format, so both sides are converted to ARGB32
    // first.
    const QImage leaf =
        sweepkit::ui::toImage(sweepkit::ui::leafIcon()).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(
        QApplication::windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
        leaf);
    // This window sets no icon of its own, so it reports the application's.
    QWidget window;
    QCOMPARE(window.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
             leaf);
  }

  void manyItemsShowAScreenfulAndKeepTheWholeList() {
    QStringList lines;
    for (int i = 0; i < 3000; ++i) {
      lines.push_back(u"「/site/file_"_s + QString::number(i) + u".gif」が見つかりません。"_s);
    }
    // One overlong line, at an index low enough to be among those shown, tests the length limit
    // along with the line limit.
    lines[5] = u"「/site/"_s + QString(400, u'x') + u"」が見つかりません。"_s;
    const QString text = lines.join(u'\n');
    const auto box =
        newMessageBox(nullptr, QMessageBox::Warning, u"エラー"_s, text, BoxButtons::Ok);

    const QStringList shown = box->text().split(u'\n');
    QCOMPARE(shown.size(), sweepkit::shell::kMaxShownLines);
    QCOMPARE(shown.first(), lines.first());
    // The closing line counts what is left out: 3000 - 2981 = 19 items are shown, and this line
    // comes on top of them.
    QCOMPARE(shown.last(), u"…ほか 2981 件"_s);
    QVERIFY(shown[5].size() <= sweepkit::shell::kMaxShownLineLength);
    QVERIFY(shown[5].contains(u'…'));
    // The details keep the full text, including the line shortened above.
    QCOMPARE(box->detailedText(), text);
    QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);

    // The frame's size is known only once the window is on screen, so the box is shown before it
    // is measured.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QRect screen = box->screen()->availableGeometry();
    QVERIFY2(box->frameGeometry().height() <= screen.height(),
             qPrintable(QString::number(box->frameGeometry().height())));
    QVERIFY(box->frameGeometry().width() <= screen.width());
  }

#ifndef _WIN32
  void theShellsErrorBoxIsBounded() {
    // 3,000 listed items that do not exist: the shell's own box names them.
    QTemporaryDir dir;
    std::vector<std::u16string> paths;
    for (int i = 0; i < 3000; ++i) {
      paths.push_back(sweepkit::ui::toU16(dir.path() + u"/gone_"_s + QString::number(i)));
    }
    sweepkit::shell::FileOperationRecord record;
    record.wFunc = sweepkit::shell::FO_DELETE;
    record.fFlags = sweepkit::shell::FOF_ALLOWUNDO;
    record.pFrom = sweepkit::shell::makePathList(paths);

    // These stay 0 if the timer finds no message box, and the height check below then fails.
    int height = 0;
    int limit = 0;
    QString shownText;
    // Queued before the call because fileOperation() blocks while its modal box is open. The box's
    // own event loop runs this timer, which measures the box and then accepts it so that the call
    // can return. Capturing locals by reference works because they outlive that call.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      height = box->frameGeometry().height();
      limit = box->screen()->availableGeometry().height();
      shownText = box->text();
      box->accept();
    });
    sweepkit::shell::PosixShell shell;
    QCOMPARE(shell.fileOperation(record), sweepkit::shell::kOperationFailed);
    QVERIFY(height > 0);
    QVERIFY(height <= limit);
    // By this count 3000 - 2985 = 15 items are named in the box.
    QVERIFY(shownText.endsWith(u"…ほか 2985 件"_s));
  }
#endif
};

SWEEPKIT_UI_TEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
