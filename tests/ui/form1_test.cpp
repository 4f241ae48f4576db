// The main window end to end on temporary site folders: start-up, the survey
// command, a folder change after a survey, the paired scrolling, resizing, the
// tab order and the texts the user reads.
#include "form1.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "icons.h"
#include "sweepkit/file_system.h"
#include "sweepkit/memory_file_system.h"
#include "ui_test_support.h"
#include "window_font.h"

using namespace Qt::Literals::StringLiterals;
using sweepkit::ui::TForm1;
using sweepkit::ui::toQString;
using sweepkit::ui::toU16;
using sweepkit::ui::test::entries;
using sweepkit::ui::test::RecordingHost;
using sweepkit::ui::test::selectedEntries;
using sweepkit::ui::test::writeFile;

namespace {

// A small site: two pages, a picture they use, two files nobody links, a subfolder.
void writeSurveySite(const QString& root) {
  // The index page covers the cases a survey tells apart: a picture that exists, one that does
  // not, a link to another page and a jump to an anchor that is not there. The root holds five
  // files, the count Edit3 is expected to show.
  writeFile(root, u"index.html"_s,
            "<img src=\"logo.gif\"><img src=\"missing.png\">\n"
            "<a href=\"about.html\">about</a> <a href=\"#nowhere\">x</a>\n");
  // The &&& here is the text Edit1 holds at start-up, so this page is marked as found while
  // index.html, without it, gets a dash. Its one link leads to a page and adds nothing to the
  // linked list.
  writeFile(root, u"about.html"_s, "<p>&&&</p><a href=\"index.html\">top</a>\n");
  writeFile(root, u"logo.gif"_s, "GIF89a");
  writeFile(root, u"orphan.txt"_s);
  writeFile(root, u"Orphan2.GIF"_s);
  writeFile(root, u"sub/p.html"_s, "&&&");
  // The subfolder's two files give the count 2 after a change into it. They must not show up among
  // the root's orphans or in its count.
  writeFile(root, u"sub/x.txt"_s);
}

// The casts are tried in turn and a control of another type gives an empty string. The list rows
// of the text table rely on that, since they expect no text.
QString textOf(const QObject* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* action = qobject_cast<const QAction*>(control)) return action->text();
  return {};
}

}  // namespace

class Form1Test : public QObject {
  Q_OBJECT

 private slots:
  // No window is made here: each test first writes its files and then calls show(), because the
  // lists are filled as the window starts.
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Qt writes "/"; the window shows the folder in the system's own separators.
    m_root = QDir(m_dir->path()).canonicalPath();
    m_fs = sweepkit::newNativeFileSystem();
    m_host = std::make_unique<RecordingHost>();
  }

  void cleanup() {
    // The window goes first, since the next init() replaces the host and the file system it was
    // built on.
    m_form.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  void startUpListsTheStartFolderWithEveryPageSelected() {
    // Only b.htm, a.html and C.HTML count as pages: the extension must be exactly htm or html, in
    // either case. d.htmlx and e.ht are near misses on both sides.
    for (const QString& name : {u"b.htm"_s, u"a.html"_s, u"C.HTML"_s, u"d.htmlx"_s, u"e.ht"_s,
                                u"README"_s, u".hidden.html"_s}) {
      writeFile(m_root, name);
    }
    QDir().mkpath(m_root + u"/sub"_s);
    TForm1& form = show(m_root);

    QCOMPARE(toQString(form.state().KIJUNDIR), QDir::toNativeSeparators(m_root));
    // C.HTML comes last, so upper and lower case do not matter for the order; by character code it
    // would be first.
    QCOMPARE(entries(form.state().pageList.items()),
             QStringList({u"a.html"_s, u"b.htm"_s, u"C.HTML"_s}));
    QCOMPARE(selectedEntries(form.state().pageList.items()),
             entries(form.state().pageList.items()));
    QCOMPARE(form.FileListBox1->selectionModel()->selectedRows().size(), 3);
    // Seven files were written and the hidden one is left out, which makes 6. The folder sub is
    // not counted either.
    QCOMPARE(form.FileListBox3->count(), 6);
    QCOMPARE(form.Edit3->text(), u"6"_s);
    // The link count stays blank and the marker list empty until a survey has run.
    QCOMPARE(form.Edit2->text(), QString());
    QCOMPARE(form.ListBox1->count(), 0);
    QCOMPARE(form.DirectoryListBox1->item(form.DirectoryListBox1->count() - 1)->text(), u"sub"_s);
    QCOMPARE(form.Edit1->text(), u"&&&"_s);
    QCOMPARE(m_host->beeps, 0);
    QVERIFY(m_host->errors.empty());
  }

  void surveyFillsListsSelectsOrphansCountsAndBeepsOnce() {
    writeSurveySite(m_root);
    TForm1& form = show(m_root);

    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);

    const sweepkit::SurveyState& state = form.state();
    // about.html and index.html are linked too but are pages, so they are left out. The three
    // entries are what Edit2 counts below.
    QCOMPARE(entries(state.linkedList),
             QStringList({u"logo.gif"_s, u"missing.png"_s, u"#nowhere"_s}));
    // One marker for each page in page-list order: about.html holds the search text, index.html
    // does not.
    QCOMPARE(entries(state.markerColumn), QStringList({u"found"_s, u"-"_s}));
    // A jump to a missing anchor counts as a broken link just as a missing file does. The list of
    // pages runs parallel to this one: entry i there names the page holding link i.
    QCOMPARE(entries(state.brokenLinks), QStringList({u"missing.png"_s, u"#nowhere"_s}));
    QCOMPARE(entries(state.brokenLinkPages), QStringList({u"index.html"_s, u"index.html"_s}));
    QCOMPARE(entries(state.orphans), QStringList({u"orphan.txt"_s, u"Orphan2.GIF"_s}));
    QCOMPARE(selectedEntries(state.orphans), entries(state.orphans));
    // The selection is checked twice, in the state and in the widget, because the two have to
    // agree on which files are marked for the garbage move.
    QCOMPARE(form.ListBox3->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(form.Edit2->text(), u"3"_s);
    QCOMPARE(form.Edit3->text(), u"5"_s);
    QCOMPARE(m_host->beeps, 1);
    QVERIFY(m_host->errors.empty());
    QVERIFY(m_host->pendingSteps >= 4);
  }

  void surveyReadsOnlyTheSelectedPages() {
    writeSurveySite(m_root);
    TForm1& form = show(m_root);
    // Row 0 is about.html. With it unselected the marker column has a single row, for index.html,
    // while the linked list is the same as in a full survey because about.html links only to a
    // page.
    form.state().pageList.items().setSelected(0, false);  // about.html

    form.BitBtn5Click();

    QCOMPARE(entries(form.state().markerColumn), QStringList({u"-"_s}));
    QCOMPARE(entries(form.state().linkedList),
             QStringList({u"logo.gif"_s, u"missing.png"_s, u"#nowhere"_s}));
  }

  void folderChangeAfterSurveyEmptiesPerFolderListsAndKeepsLinked() {
    writeSurveySite(m_root);
    TForm1& form = show(m_root);
    form.BitBtn5Click();
    sweepkit::ui::DirectoryListBox& tree = *form.DirectoryListBox1;

    // Subfolders come last in the tree and there is only one, so the last row is sub.
    tree.setCurrentRow(tree.count() - 1);  // "sub"
    QTest::keyClick(&tree, Qt::Key_Return);

    const sweepkit::SurveyState& state = form.state();
    QCOMPARE(toQString(state.KIJUNDIR), QDir::toNativeSeparators(m_root + u"/sub"_s));
    QCOMPARE(QDir::currentPath(), m_root + u"/sub"_s);
    QCOMPARE(entries(state.pageList.items()), QStringList({u"p.html"_s}));
    QCOMPARE(selectedEntries(state.pageList.items()), QStringList({u"p.html"_s}));
    // The marker column belongs to the new folder although no survey ran there: the folder change
    // itself searched p.html for the text.
    QCOMPARE(entries(state.markerColumn), QStringList({u"found"_s}));
    QVERIFY(state.brokenLinks.empty());
    QVERIFY(state.brokenLinkPages.empty());
    QVERIFY(state.orphans.empty());
    // The linked list and its count are kept from the survey of the parent, whereas the broken
    // links and orphans were emptied because they describe the folder that was left.
    QCOMPARE(state.linkedList.size(), std::size_t{3});
    QCOMPARE(form.Edit2->text(), u"3"_s);
    QCOMPARE(form.Edit3->text(), u"2"_s);
    // The one beep is the survey's; changing the folder makes none.
    QCOMPARE(m_host->beeps, 1);

    // A double click on the current folder's own entry re-lists it: every page selected again.
    form.state().pageList.items().clearSelection();
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {},
                       tree.visualItemRect(tree.item(tree.itemIndex())).center());
    QCOMPARE(selectedEntries(state.pageList.items()), QStringList({u"p.html"_s}));
    QCOMPARE(entries(state.markerColumn), QStringList({u"found"_s}));

    // A double click on the parent runs the change twice and ends in the parent.
    const int parent = tree.itemIndex() - 1;
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {},
                       tree.visualItemRect(tree.item(parent)).center());
    QCOMPARE(toQString(state.KIJUNDIR), QDir::toNativeSeparators(m_root));
    // Back in the parent there are two markers, one for each page. Had the second run of the
    // change added to the column instead of refilling it, there would be four.
    QCOMPARE(entries(state.markerColumn), QStringList({u"found"_s, u"-"_s}));
    QVERIFY(m_host->errors.empty());
  }

  void folderThatCannotBeEnteredShowsTheErrorAndKeepsTheLists() {
    writeSurveySite(m_root);
    TForm1& form = show(m_root);
    sweepkit::ui::DirectoryListBox& tree = *form.DirectoryListBox1;
    // Removed after the window has listed it, so the tree still offers a row that can no longer be
    // entered.
    QDir(m_root + u"/sub"_s).removeRecursively();

    tree.setCurrentRow(tree.count() - 1);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {},
                       tree.visualItemRect(tree.item(tree.count() - 1)).center());

    QCOMPARE(m_host->errors.size(),
             std::size_t{1});  // once, though the click both notifies and opens
    QCOMPARE(m_host->errors.front().first, u"ゴミファイル削除"_s);
    QVERIFY(m_host->errors.front().second.contains(QDir::toNativeSeparators(m_root + u"/sub"_s)));
    // After the failure the window still stands in the old folder with its two pages and its count
    // of five files.
    QCOMPARE(toQString(form.state().KIJUNDIR), QDir::toNativeSeparators(m_root));
    QCOMPARE(form.state().pageList.items().size(), std::size_t{2});
    QCOMPARE(form.Edit3->text(), u"5"_s);
  }

  void unreadablePageInTheNewFolderShowsOneErrorBoxPerCommand() {
    // The in-memory file system starts in /site, so the window opens there without the process's
    // current directory being touched. It also lets a single file be made unreadable, whatever
    // rights the test runs with.
    sweepkit::MemoryFileSystem fs(sweepkit::PathStyle::Posix, u"/site");
    fs.addFile(u"/site/index.html", "&&&");
    fs.addFile(u"/site/sub/a.html", "&&&");
    fs.addFile(u"/site/sub/b.html", "&&&");
    // The file is still listed as a page; only reading it fails. That is what makes the search in
    // the new folder stop with an error.
    fs.denyRead(u"/site/sub/b.html");
    TForm1 form(fs, *m_host);
    form.show();
    sweepkit::ui::DirectoryListBox& tree = *form.DirectoryListBox1;
    const int sub = tree.count() - 1;
    QCOMPARE(tree.item(sub)->text(), u"sub"_s);

    // The double click starts the folder change, whose opening of the folder
    // runs it once more, nested: one command, one box.
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {},
                       tree.visualItemRect(tree.item(sub)).center());
    QCOMPARE(m_host->errors.size(), std::size_t{1});
    QVERIFY(
        m_host->errors.front().second.startsWith(u"ファイル /site/sub/b.html は開けません。"_s));
    QCOMPARE(toQString(tree.directory()), u"/site/sub"_s);
    // a.html was searched before the error and keeps its marker; b.html has none. The folder
    // change itself still took effect.
    QCOMPARE(entries(form.state().markerColumn), QStringList({u"found"_s}));

    // Enter on the parent and back on the subfolder: one box again.
    tree.setCurrentRow(1);
    // Row 0 is the root and row 1 is site, the parent of sub. Its only page can be read, so the
    // number of errors stays at 1 on the way up.
    QTest::keyClick(&tree, Qt::Key_Return);
    QCOMPARE(toQString(tree.directory()), u"/site"_s);
    QCOMPARE(m_host->errors.size(), std::size_t{1});
    tree.setCurrentRow(tree.count() - 1);
    QTest::keyClick(&tree, Qt::Key_Return);
    // Going into sub again reports again: the limit of one box holds for each command, not for the
    // life of the window.
    QCOMPARE(m_host->errors.size(), std::size_t{2});
  }

  void fileCountFollowsRereadsAndClicks() {
    writeSurveySite(m_root);
    TForm1& form = show(m_root);
    QCOMPARE(form.Edit3->text(), u"5"_s);

    writeFile(m_root, u"new.txt"_s);
    // Update() reads the folder again, and the count follows it: five files and new.txt make 6.
    form.FileListBox3->Update();
    QCOMPARE(form.Edit3->text(), u"6"_s);

    // Emptied first because the number does not change: without this the old 6 would still stand
    // there and the check would pass even if the click wrote nothing.
    form.Edit3->clear();
    QTest::mouseClick(
        form.FileListBox3->viewport(), Qt::LeftButton, {},
        form.FileListBox3->visualRect(form.FileListBox3->model()->index(2, 0)).center());
    QCOMPARE(form.FileListBox3->itemIndex(), 2);
    QCOMPARE(form.Edit3->text(), u"6"_s);
  }

  // Two failures are treated differently here. A page that no longer exists is noted and the
  // survey runs to its end, while a page that exists but cannot be read stops the command where it
  // is.
  void pageErrorsEndTheSurveyOrAreReported() {
    sweepkit::MemoryFileSystem fs(sweepkit::PathStyle::Posix, u"/site");
    fs.addFile(u"/site/a.html", "<img src=\"x.gif\">");
    fs.addFile(u"/site/b.html", "<img src=\"y.gif\">");
    fs.addFile(u"/site/c.html", "&&&");
    fs.addFile(u"/site/old.txt");
    TForm1 form(fs, *m_host);
    form.show();
    QCOMPARE(toQString(form.state().KIJUNDIR), u"/site"_s);

    // A page that vanished since the list was read: the survey goes on, then
    // one box names it and the page list is read again without it.
    fs.remove(u"/site/a.html");
    form.BitBtn5Click();
    QCOMPARE(m_host->errors.size(), std::size_t{1});
    QCOMPARE(m_host->errors.back(),
             std::make_pair(u"ゴミファイル削除"_s,
                            u"次のページが見つかりませんでした。\n「a.html」\n"
                            u"ページの一覧を読み直しました。"_s));
    // The vanished page gets no marker row at all, so the rows are those of b.html and c.html.
    QCOMPARE(entries(form.state().markerColumn), QStringList({u"-"_s, u"found"_s}));
    QCOMPARE(entries(form.state().orphans), QStringList({u"old.txt"_s}));
    QCOMPARE(m_host->beeps, 2);  // the survey's own and the report's
    QCOMPARE(entries(form.state().pageList.items()), QStringList({u"b.html"_s, u"c.html"_s}));
    // The list read again has every page selected, so the next survey takes in both without any
    // action by the user.
    QCOMPARE(selectedEntries(form.state().pageList.items()),
             QStringList({u"b.html"_s, u"c.html"_s}));

    // A page that cannot be opened ends the command: no orphans, counts or beep
    // follow. The vanished page does not come back.
    fs.denyRead(u"/site/b.html");
    // Cleared so that a count written by the stopped command would be seen; the field has to stay
    // empty.
    form.Edit2->clear();
    form.BitBtn5Click();
    QCOMPARE(m_host->errors.size(), std::size_t{2});
    QCOMPARE(m_host->errors.back().first, u"ゴミファイル削除"_s);
    QVERIFY(m_host->errors.back().second.startsWith(u"ファイル /site/b.html は開けません。"_s));
    QCOMPARE(m_host->beeps, 2);
    // This is the list left by the first survey; the stopped command neither emptied nor refilled
    // it.
    QCOMPARE(entries(form.state().orphans), QStringList({u"old.txt"_s}));
    QCOMPARE(form.Edit2->text(), QString());
  }

  void manyMissingPagesAreNamedInOneBoundedBox() {
    sweepkit::MemoryFileSystem fs(sweepkit::PathStyle::Posix, u"/site");
    // Numbers are padded to two digits, so the names sort in counting order and the first fifteen
    // are p00 to p14.
    for (int i = 0; i < 20; ++i)
      fs.addFile(toU16(u"/site/p%1.html"_s.arg(i, 2, 10, QChar(u'0'))), "&&&");
    fs.addFile(u"/site/kept.html", "&&&");
    TForm1 form(fs, *m_host);
    form.show();
    for (int i = 0; i < 20; ++i) fs.remove(toU16(u"/site/p%1.html"_s.arg(i, 2, 10, QChar(u'0'))));

    form.BitBtn5Click();
    QCOMPARE(m_host->errors.size(), std::size_t{1});
    const QStringList lines = m_host->errors.front().second.split(u'\n');
    // One heading, at most fifteen names, one line for the remainder and one closing line make 18
    // lines, however many pages are gone.
    QCOMPARE(lines.size(), 1 + 15 + 1 + 1);
    QCOMPARE(lines[1], u"「p00.html」"_s);
    QCOMPARE(lines[15], u"「p14.html」"_s);
    // Twenty pages are missing and fifteen are named, which leaves 5 for this line.
    QCOMPARE(lines[16], u"…ほか 5 件"_s);
    QCOMPARE(entries(form.state().pageList.items()), QStringList({u"kept.html"_s}));

    // The next survey finds nothing missing.
    form.BitBtn5Click();
    // The report had the page list read again, so the removed pages are no longer asked for and
    // the number of boxes stays at 1.
    QCOMPARE(m_host->errors.size(), std::size_t{1});
    QCOMPARE(entries(form.state().markerColumn), QStringList({u"found"_s}));
  }

  // Each row gives the button, the focused page, the top rows of both lists before the click and
  // the top rows expected after it.
  void scrollButtonsMoveBothListsWithinTheirGuards_data() {
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("pageTop");
    QTest::addColumn<int>("markerTop");
    QTest::addColumn<int>("expectedPageTop");
    QTest::addColumn<int>("expectedMarkerTop");
    // The guard of ▲ looks at the focused page and not at the scroll position: with row 0 focused
    // both lists stay at 5 although they could go up.
    QTest::newRow("▲ with the focus on the first page does nothing, though scrolled")
        << false << 0 << 5 << 5 << 5 << 5;
    QTest::newRow("▲ with a lower page focused moves both") << false << 10 << 5 << 5 << 4 << 4;
    // The lists are not brought level with each other. The page list is already at 0 and stays,
    // while the marker list still goes from 3 to 2.
    QTest::newRow("▲ moves each from its own row") << false << 10 << 0 << 3 << 0 << 2;
    QTest::newRow("▼ moves both") << true << 0 << 0 << 0 << 1 << 1;
    // Each list goes down one row from where it stands, 2 to 3 and 7 to 8, so a difference between
    // them is kept.
    QTest::newRow("▼ moves each from its own row") << true << 0 << 2 << 7 << 3 << 8;
  }

  void scrollButtonsMoveBothListsWithinTheirGuards() {
    QFETCH(bool, down);
    QFETCH(int, focus);
    QFETCH(int, pageTop);
    QFETCH(int, markerTop);
    // Sixty rows give both lists room to scroll past the top rows used in the table.
    for (int i = 0; i < 60; ++i) writeFile(m_root, u"p%1.html"_s.arg(i, 2, 10, QLatin1Char('0')));
    TForm1& form = show(m_root);
    // The marker list is empty after start-up; the survey gives it one row for each page, so that
    // it can scroll too.
    form.BitBtn5Click();
    QCOMPARE(form.ListBox1->count(), 60);
    // Making a row current can scroll it into view, so the top rows are set only after this. A
    // focus of 0 leaves the window as it started.
    if (focus > 0) form.FileListBox1->setCurrentIndex(form.FileListBox1->model()->index(focus, 0));
    form.FileListBox1->setTopIndex(pageTop);
    form.ListBox1->setTopIndex(markerTop);

    QTest::mouseClick(down ? form.BitBtn2 : form.BitBtn1, Qt::LeftButton);

    QTEST(form.FileListBox1->topIndex(), "expectedPageTop");
    QTEST(form.ListBox1->topIndex(), "expectedMarkerTop");
  }

  void downDoesNothingWithNoPageOrOnePage_data() {
    QTest::addColumn<int>("pages");
    QTest::newRow("no page") << 0;
    QTest::newRow("one page") << 1;
  }

  // ▼ has a guard on the number of pages, and a list of one page is treated like an empty one.
  void downDoesNothingWithNoPageOrOnePage() {
    QFETCH(int, pages);
    for (int i = 0; i < pages; ++i) writeFile(m_root, u"p%1.html"_s.arg(i));
    TForm1& form = show(m_root);
    // The marker column is filled directly, without a survey, so that this list could scroll. If
    // it stays at the top, the guard held it there and not a lack of rows.
    for (int i = 0; i < 60; ++i) form.state().markerColumn.append(u" ");

    form.BitBtn2Click();
    QCOMPARE(form.ListBox1->topIndex(), 0);
  }

  void resizingFollowsTheAnchors() {
    TForm1& form = show(m_root);
    // The window grows from its designed 1446 x 861 by 100 across and 60 down. ListBox2, for
    // example, is 345 high in the design and so 405 here.
    form.resize(1446 + 100, 861 + 60);

    const std::pair<QWidget*, QRect> expected[] = {
        {form.ListBox5, {832, 26, 706, 458}},         // wider
        {form.ListBox1, {735, 48, 182, 436}},         // wider, over the linked list
        {form.ListBox3, {1199, 512, 339, 355}},       // wider and taller
        {form.FileListBox3, {951, 512, 242, 405}},    // taller
        {form.ListBox2, {287, 512, 658, 405}},        // taller
        {form.ListBox4, {8, 512, 273, 405}},          // taller
        {form.SpeedButton1, {1288, 873, 187, 44}},    // centre at its fraction, 4 above the bottom
        {form.Label6, {18, 494, 284, 12}},            // centre at its fraction
        {form.DirectoryListBox1, {8, 32, 393, 452}},  // stays
        {form.Edit2, {1356, 6, 82, 20}},              // stays
    };
    for (const auto& [control, rect] : expected) {
      // The comparison is retried while events run, because the new geometry may only arrive after
      // resize() has returned.
      QTRY_COMPARE(control->geometry(), rect);
    }
    // QRect's bottom() is the last row inside the rectangle, hence the extra 1. ListBox3 ends at
    // 512 + 355 - 1 = 866, and 873 - 866 - 1 leaves a gap of 6.
    QCOMPARE(form.SpeedButton1->y() - form.ListBox3->geometry().bottom() - 1, 6);
    // The same reckoning at the window's edge: the button ends at 873 + 44 - 1 = 916 and the
    // window is 921 high, which leaves 4.
    QCOMPARE(form.height() - form.SpeedButton1->geometry().bottom() - 1, 4);
  }

  void keysRunTheSurveyTheGarbageMoveAndTheUndo() {
    writeSurveySite(m_root);
    TForm1& form = show(m_root);
    // Qt delivers a window's shortcuts only while that window is active, so without this step the
    // keys below would do nothing.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // The key goes to the page list and not to the button, which shows that F5 works from wherever
    // the focus is.
    QTest::keyClick(form.FileListBox1, Qt::Key_F5);
    QTRY_VERIFY(!form.Edit2->text().isEmpty());
    QCOMPARE(entries(form.state().orphans), QStringList({u"orphan.txt"_s, u"Orphan2.GIF"_s}));
    QCOMPARE(m_host->beeps, 1);
    // The garbage move and the undo reach the shell; here the host's real shell
    // is not to be touched, so only their buttons' keys are checked.
    QCOMPARE(form.SpeedButton1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    QCOMPARE(form.SpeedButton3->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  }

  // Ctrl+Z in a text field undoes the typing there first; once there is none
  // to undo, and in any other control, it is the window's "元に戻す" (which
  // here, with nothing moved, says so).
  void ctrlZUndoesTypingThenTheLastMove() {
    TForm1& form = show(m_root);
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QString nothing = u"元に戻せる移動がありません。"_s;
    form.Edit1->setFocus();

    QTest::keyClick(form.Edit1, Qt::Key_Z, Qt::ControlModifier);
    // The field already holds &&&, but that text was set and not typed, so there is nothing to
    // undo in it and the key reaches the window at once.
    QTRY_COMPARE(m_host->messages, QStringList{nothing});

    QTest::keyClicks(form.Edit1, u"x"_s);
    QCOMPARE(form.Edit1->text(), u"&&&x"_s);
    QTest::keyClick(form.Edit1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(form.Edit1->text(), u"&&&"_s);
    // Still one message: this time the field used the key to take back the x, and the window did
    // not get it.
    QCOMPARE(m_host->messages.size(), 1);
    QTest::keyClick(form.Edit1, Qt::Key_Z, Qt::ControlModifier);
    // The typing is used up, so the same key in the same field goes to the window again and brings
    // the second message.
    QTRY_COMPARE(m_host->messages.size(), 2);

    form.FileListBox1->setFocus();
    QTest::keyClick(form.FileListBox1, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(m_host->messages.size(), 3);
    // The undo asked for from the list did not change the text field.
    QCOMPARE(form.Edit1->text(), u"&&&"_s);
  }

  void smallScreenShrinksTheWindowAndScrollsItsLayout_data() {
    QTest::addColumn<QRect>("available");
    // The panel takes the top 27 pixels, leaving 720 - 27 = 693.
    QTest::newRow("1280 x 720 less a panel") << QRect(0, 27, 1280, 693);
    // At 200 % the window sees half of each side: 1366 / 2 = 683 and 768 / 2 = 384.
    QTest::newRow("200 % of 1366 x 768") << QRect(0, 0, 683, 384);
    // The area starts at x = 1920, so the window must also be moved there; shrinking alone is not
    // enough.
    QTest::newRow("second screen, 1024 x 768") << QRect(1920, 0, 1024, 768);
  }

  void smallScreenShrinksTheWindowAndScrollsItsLayout() {
    QFETCH(QRect, available);
    writeSurveySite(m_root);
    TForm1& form = show(m_root);
    form.fitInto(available);
    // frameGeometry() includes the title bar and borders, so the whole window has to lie in the
    // area and not only its contents.
    QVERIFY(available.contains(form.frameGeometry()));

    // The layout keeps its designed size and place, every control inside it,
    // and the scroll bars reach all of it.
    QTRY_COMPARE(form.canvas()->size(), sweepkit::ui::kDesignedClientSize);
    // This is the designed rectangle. Had the anchors followed the smaller window, the height
    // would differ from 345.
    QCOMPARE(form.ListBox2->geometry(), QRect(287, 512, 658, 345));
    for (QWidget* control : form.canvas()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      QVERIFY2(form.canvas()->rect().contains(control->geometry()),
               qPrintable(control->objectName()));
    }
    const QWidget* viewport = form.scrollArea()->viewport();
    // A scroll bar's maximum plus the visible width is the farthest column that can be brought
    // into view, so the sum must reach the full designed width; the next line does the same for
    // the height.
    QVERIFY(form.scrollArea()->horizontalScrollBar()->maximum() + viewport->width() >= 1446);
    QVERIFY(form.scrollArea()->verticalScrollBar()->maximum() + viewport->height() >= 861);

    // Switching the survey's mode hides the focused file list: the view stays where it was.
    QApplication::setActiveWindow(&form);
    form.FileListBox3->setFocus();
    QTRY_VERIFY(form.FileListBox3->hasFocus());
    form.CheckBox1->click();
    QCOMPARE(form.scrollArea()->horizontalScrollBar()->value(), 0);
    QCOMPARE(form.scrollArea()->verticalScrollBar()->value(), 0);
    // The focus has moved from the hidden file list to the tree that takes its place, so the
    // keyboard is never left on a control that cannot be seen.
    QVERIFY(form.TreeView1->hasFocus());
    // Back to the single-folder mode, so that the window is enlarged in the state it started in.
    form.CheckBox1->click();

    // Large enough again: no scrolling, the anchors stretch the layout as before.
    form.resize(1446 + 100, 861 + 60);
    QTRY_COMPARE(form.canvas()->size(), QSize(1446 + 100, 861 + 60));
    QTRY_VERIFY(!form.scrollArea()->horizontalScrollBar()->isVisible());
  }

  void tabVisitsTheFifteenControlsInOrder() {
    TForm1& form = show(m_root);
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The focus may arrive a little after the window becomes active, and the round below has to
    // begin at this control.
    QTRY_COMPARE(QApplication::focusWidget(), form.FileListBox3);

    QStringList visited;
    // Fifteen controls and the check box make sixteen stops. The name is noted before Tab is
    // pressed, so the sixteenth press leads back to the start, which is checked after the loop.
    for (int i = 0; i < 16; ++i) {
      visited.push_back(QApplication::focusWidget()->objectName());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The whole-site check box closes the round, before the folder file list.
    QCOMPARE(visited,
             QStringList({u"FileListBox3"_s, u"ListBox3"_s, u"ListBox4"_s, u"ListBox5"_s,
                          u"DirectoryListBox1"_s, u"FileListBox1"_s, u"DriveComboBox1"_s,
                          u"BitBtn8"_s, u"ListBox2"_s, u"Edit1"_s, u"ListBox1"_s, u"Edit2"_s,
                          u"Edit3"_s, u"BitBtn1"_s, u"BitBtn2"_s, u"CheckBox1"_s}));
    QCOMPARE(QApplication::focusWidget(), form.FileListBox3);
    // These take no focus at all, so clicking one of the buttons leaves the focus, and with it the
    // user's place in a list, where it was.
    for (QWidget* never :
         {static_cast<QWidget*>(form.SpeedButton1), static_cast<QWidget*>(form.SpeedButton2),
          static_cast<QWidget*>(form.Label4)}) {
      QCOMPARE(never->focusPolicy(), Qt::NoFocus);
    }
  }

  // Each row names a control by its object name and gives its text and hint. Lists have no text of
  // their own and expect an empty string.
  void textsAndHintsAsWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    // The hints of the commands with keys name the key.
    QTest::newRow("SpeedButton1") << u"SpeedButton1"_s << u"② ゴミファイルの削除"_s
                                  << u"選択されたファイルを削除（Ctrl+D）"_s;
    QTest::newRow("SpeedButton2") << u"SpeedButton2"_s << u"① HTMLリンク調査"_s
                                  << u"HTMLにあるリンクファイルを調査（F5）"_s;
    QTest::newRow("SpeedButton3") << u"SpeedButton3"_s << u"元に戻す"_s
                                  << u"ゴミ箱に移動したファイルを元の場所に戻す（Ctrl+Z）"_s;
    QTest::newRow("Label3") << u"Label3"_s << u"HTMLからのリンクファイル"_s << QString();
    QTest::newRow("Label6") << u"Label6"_s
                            << u"リンクしているのに存在していない\u3000リンク切れファイル名"_s
                            << QString();
    QTest::newRow("Label1") << u"Label1"_s << u"フォルダにある全ファイル"_s << QString();
    QTest::newRow("Label2") << u"Label2"_s << u"HTML以外の ゴミファイル"_s << QString();
    QTest::newRow("Label4") << u"Label4"_s << u"検索"_s << QString();
    QTest::newRow("BitBtn8") << u"BitBtn8"_s << u"htmlの削除"_s << QString();
    QTest::newRow("BitBtn1") << u"BitBtn1"_s << u"▲"_s << QString();
    QTest::newRow("BitBtn2") << u"BitBtn2"_s << u"▼"_s << QString();
    QTest::newRow("Edit1") << u"Edit1"_s << u"&&&"_s << QString();
    QTest::newRow("N1") << u"N1"_s << u"フォルダの削除"_s << QString();
    QTest::newRow("FileListBox3") << u"FileListBox3"_s << QString() << u"ダブルクリックで開く"_s;
    QTest::newRow("ListBox3") << u"ListBox3"_s << QString() << u"削除するファイルを選択する"_s;
    QTest::newRow("ListBox4") << u"ListBox4"_s << QString() << u"ダブルクリックで開く"_s;
    QTest::newRow("ListBox5") << u"ListBox5"_s << QString() << u"ダブルクリックで開く"_s;
    QTest::newRow("FileListBox1") << u"FileListBox1"_s << QString()
                                  << u"調査するファイルを選択する"_s;
    QTest::newRow("ListBox2") << u"ListBox2"_s << QString() << u"リンク先に無いファイル"_s;
    QTest::newRow("ListBox1") << u"ListBox1"_s << QString() << u"ダブルクリックで開く"_s;
    QTest::newRow("DirectoryListBox1") << u"DirectoryListBox1"_s << QString() << QString();
    QTest::newRow("DriveComboBox1") << u"DriveComboBox1"_s << QString() << QString();
  }

  void textsAndHintsAsWritten() {
    QFETCH(QString, name);
    TForm1& form = show(m_root);
    // Looked up as a plain QObject because N1 is a menu action and not a widget; a search for
    // widgets would miss it.
    const QObject* control = form.findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    QTEST(textOf(control), "text");
    // Only widgets have their hint compared, so the hint column of the N1 row is not used.
    if (auto* widget = qobject_cast<const QWidget*>(control)) QTEST(widget->toolTip(), "hint");
  }

  void windowAsDesigned() {
    TForm1& form = show(m_root);
    QCOMPARE(form.objectName(), u"Form1"_s);
    QCOMPARE(form.windowTitle(), u"ゴミファイル削除"_s);
    QCOMPARE(form.size(), QSize(1446, 861));
    QVERIFY(form.toolTip().isEmpty());
    // This is the family asked for, whether or not it is installed. The font actually drawn with
    // is what QFontInfo reports below.
    QCOMPARE(form.font().family(), u"ＭＳ Ｐゴシック"_s);
    QCOMPARE(form.font().pixelSize(), 12);
    // Whatever font stands in for it draws Japanese, not boxes.
    QVERIFY2(QFontMetrics(form.font()).inFontUcs4(U'ゴ'),
             qPrintable(QFontInfo(form.font()).family()));
    // The tests find controls by these names, so renaming one in the window breaks them even if
    // nothing changes on the screen.
    for (const QString& name :
         {u"SpeedButton1"_s, u"FileListBox3"_s,   u"Label3"_s,     u"ListBox3"_s,
          u"ListBox4"_s,     u"ListBox5"_s,       u"Label6"_s,     u"DirectoryListBox1"_s,
          u"FileListBox1"_s, u"DriveComboBox1"_s, u"BitBtn8"_s,    u"ListBox2"_s,
          u"Label1"_s,       u"Label2"_s,         u"PopupMenu1"_s, u"N1"_s,
          u"SpeedButton2"_s, u"Label4"_s,         u"Edit1"_s,      u"ListBox1"_s,
          u"Edit2"_s,        u"Edit3"_s,          u"BitBtn1"_s,    u"BitBtn2"_s}) {
      QVERIFY2(form.findChild<QObject*>(name), qPrintable(name));
    }
    for (const QString& list :
         {u"FileListBox3"_s, u"ListBox3"_s, u"ListBox2"_s, u"FileListBox1"_s}) {
      // The rows are exactly as high as the 12-pixel font.
      QCOMPARE(form.findChild<sweepkit::ui::ListBox*>(list)->itemHeight(), 12);
    }
    QCOMPARE(form.ListBox2->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(form.ListBox4->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(form.FileListBox3->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(form.ListBox5->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(form.progressBar()->isHidden());
    QCOMPARE(form.windowTitle(), u"ゴミファイル削除"_s);
    // Both pictures are brought to one format first, because two QImages of different formats
    // compare as unequal even when their pixels look the same.
    QCOMPARE(
        form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
        sweepkit::ui::toImage(sweepkit::ui::leafIcon()).convertToFormat(QImage::Format_ARGB32));
  }

 private:
  // The window on `folder` as the current directory, shown.
  TForm1& show(const QString& folder) {
    // The current directory has to be set before the window is made, because that is the folder it
    // starts in.
    QDir::setCurrent(folder);
    m_form = std::make_unique<TForm1>(*m_fs, *m_host);
    m_form->show();
    // The reference holds until cleanup() or another call of show(), which replaces the window.
    return *m_form;
  }

  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_root;
  std::unique_ptr<sweepkit::FileSystem> m_fs;
  std::unique_ptr<RecordingHost> m_host;
  // Declared last so that it is destroyed first, while the file system and the host it was built
  // on still exist.
  std::unique_ptr<TForm1> m_form;
};

SWEEPKIT_UI_TEST_MAIN(Form1Test)
#include "form1_test.moc"
