// The window's commands on the shell: the three moves to the trash, the opens
// and the folder menu. A recording shell shows exactly what each command hands
// over (record, path list, owner, flags, file and parameters) on in-memory
// Windows-style sites; on freedesktop hosts the real trash is then used end to
// end on a throw-away home.
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "form1.h"
#include "recording_shell.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/shell/file_operation.h"
#include "sweepkit/shell/shell.h"
#include "ui_test_support.h"

#ifdef SWEEPKIT_REAL_TRASH_TESTS
#include <sys/stat.h>
#include <unistd.h>

#include "sweepkit/shell/posix_shell.h"
#include "sweepkit/shell/trash.h"
#include "sweepkit/text.h"
#include "temp_home.h"
#endif

using namespace Qt::Literals::StringLiterals;
using sweepkit::MemoryFileSystem;
using sweepkit::PathStyle;
using sweepkit::ui::TForm1;
using sweepkit::ui::toQString;
using sweepkit::ui::toU16;
using sweepkit::ui::test::entries;
using sweepkit::ui::test::RecordingHost;
using sweepkit::ui::test::RecordingShell;
using sweepkit::ui::test::removingFrom;
using sweepkit::ui::test::selectedEntries;
namespace shell = sweepkit::shell;

namespace {

// The file and parameters the page editor is started with for `pagePath`.
QStringList editorCall(const QString& pagePath) {
  // The quotes keep a path with spaces in one piece: C:\site\my page.html is expected as
  // "C:\site\my page.html". With the editor installed, the editor's path is the file, unquoted,
  // and the quoted page is its parameter.
  const QString quotedPath = u'"' + pagePath + u'"';
#ifdef _WIN32
  // Where the editor is not installed, the page opens with its associated program.
  if (QFileInfo::exists(toQString(shell::kHtmlEditorPath)))
    return {toQString(shell::kHtmlEditorPath), quotedPath};
  // Here the quoted page is itself the file to open and the parameters are a null string.
  return {quotedPath, QString()};
#else
  // No such editor outside Windows: the page opens with its associated program.
  return {quotedPath, QString()};
#endif
}

// Selection goes by text, so every entry equal to one of `texts` is selected, and a text that is
// not in the list is passed over silently. An empty `texts` leaves nothing selected.
void selectOnly(sweepkit::ItemList& list, const QStringList& texts) {
  list.clearSelection();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (texts.contains(toQString(list.at(i)))) list.setSelected(i, true);
  }
}

// A double click as the mouse makes it: press, release, double click, release.
void doubleClick(QWidget* viewport, QPoint at) {
  QTest::mousePress(viewport, Qt::LeftButton, {}, at);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

// Row `row` of `tree` whose text is `text`; −1 when none. Only the tests on the
// real trash use it, and only POSIX hosts build those.
[[maybe_unused]] int rowOf(const QListWidget& tree, const QString& text, int from = 0) {
  // Callers pass the base folder's own row plus one as `from`, so an ancestor that happens to have
  // the same name is never taken for the subfolder.
  for (int i = from; i < tree.count(); ++i) {
    if (tree.item(i)->text() == text) return i;
  }
  return -1;
}

}  // namespace

// Each test sets up a site, opens a new window on it through one of the show helpers at the end,
// drives a control or calls its handler, and then compares what the recording host and shell took
// down. The tests ending in _data supply the rows for the test of the same name. The real-trash
// tests swap the recording shell for a real one but keep the recording host.
class CommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before every test function and again before every data row, so counts of
  // calls, beeps and messages start from nothing each time.
  void init() {
    m_host = std::make_unique<RecordingHost>();
    m_shell = std::make_unique<RecordingShell>();
#ifdef SWEEPKIT_REAL_TRASH_TESTS
    // One object runs all the tests, so plain members would carry over: without this, the refusal
    // set by declinedConfirmationMovesNothing would still be in force in the tests after it.
    m_answer = true;
    m_questionOwners.clear();
    m_questions.clear();
    m_errorOwners.clear();
    m_shellErrors.clear();
    m_missingQuestions.clear();
    m_openerStatus = 0;
#endif
  }

  // The window goes before the file system it was built on. The real-trash tests make their site
  // the current folder, so the process is moved back to the temporary folder for the next test.
  void cleanup() {
    m_form.reset();
    m_fs.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  void garbageDeletionMovesTheSelectedOrphansThenRereadsAndBeeps_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("orphans");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("pathList");  // null: the shell is not called
    QTest::addColumn<QString>("fileCount");
    // Each path ends with a NUL and one more NUL ends the list, hence the two at the end. The
    // literal keeps its embedded NULs. Of index.html and three orphans, two are moved, which
    // leaves a count of 2.
    QTest::newRow("two of three selected")
        << u"C:\\site"_s << QStringList{u"x.txt"_s, u"y.gif"_s, u"z.png"_s}
        << QStringList{u"x.txt"_s, u"z.png"_s} << u"C:\\site\\x.txt\0C:\\site\\z.png\0\0"_s
        << u"2"_s;
    QTest::newRow("at a drive's root: two separators")
        << u"C:\\"_s << QStringList{u"y.gif"_s} << QStringList{u"y.gif"_s} << u"C:\\\\y.gif\0\0"_s
        << u"1"_s;
    // The shell is still called here, with a list of a single NUL. That string has length 1 and is
    // not null, which keeps this row apart from the next one. Nothing moves, so index.html and
    // x.txt make 2.
    QTest::newRow("entries but none selected: the one NUL alone")
        << u"C:\\site"_s << QStringList{u"x.txt"_s} << QStringList{} << u"\0"_s << u"2"_s;
    QTest::newRow("empty orphan list: no shell call")
        << u"C:\\site"_s << QStringList{} << QStringList{} << QString() << u"1"_s;
  }

  void garbageDeletionMovesTheSelectedOrphansThenRereadsAndBeeps() {
    QFETCH(QString, base);
    QFETCH(QStringList, orphans);
    QFETCH(QStringList, selected);
    QFETCH(QString, pathList);
    // The set-up avoids the doubled separator, so the files are created under their plain paths
    // whichever way the command joins them.
    const QString folder = base.endsWith(u'\\') ? base : base + u'\\';
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, toU16(base));
    m_fs->addFile(toU16(folder + u"index.html"_s));
    for (const QString& name : orphans) m_fs->addFile(toU16(folder + name));
    TForm1& form = show();
    // The orphans are filled in by hand after the window opens; no survey is run, so the list
    // holds just what the row names, in that order.
    for (const QString& name : orphans) form.state().orphans.append(toU16(name));
    selectOnly(form.state().orphans, selected);
    // The recording shell moves nothing by itself. This makes it take the listed files off the
    // in-memory site, so that re-reading the folder has a visible result.
    m_shell->effect = removingFrom(*m_fs);

    // Twice: the moved files stay listed and selected, so they are handed over again.
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);

    // The test is for null, not for a blank look: the one-NUL row must count two calls, one for
    // each click.
    const std::size_t calls = pathList.isNull() ? 0 : 2;
    QCOMPARE(m_shell->operations.size(), calls);
    // Bound to the surveyed folder: nothing a link swapped in leads out of it moves.
    QCOMPARE(m_shell->boundFolders(), QStringList(static_cast<qsizetype>(calls), base));
    for (const shell::FileOperationRecord& record : m_shell->operations) {
      QCOMPARE(toQString(record.pFrom), pathList);
      QCOMPARE(record.hwnd, nullptr);  // the application's own window
      QCOMPARE(record.wFunc, 0x0003u);
      // The page command passes 0x0050. The 0x0010 it adds is what stops the question, and this
      // command leaves it out, so the user is asked.
      QCOMPARE(record.fFlags, 0x0040);
      QCOMPARE(record.pTo, nullptr);
      QCOMPARE(record.hNameMappings, nullptr);
      QCOMPARE(record.lpszProgressTitle, nullptr);
    }
    // Neither the entries nor their selection change with the move, which is why the second click
    // hands over the same list.
    QCOMPARE(entries(form.state().orphans), orphans);
    QCOMPARE(selectedEntries(form.state().orphans), selected);
    // The number shown must come from a fresh reading: in the first row it falls from 4 files to
    // 2. The list box beside it has to agree.
    QTEST(form.Edit3->text(), "fileCount");
    QCOMPARE(form.FileListBox3->count(), form.Edit3->text().toInt());
    // One beep for each click, even in the row where the orphan list is empty and the shell is not
    // called.
    QCOMPARE(m_host->beeps, 2);
    QVERIFY(m_host->pendingSteps >= 4);
    QVERIFY(m_host->messages.isEmpty());
    QVERIFY(m_host->errors.empty());
  }

  void pageDeletionMovesTheSelectedPagesWithoutAskingAndReports_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("pathList");  // null: the shell is not called
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("pagesAfter");
    const QStringList all{u"a.html"_s, u"b.htm"_s, u"c.html"_s};
    // The number in the message is the number of pages selected, here 2, and the re-read list
    // keeps just the page that was left.
    QTest::newRow("two pages moved")
        << u"C:\\site"_s << QStringList{u"a.html"_s, u"c.html"_s} << 0
        << u"C:\\site\\a.html\0C:\\site\\c.html\0\0"_s
        << u"2 件のファイルをゴミ箱に移動しました。"_s << QStringList{u"b.htm"_s};
    QTest::newRow("at a drive's root: one separator")
        << u"C:\\"_s << QStringList{u"b.htm"_s} << 0 << u"C:\\b.htm\0\0"_s
        << u"1 件のファイルをゴミ箱に移動しました。"_s << QStringList{u"a.html"_s, u"c.html"_s};
    // One page moved, the other not: reported as a failure, and the list is not re-read.
    QTest::newRow("the shell fails")
        << u"C:\\site"_s << QStringList{u"a.html"_s, u"b.htm"_s} << shell::kOperationFailed
        << u"C:\\site\\a.html\0C:\\site\\b.htm\0\0"_s << u"ファイルの移動に失敗しました。"_s << all;
    QTest::newRow("the user cancelled in the shell")
        << u"C:\\site"_s << QStringList{u"c.html"_s} << shell::kOperationCancelled
        << u"C:\\site\\c.html\0\0"_s << u"ファイルの移動に失敗しました。"_s << all;
    // With no selection the command stops at its own message, and the null path list means that no
    // shell call is expected. The result 0 is therefore never used.
    QTest::newRow("nothing selected") << u"C:\\site"_s << QStringList{} << 0 << QString()
                                      << u"ファイルが選択されていません。"_s << all;
  }

  void pageDeletionMovesTheSelectedPagesWithoutAskingAndReports() {
    QFETCH(QString, base);
    QFETCH(QStringList, selected);
    QFETCH(QString, pathList);
    QFETCH(QStringList, pagesAfter);
    const QString folder = base.endsWith(u'\\') ? base : base + u'\\';
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, toU16(base));
    // logo.gif is no page: it counts among the 4 files of the folder but never appears in the page
    // list.
    for (const QString& name : {u"a.html"_s, u"b.htm"_s, u"c.html"_s, u"logo.gif"_s}) {
      m_fs->addFile(toU16(folder + name));
    }
    TForm1& form = show();
    // Pages are selected when the window lists them, so the selection has to be cleared before the
    // row's own is made.
    selectOnly(form.state().pageList.items(), selected);
    QFETCH(int, result);
    m_shell->result = result;
    m_shell->effect = removingFrom(*m_fs);
    if (result != 0) {
      // Only the first item moved.
      m_shell->effect = [this](const shell::FileOperationRecord& record) {
        // The text up to the first NUL is the first path of the list. For C:\site\a.html and
        // C:\site\b.htm only a.html disappears, a move that stopped halfway.
        m_fs->remove(record.pFrom.substr(0, record.pFrom.find(u'\0')));
      };
    }

    QTest::mouseClick(form.BitBtn8, Qt::LeftButton);

    QCOMPARE(m_shell->operations.size(), pathList.isNull() ? 0u : 1u);
    if (!pathList.isNull()) {
      const shell::FileOperationRecord& record = m_shell->operations.front();
      QCOMPARE(toQString(record.pFrom), pathList);
      // This command names the main window as owner, where the garbage and folder commands pass
      // null.
      QCOMPARE(record.hwnd, &form);  // the main window
      QCOMPARE(record.wFunc, 0x0003u);
      QCOMPARE(record.fFlags, 0x0050);  // with undo, without asking
      QCOMPARE(m_shell->boundFolders(), QStringList{base});
      QCOMPARE(record.pTo, nullptr);
      QCOMPARE(record.hNameMappings, nullptr);
      QCOMPARE(record.lpszProgressTitle, nullptr);
    }
    QFETCH(QString, message);
    QCOMPARE(m_host->messages, QStringList{message});
    QCOMPARE(entries(form.state().pageList.items()), pagesAfter);
    // After a successful move the remaining pages come back unselected, so a second click would
    // not send them to the trash as well.
    if (result == 0 && !pathList.isNull()) {
      QVERIFY(selectedEntries(form.state().pageList.items()).isEmpty());
    }
    // Only the page list is re-read: the folder file list still shows every file.
    QCOMPARE(form.Edit3->text(), u"4"_s);
    // The count stays at 4 although up to two files have gone from the site; a lower number would
    // mean that the folder was read again.
    QCOMPARE(form.FileListBox3->count(), 4);
    QCOMPARE(m_host->beeps, 0);
  }

  // The method is called directly. Both the false result and the lack of any record are checked,
  // because a refusal from the shell would also give false.
  void moveWithAnEmptyBufferFailsWithoutAskingTheShell() {
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, u"C:\\site");
    TForm1& form = show();
    QVERIFY(!form.MoveMultiToRecycleBin(u""));
    QVERIFY(m_shell->operations.empty());
  }

  // The folder menu's command moves only a subfolder of the base folder. The
  // sites hold subfolders named like the base folder and its parent, so a
  // command that joined the base folder with the root's, an ancestor's or the
  // base folder's own entry would name a real folder the user never picked.
  void folderDeletionMovesOnlyTheChosenSubfolder_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("subfolders");
    QTest::addColumn<int>("row");           // the highlighted entry; −1: none
    QTest::addColumn<QString>("pathList");  // null: nothing is moved
    const QStringList deep{u"img"_s, u"site"_s, u"web"_s};
    // Entries at C:\web\site: 0 "C:\", 1 "web", 2 "site" (its own), 3 "img", 4 "site", 5 "web".
    QTest::newRow("a subfolder") << u"C:\\web\\site"_s << deep << 3 << u"C:\\web\\site\\img\0\0"_s;
    // Rows 2 and 4 both read "site". Only the position tells the base folder's own entry from the
    // subfolder, so a command that went by the text would fail one of these two rows.
    QTest::newRow("a subfolder named as the base folder")
        << u"C:\\web\\site"_s << deep << 4 << u"C:\\web\\site\\site\0\0"_s;
    // This row and the next three expect a refusal with a message; joining the base folder and
    // "site" here would have given the real subfolder C:\web\site\site.
    QTest::newRow("the base folder's own entry") << u"C:\\web\\site"_s << deep << 2 << QString();
    QTest::newRow("an ancestor") << u"C:\\web\\site"_s << deep << 1 << QString();
    QTest::newRow("the root") << u"C:\\web\\site"_s << deep << 0 << QString();
    QTest::newRow("no entry highlighted") << u"C:\\web\\site"_s << deep << -1 << QString();
    // Entries at C:\: 0 "C:\" (its own), 1 "sub".
    QTest::newRow("a subfolder of a drive's root: two separators")
        << u"C:\\"_s << QStringList{u"sub"_s} << 1 << u"C:\\\\sub\0\0"_s;
    QTest::newRow("a drive's root itself") << u"C:\\"_s << QStringList{u"sub"_s} << 0 << QString();
  }

  void folderDeletionMovesOnlyTheChosenSubfolder() {
    QFETCH(QString, base);
    QFETCH(QStringList, subfolders);
    QFETCH(int, row);
    QFETCH(QString, pathList);
    const QString folder = base.endsWith(u'\\') ? base : base + u'\\';
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, toU16(base));
    m_fs->addFile(toU16(folder + u"index.html"_s), "&&&");
    for (const QString& name : subfolders) m_fs->addFolder(toU16(folder + name));
    TForm1& form = show();
    sweepkit::ui::DirectoryListBox& tree = *form.DirectoryListBox1;
    // On opening, the highlight stands on the base folder's own entry: row 2 for C:\web\site, row
    // 0 for C:\. The checks at the end count from it.
    const int ownEntry = tree.itemIndex();
    // A stale orphan and a cleared page selection are planted here. Both have to be undone by the
    // end, which shows that the base folder really was listed again, also when the command
    // refused.
    form.state().orphans.append(u"old.gif");
    form.state().pageList.items().clearSelection();
    if (row >= 0) {
      tree.setCurrentRow(row);
    } else {
      tree.clearSelection();
    }
    m_shell->effect = removingFrom(*m_fs);

    // The menu action itself is triggered, so its connection to the command is tested along with
    // the command.
    form.N1->trigger();

    QCOMPARE(m_shell->operations.size(), pathList.isNull() ? 0u : 1u);
    if (!pathList.isNull()) {
      const shell::FileOperationRecord& record = m_shell->operations.front();
      QCOMPARE(toQString(record.pFrom), pathList);
      QCOMPARE(record.hwnd, nullptr);  // the application's own window
      QCOMPARE(record.wFunc, 0x0003u);
      QCOMPARE(record.fFlags, 0x0040);
      QCOMPARE(record.pTo, nullptr);
      QCOMPARE(m_shell->boundFolders(), QStringList{base});
      QVERIFY(m_host->messages.isEmpty());
    } else {
      QCOMPARE(m_host->messages, QStringList{u"削除するサブフォルダを先に選択してください。"_s});
    }
    // Either way the tree is rebuilt and the base folder re-listed.
    QCOMPARE(toQString(form.state().KIJUNDIR), base);
    QCOMPARE(tree.itemIndex(), ownEntry);
    // The tree holds the ancestors, the base folder and its subfolders. For C:\web\site that is 2
    // + 1 + 3 = 6 entries when nothing moved, and 5 once img is gone.
    QCOMPARE(tree.count(),
             ownEntry + 1 + static_cast<int>(subfolders.size()) - (pathList.isNull() ? 0 : 1));
    QVERIFY(form.state().orphans.empty());
    QCOMPARE(selectedEntries(form.state().pageList.items()), QStringList{u"index.html"_s});
    QCOMPARE(entries(form.state().markerColumn), QStringList{u"found"_s});
    QVERIFY(m_host->errors.empty());
  }

  void opensHandTheShellTheEntryAtTheItemIndex_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("list");  // the control double-clicked (ListBox2: clicked)
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("call");  // file, parameters
    QTest::newRow("a page with spaces in the HTML editor")
        << u"C:\\site"_s << u"FileListBox1"_s << 1 << editorCall(u"C:\\site\\my page.html"_s);
    // Here the page is joined with a doubled separator, although the page deletion command gives
    // C:\b.htm for a page in the same place.
    QTest::newRow("a page at a drive's root: two separators")
        << u"C:\\"_s << u"FileListBox1"_s << 0 << editorCall(u"C:\\\\a.html"_s);
    // The pages were added to this list as my page.html and then a.html, so row 1 is a.html. The
    // list is not sorted by name.
    QTest::newRow("a page of the broken-link page list")
        << u"C:\\site"_s << u"ListBox4"_s << 1 << editorCall(u"C:\\site\\a.html"_s);
    // Row 2 is x.txt, after a.html and my page.html. Only the quoted name is handed over, without
    // the base folder.
    QTest::newRow("a file of the folder file list, bare")
        << u"C:\\site"_s << u"FileListBox3"_s << 2 << QStringList{u"\"x.txt\""_s, QString()};
    QTest::newRow("an orphan, bare")
        << u"C:\\site"_s << u"ListBox3"_s << 0 << QStringList{u"\"x.txt\""_s, QString()};
    QTest::newRow("a broken link as it stood in the page")
        << u"C:\\site"_s << u"ListBox2"_s << 0
        << QStringList{u"\"http://example.com/?q=a b\""_s, QString()};
    QTest::newRow("a linked web address joined all the same")
        << u"C:\\site"_s << u"ListBox5"_s << 1
        << QStringList{u"\"C:\\site\\http://example.com/\""_s, QString()};
    // The click lands on row 1 of the marker column, but the entry opened is the one that
    // showOpenSite made current in ListBox5, row 0, logo.gif. Going by the clicked row would have
    // opened the web address.
    QTest::newRow("the marker column opens the linked list's focused entry")
        << u"C:\\site"_s << u"ListBox1"_s << 1
        << QStringList{u"\"C:\\site\\logo.gif\""_s, QString()};
  }

  void opensHandTheShellTheEntryAtTheItemIndex() {
    QFETCH(QString, base);
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QStringList, call);
    TForm1& form = showOpenSite(base);
    const QStringList before = entries(form.state().linkedList);
    auto* control = form.findChild<sweepkit::ui::ListBox*>(list);
    QVERIFY(control);
    // visualRect gives viewport coordinates, so the mouse events must be sent to the viewport and
    // not to the list itself.
    const QPoint at = control->visualRect(control->model()->index(row, 0)).center();

    // This list opens on a change of selection, so a single click is enough; the others need the
    // whole double click.
    if (list == u"ListBox2"_s) {
      QTest::mouseClick(control->viewport(), Qt::LeftButton, {}, at);
    } else {
      doubleClick(control->viewport(), at);
    }

    // A double click holds two presses, yet the entry may be opened only once.
    QCOMPARE(m_shell->opens.size(), std::size_t{1});
    const RecordingShell::Open& open = m_shell->opens.front();
    QCOMPARE(open.owner, &form);
    QCOMPARE(open.verb, u"OPEN"_s);
    QCOMPARE((QStringList{open.file, open.parameters}), call);
    QVERIFY(open.directory.isEmpty());
    QCOMPARE(open.showCommand, 5);
    // Opening only reads the lists; the linked list must come out exactly as it went in.
    QCOMPARE(entries(form.state().linkedList), before);
    QVERIFY(m_shell->operations.empty());
  }

  void opensWithNoEntryAtTheItemIndexOpenNothing() {
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, u"C:\\site");
    m_fs->addFile(u"C:\\site\\x.txt");
    TForm1& form = show();
    QCOMPARE(form.FileListBox3->itemIndex(), -1);  // a file, but none selected

    // The handlers are called directly, because a mouse cannot double-click an entry that is not
    // there. The list deduces a single type, so all six must have the same signature.
    for (auto handler :
         {&TForm1::FileListBox1DblClick, &TForm1::ListBox4DblClick, &TForm1::FileListBox3DblClick,
          &TForm1::ListBox3DblClick, &TForm1::ListBox2Click, &TForm1::ListBox5DblClick}) {
      (form.*handler)();
    }

    QVERIFY(m_shell->opens.empty());
    // The file is in the folder list but has no selection, so an empty record of opens is not
    // simply the result of an empty folder.
    QCOMPARE(entries(form.state().folderFileList.items()), QStringList{u"x.txt"_s});
    QVERIFY(m_host->messages.isEmpty());
    QVERIFY(m_host->errors.empty());
  }

  void brokenLinkListOpensOnEverySelectionChange() {
    TForm1& form = showOpenSite(u"C:\\site"_s);
    sweepkit::ui::ListBox& list = *form.ListBox2;
    // The list can only take the keyboard focus in an active window, so the test waits for that
    // before it sets the focus.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    list.setFocus();  // taking the focus opens nothing
    // The click selects row 0, the first open. Down moves to row 1, the second; the next Down
    // changes nothing; Up returns to row 0, the third. Four inputs give three opens.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(0, 0)).center());
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);  // already the last entry: no change
    QTest::keyClick(&list, Qt::Key_Up);

    QStringList opened;
    for (const RecordingShell::Open& open : m_shell->opens) opened.push_back(open.file);
    QCOMPARE(opened, (QStringList{u"\"http://example.com/?q=a b\""_s, u"\"img/none.gif\""_s,
                                  u"\"http://example.com/?q=a b\""_s}));
  }

  void rightButtonOpensTheFolderMenuAtThePointerWithoutMovingTheHighlight() {
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, u"C:\\site");
    // Two subfolders are needed: the tree reads C:\, site, a, b with the highlight on row 1, and
    // the test uses the two rows below it, one for each mouse button.
    m_fs->addFolder(u"C:\\site\\a");
    m_fs->addFolder(u"C:\\site\\b");
    TForm1& form = show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    sweepkit::ui::DirectoryListBox& tree = *form.DirectoryListBox1;
    tree.setFocus();
    const int highlighted = tree.itemIndex();
    // Events go to the window, as they do from a real mouse, so Qt finds the widget under the
    // point. The handle exists only once the window has been shown.
    QWindow* window = form.windowHandle();
    const auto inWindow = [&](int row) {
      // Row positions are in viewport coordinates and have to be mapped into the window that
      // receives the events.
      return tree.viewport()->mapTo(&form, tree.visualItemRect(tree.item(row)).center());
    };

    // A left press moves the highlight and opens no menu.
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(highlighted + 1));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(highlighted + 1));
    QCOMPARE(tree.itemIndex(), highlighted + 1);
    QVERIFY(!form.PopupMenu1->isVisible());

    // A right press over another entry opens the menu at the pointer and leaves the highlight.
    QCursor::setPos(form.mapToGlobal(inWindow(highlighted + 2)));
    // The simulated press does not move the pointer that QCursor reports, so the pointer was
    // placed on the same entry first. The menu's position is compared with that point.
    QTest::mousePress(window, Qt::RightButton, {}, inWindow(highlighted + 2));
    QVERIFY(form.PopupMenu1->isVisible());
    QCOMPARE(form.PopupMenu1->pos(), form.mapToGlobal(inWindow(highlighted + 2)));
    // The highlight is still on a, the row of the left press, though the right press was on b. The
    // folder command therefore acts on the highlighted entry and not on the one under the menu.
    QCOMPARE(tree.itemIndex(), highlighted + 1);
    QVERIFY(tree.hasFocus());

    // The tree losing the focus closes the menu; with no menu open it does nothing.
    form.DirectoryListBox1Exit();
    QVERIFY(!form.PopupMenu1->isVisible());
    // The release completes the right press, so no button is left down for the events that follow.
    QTest::mouseRelease(window, Qt::RightButton, {}, inWindow(highlighted + 2));
    form.DirectoryListBox1Exit();
    QVERIFY(!form.PopupMenu1->isVisible());
    QVERIFY(m_shell->operations.empty());
  }

  // The window is new and has moved nothing, so undo has nothing to work on and must say so
  // instead of keeping silent.
  void undoWithNothingMovedSaysSo() {
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, u"C:\\site");
    m_fs->addFile(u"C:\\site\\index.html");
    m_form = std::make_unique<TForm1>(*m_fs, *m_host, *m_shell);
    m_form->show();
    m_form->UndoClick();
    QCOMPARE(m_host->messages, QStringList({u"元に戻せる移動がありません。"_s}));
  }

#ifdef _WIN32
  // Link repair and undo on the Windows shell itself, on a real folder: the
  // page as it was goes to the recycle bin and the repaired one takes its
  // name, nothing else is left in the folder, and undo puts the page as it
  // was back; and so a second time, with the first round's pages in the bin.
  void repairAndUndoOnTheRecycleBin() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString site = home.path() + u"/サイト"_s;
    QVERIFY(QDir().mkpath(site + u"/img"_s));
    // True only when the file opened and every byte was written, so a failed set-up stops the test
    // at once.
    const auto write = [&site](const QString& name, const QByteArray& bytes) {
      QFile file(site + u'/' + name);
      return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const auto read = [&site](const QString& name) {
      QFile file(site + u'/' + name);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    // Non-ASCII bytes and CRLF line ends are in the page on purpose: the comparisons are byte for
    // byte, so a repair that re-encoded the text or changed its line ends would show.
    const QByteArray page = "<p>\xE5\x86\x99\xE7\x9C\x9F</p>\r\n<img src=\"img/photo.jpeg\">\r\n";
    QVERIFY(write(u"index.html"_s, page));
    QVERIFY(write(u"img/photo.jpg"_s, "JPG"));
    // The names before any repair. They are compared after each step, so a temporary or backup
    // file left beside the page makes the test fail.
    const QStringList names = QDir(site).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QDir::setCurrent(site);
    m_realFs = sweepkit::newNativeFileSystem();
    m_realShell = shell::newNativeShell();
    m_form = std::make_unique<TForm1>(*m_realFs, *m_host, *m_realShell);
    TForm1& form = *m_form;
    form.show();
    // The mode is remembered: the other tests start in folder mode again, and
    // the folder is left so that it can be removed.
    if (!form.wholeSite()) form.CheckBox1->click();
    // A failing check returns from the test at once, so the clean-up is a guard. It is declared
    // after the temporary folder and therefore runs before that folder is deleted, which Windows
    // refuses for the current folder of a process.
    const auto restore = qScopeGuard([this] {
      if (m_form->wholeSite()) m_form->CheckBox1->click();
      m_form.reset();
      QDir::setCurrent(QDir::tempPath());
    });
    for (int round = 0; round < 2; ++round) {
      form.BitBtn5Click();
      QCOMPARE(form.state().brokenLinks.size(), std::size_t{1});
      // The repair acts on the current entry of the broken-link list, so one has to be chosen
      // first.
      form.ListBox2->setCurrentIndex(form.ListBox2->model()->index(0, 0));
      form.RepairLinkClick();
      // replace changes the array it is called on, hence the copy. Only the link may differ:
      // photo.jpeg becomes photo.jpg, and the rest of the page must be equal.
      QCOMPARE(read(u"index.html"_s), QByteArray(page).replace("photo.jpeg", "photo.jpg"));
      QVERIFY(form.state().brokenLinks.empty());
      QCOMPARE(QDir(site).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), names);

      form.UndoClick();
      // Exact equality with the starting bytes also makes the second round start from the same
      // state as the first.
      QCOMPARE(read(u"index.html"_s), page);
      QCOMPARE(QDir(site).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), names);
      QVERIFY(m_host->messages.isEmpty());
    }
  }
#endif

#ifdef SWEEPKIT_REAL_TRASH_TESTS
  void undoPutsTheLastMoveBackAndNeverReplacesATakenName() {
    shell::TempHome home;
    const std::string site = home.site();
    QVERIFY(shell::writeFile(site + "/index.html", "<img src=\"logo.gif\">"));
    QVERIFY(shell::writeFile(site + "/logo.gif", "GIF"));
    QVERIFY(shell::writeFile(site + "/junk.txt", "old junk"));
    QVERIFY(shell::writeFile(site + "/draft.bmp", "BM"));
    TForm1& form = showOnRealTrash(site);
    // The survey finds junk.txt and draft.bmp, which no page links to; the garbage command then
    // moves these two and leaves the linked logo.gif.
    form.BitBtn5Click();
    form.SpeedButton1Click();
    QCOMPARE(shell::namesIn(home.trash() + "/files"),
             (std::vector<std::string>{"draft.bmp", "junk.txt"}));
    // Meanwhile a new file takes one of the names.
    QVERIFY(shell::writeFile(site + "/junk.txt", "new junk"));

    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The shortcut is sent to a list inside the window, so it has to work while a child control
    // receives the keys.
    QTest::keyClick(form.FileListBox3, Qt::Key_Z, Qt::ControlModifier);

    QTRY_COMPARE(shell::readFile(site + "/draft.bmp"), std::optional<std::string>("BM"));
    QCOMPARE(shell::readFile(site + "/junk.txt"), std::optional<std::string>("new junk"));
    QCOMPARE(shell::namesIn(home.trash() + "/files"), std::vector<std::string>{"junk.txt"});
    // The information file stays with the item still in the trash, and the one for draft.bmp is
    // gone. Without it, the later undo would not know where junk.txt belongs.
    QCOMPARE(shell::namesIn(home.trash() + "/info"),
             std::vector<std::string>{"junk.txt.trashinfo"});
    // The one item that could not return is reported in a single message, which names its path and
    // ends with the number that did come back, here 1.
    QCOMPARE(m_shellErrors.size(), std::size_t{1});
    QVERIFY(m_shellErrors.front().contains(toQString(sweepkit::fromNativeName(site)) +
                                           u"/junk.txt」"_s));
    QVERIFY(m_shellErrors.front().endsWith(u"残りの 1 個の項目を元に戻しました。"_s));
    // The folder is listed afresh: the file that came back is there.
    QVERIFY(entries(form.state().folderFileList.items()).contains(u"draft.bmp"_s));
    // Four files: index.html, logo.gif, the new junk.txt and the returned draft.bmp.
    QCOMPARE(form.Edit3->text(), u"4"_s);

    // Once the name is free again, a second undo brings the last item back.
    QVERIFY(::unlink((site + "/junk.txt").c_str()) == 0);
    // The first undo was only partly done, so the move must still be on record for this call to
    // finish it.
    form.UndoClick();
    QCOMPARE(shell::readFile(site + "/junk.txt"), std::optional<std::string>("old junk"));
    QVERIFY(shell::namesIn(home.trash() + "/files").empty());
    QVERIFY(shell::namesIn(home.trash() + "/info").empty());
    // Both items are back by now, so the record of the move must be used up and the message for
    // nothing to undo appears.
    form.UndoClick();
    QCOMPARE(m_host->messages.back(), u"元に戻せる移動がありません。"_s);
  }

  void undoBringsBackPagesMovedByThePageCommand() {
    shell::TempHome home;
    const std::string site = home.site();
    QVERIFY(shell::writeFile(site + "/a.html", "a"));
    QVERIFY(shell::writeFile(site + "/b.html", "b"));
    TForm1& form = showOnRealTrash(site);
    // No selection is made: the window lists its pages selected, so the command takes both.
    form.BitBtn8Click();
    QVERIFY(!shell::exists(site + "/a.html"));
    form.UndoClick();
    QCOMPARE(shell::readFile(site + "/a.html"), std::optional<std::string>("a"));
    QCOMPARE(shell::readFile(site + "/b.html"), std::optional<std::string>("b"));
    QCOMPARE(entries(form.state().pageList.items()), QStringList({u"a.html"_s, u"b.html"_s}));
    QVERIFY(m_shellErrors.empty());
  }

  void anOpenerThatFailsIsReportedWithTheFileName() {
    shell::TempHome home;
    const std::string site = home.site();
    QVERIFY(shell::writeFile(site + "/index.html", ""));
    QVERIFY(shell::writeFile(site + "/data.xyz", ""));
    // Set before the file is opened, since the launcher reads it at the moment of the call. Any
    // value other than 0 makes it report a failure.
    m_openerStatus = 4;
    TForm1& form = showOnRealTrash(site);
    form.BitBtn5Click();
    // index.html is empty and links to nothing, so data.xyz is the only orphan and stands in row
    // 0.
    form.ListBox3->setCurrentIndex(form.ListBox3->model()->index(0, 0));
    form.ListBox3DblClick();
    QTRY_COMPARE(m_shellErrors.size(), std::size_t{1});
    QVERIFY(m_shellErrors.front().startsWith(u"「"_s + toQString(sweepkit::fromNativeName(site)) +
                                             u"/data.xyz」を開けません。"_s));
    QVERIFY(m_shellErrors.front().contains(u"プログラム"_s));
  }

  void garbageFilesGoToTheTrashUnderTheirOwnNames() {
    shell::TempHome home;
    const std::string site = home.site();
    // The byte 0x83 cannot stand alone in UTF-8. The file has to survive the trip from the folder
    // to the window's text and back to the shell with exactly this name.
    const std::string notUtf8 = "x\x83.gif";
    QVERIFY(shell::writeFile(site + "/index.html", "<img src=\"logo.gif\">"));
    QVERIFY(shell::writeFile(site + "/logo.gif", "GIF"));
    QVERIFY(shell::writeFile(site + "/junk.txt", "junk"));
    QVERIFY(shell::writeFile(site + "/" + notUtf8, "odd"));
    TForm1& form = showOnRealTrash(site);
    form.BitBtn5Click();
    // Two of the four files are orphans: junk.txt and the one with the odd byte.
    QCOMPARE(form.state().orphans.size(), std::size_t{2});
    QCOMPARE(form.Edit3->text(), u"4"_s);

    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);

    // One question covers the whole selection, however many files it holds. Its owner is null, as
    // in the record of the same command on the recording shell.
    QCOMPARE(m_questions.size(), std::size_t{1});
    QCOMPARE(m_questionOwners.front(), nullptr);
    QVERIFY(!shell::exists(site + "/junk.txt"));
    QVERIFY(!shell::exists(site + "/" + notUtf8));
    QCOMPARE(shell::namesIn(home.trash() + "/files"),
             (std::vector<std::string>{"junk.txt", notUtf8}));
    QCOMPARE(shell::readFile(home.trash() + "/files/" + notUtf8),
             std::optional<std::string>("odd"));
    for (const std::string& name : {std::string("junk.txt"), notUtf8}) {
      const auto info = shell::readTrashInfo(home.trash() + "/info/" + name + ".trashinfo");
      // The information file keeps the original path percent-encoded, so the odd byte is stored as
      // plain ASCII and the name can be restored exactly.
      QCOMPARE(info.at("Path"), shell::percentEncodePath(site + "/" + name));
    }
    QVERIFY(shell::exists(site + "/logo.gif"));
    QCOMPARE(form.Edit3->text(), u"2"_s);
    QVERIFY(m_shellErrors.empty());
    QCOMPARE(m_host->beeps, 2);  // the survey's and the command's
  }

  void subfolderGoesToTheTrashWithAllItHolds() {
    shell::TempHome home;
    const std::string site = home.site();
    QCOMPARE(::mkdir((site + "/sub").c_str(), 0755), 0);
    QVERIFY(shell::writeFile(site + "/sub/inner.txt", "inner"));
    TForm1& form = showOnRealTrash(site);
    sweepkit::ui::DirectoryListBox& tree = *form.DirectoryListBox1;
    // The search starts below the base folder's own entry, as the path of the temporary home is
    // not under the test's control and might hold a folder of that name.
    tree.setCurrentRow(rowOf(tree, u"sub"_s, tree.itemIndex() + 1));

    form.N1->trigger();

    QCOMPARE(m_questions.size(), std::size_t{1});
    QCOMPARE(m_questionOwners.front(), nullptr);
    // The user is asked about the full path of the subfolder as one item; the files inside it are
    // not listed.
    QCOMPARE(m_questions.front(),
             std::vector<std::u16string>{sweepkit::fromNativeName(site + "/sub")});
    QVERIFY(!shell::exists(site + "/sub"));
    QCOMPARE(shell::readFile(home.trash() + "/files/sub/inner.txt"),
             std::optional<std::string>("inner"));
    QCOMPARE(shell::readTrashInfo(home.trash() + "/info/sub.trashinfo").at("Path"),
             shell::percentEncodePath(site + "/sub"));
    // The tree has been rebuilt, so the entry must be gone from the rows below the base folder.
    QCOMPARE(rowOf(tree, u"sub"_s, tree.itemIndex() + 1), -1);
    QVERIFY(m_host->messages.isEmpty());
  }

  void declinedConfirmationMovesNothing() {
    shell::TempHome home;
    const std::string site = home.site();
    QCOMPARE(::mkdir((site + "/sub").c_str(), 0755), 0);
    QVERIFY(shell::writeFile(site + "/junk.txt", "junk"));
    TForm1& form = showOnRealTrash(site);
    // The confirmer reads this member each time it is called, so setting it after the window is
    // open still works.
    m_answer = false;
    form.BitBtn5Click();
    sweepkit::ui::DirectoryListBox& tree = *form.DirectoryListBox1;

    form.SpeedButton1Click();
    tree.setCurrentRow(rowOf(tree, u"sub"_s, tree.itemIndex() + 1));
    form.N1Click();

    // One question for the garbage command and one for the folder command; a refusal of the first
    // does not silence the second.
    QCOMPARE(m_questions.size(), std::size_t{2});
    QVERIFY(shell::exists(site + "/junk.txt"));
    QVERIFY(shell::exists(site + "/sub"));
    // The trash folder must not even have been created, so the question has to come before any
    // preparation for the move.
    QVERIFY(!shell::exists(home.trash()));
    QVERIFY(m_shellErrors.empty());
  }

  // The moved files stay listed and selected, so pressing the command again
  // names those no longer there; one put back under its name moves on yes.
  void garbageCommandAgainNamesTheMissingFilesAndMovesTheRest() {
    shell::TempHome home;
    const std::string site = home.site();
    QVERIFY(shell::writeFile(site + "/index.html", "<img src=\"logo.gif\">"));
    QVERIFY(shell::writeFile(site + "/logo.gif", "GIF"));
    QVERIFY(shell::writeFile(site + "/junk.txt", "junk"));
    QVERIFY(shell::writeFile(site + "/old.gif", "old"));
    TForm1& form = showOnRealTrash(site);
    form.BitBtn5Click();
    const QString junk = toQString(sweepkit::fromNativeName(site + "/junk.txt"));
    const QString old = toQString(sweepkit::fromNativeName(site + "/old.gif"));

    form.SpeedButton1Click();
    QVERIFY(!shell::exists(site + "/old.gif"));
    // Of the two files just moved, only junk.txt is back when the second press comes, so that
    // press meets one missing item and one present.
    QVERIFY(shell::writeFile(site + "/junk.txt", "back again"));
    form.SpeedButton1Click();
    QCOMPARE(m_missingQuestions.size(), std::size_t{1});
    QVERIFY(m_missingQuestions.front().contains(old));
    QVERIFY(!m_missingQuestions.front().contains(junk));
    QVERIFY(!shell::exists(site + "/junk.txt"));
    QVERIFY(m_shellErrors.empty());

    // Now both files are missing. With nothing left to move there is no choice to offer, so an
    // error names both and no further question about missing files is asked.
    form.SpeedButton1Click();
    QCOMPARE(m_shellErrors.size(), std::size_t{1});
    QVERIFY(m_shellErrors.front().contains(junk) && m_shellErrors.front().contains(old));
    QCOMPARE(m_missingQuestions.size(), std::size_t{1});
    QCOMPARE(m_questions.size(), std::size_t{1});  // only the first press asked to confirm
    // Two files from the first press and junk.txt again from the second. The second junk.txt must
    // get a name of its own in the trash and not replace the first.
    QCOMPARE(shell::namesIn(home.trash() + "/files").size(), std::size_t{3});
    QVERIFY(shell::exists(site + "/logo.gif"));
  }

  // In folder mode every item is a name in the base folder: a subfolder or a
  // page swapped for a link to a folder or page outside after the folder was
  // listed moves to the trash as the link alone, never what it leads to.
  void anItemSwappedForALinkMovesAsTheLinkAndWhatItLeadsToStays() {
    shell::TempHome home;
    const std::string site = home.site(), outside = home.root() + "/outside";
    QCOMPARE(::mkdir((site + "/sub").c_str(), 0755), 0);
    QCOMPARE(::mkdir(outside.c_str(), 0755), 0);
    QVERIFY(shell::writeFile(site + "/index.html", "<a href=\"a.html\">a</a>"));
    QVERIFY(shell::writeFile(site + "/a.html", "a"));
    QVERIFY(shell::writeFile(site + "/sub/inner.txt", "inner"));
    QVERIFY(shell::writeFile(outside + "/a.html", "precious page"));
    QVERIFY(shell::writeFile(outside + "/junk.bin", "precious"));
    TForm1& form = showOnRealTrash(site);
    form.BitBtn5Click();
    // The swaps come after the survey, so the window still lists a real folder and a real page.
    // The links are relative: ../outside leads from the site to its sibling under the same root.
    shell::removeTree(site + "/sub");
    QCOMPARE(::symlink("../outside", (site + "/sub").c_str()), 0);
    QCOMPARE(::unlink((site + "/a.html").c_str()), 0);
    QCOMPARE(::symlink("../outside/a.html", (site + "/a.html").c_str()), 0);

    selectOnly(form.state().pageList.items(), {u"a.html"_s});
    QTest::mouseClick(form.BitBtn8, Qt::LeftButton);
    sweepkit::ui::DirectoryListBox& tree = *form.DirectoryListBox1;
    tree.setCurrentRow(rowOf(tree, u"sub"_s, tree.itemIndex() + 1));
    form.N1->trigger();

    QCOMPARE(m_host->messages, QStringList{u"1 件のファイルをゴミ箱に移動しました。"_s});
    // The page command moved its item without asking, so the single question belongs to the folder
    // command.
    QCOMPARE(m_questions.size(), std::size_t{1});  // the folder command's
    QVERIFY(m_shellErrors.empty());
    QCOMPARE(shell::namesIn(home.trash() + "/files"), (std::vector<std::string>{"a.html", "sub"}));
    for (const char* name : {"/files/a.html", "/files/sub"}) {
      struct stat st {};
      // lstat describes the link itself. stat would follow it and could not tell a moved link from
      // a moved target.
      QCOMPARE(::lstat((home.trash() + name).c_str(), &st), 0);
      QVERIFY(S_ISLNK(st.st_mode));
    }
    // The folder outside must keep both files with their contents; a move that followed either
    // link would have emptied part of it.
    QCOMPARE(shell::namesIn(outside), (std::vector<std::string>{"a.html", "junk.bin"}));
    QCOMPARE(shell::readFile(outside + "/a.html"), std::optional<std::string>("precious page"));
    QCOMPARE(shell::readFile(outside + "/junk.bin"), std::optional<std::string>("precious"));
    QCOMPARE(shell::namesIn(site), std::vector<std::string>{"index.html"});
  }

  void pageThatCannotMoveStaysAndTheCommandReportsFailure() {
    shell::TempHome home;
    const std::string site = home.site();
    QVERIFY(shell::writeFile(site + "/a.html", "page"));
    // A file where the trash folder should be: no move can succeed.
    QCOMPARE(::mkdir((home.root() + "/data").c_str(), 0700), 0);
    // The parent folder is made first, so that a plain file can take the place of the trash
    // folder.
    QVERIFY(shell::writeFile(home.trash(), "not a folder"));
    TForm1& form = showOnRealTrash(site);

    QTest::mouseClick(form.BitBtn8, Qt::LeftButton);

    QCOMPARE(shell::readFile(site + "/a.html"), std::optional<std::string>("page"));
    QCOMPARE(m_host->messages, QStringList{u"ファイルの移動に失敗しました。"_s});
    QVERIFY(m_questions.empty());  // the page command never asks
    QCOMPARE(m_shellErrors.size(), std::size_t{1});
    // The error box belongs to the main window, the owner that the page command passes on.
    QCOMPARE(m_errorOwners.front(), &form);
    QVERIFY(m_shellErrors.front().contains(toQString(sweepkit::fromNativeName(site + "/a.html"))));
    QCOMPARE(entries(form.state().pageList.items()), QStringList{u"a.html"_s});
  }
#endif

 private:
  // The window on m_fs, with the recording host and shell, shown.
  TForm1& show() {
    // m_fs must be set beforehand. The window, the test and the recording shell's effect all work
    // on that one file system, so a file removed by an effect is gone for the window too.
    m_form = std::make_unique<TForm1>(*m_fs, *m_host, *m_shell);
    m_form->show();
    return *m_form;
  }

  // The window on a site at `base` whose lists each hold something to open.
  TForm1& showOpenSite(const QString& base) {
    const QString folder = base.endsWith(u'\\') ? base : base + u'\\';
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, toU16(base));
    for (const QString& name : {u"a.html"_s, u"my page.html"_s, u"x.txt"_s}) {
      m_fs->addFile(toU16(folder + name));
    }
    TForm1& form = show();
    sweepkit::SurveyState& state = form.state();
    // The lists are filled by hand after the window opens. The data rows of the open test count on
    // these entries and on this order.
    state.orphans.append(u"x.txt");
    state.brokenLinks.append(u"http://example.com/?q=a b");
    state.brokenLinks.append(u"img/none.gif");
    state.brokenLinkPages.append(u"my page.html");
    state.brokenLinkPages.append(u"a.html");
    state.linkedList.append(u"logo.gif");
    state.linkedList.append(u"http://example.com/");
    // Listing the folder can already have put markers here, so the column is emptied and then
    // given one entry for each of the two linked entries.
    state.markerColumn.clear();
    state.markerColumn.append(u"found");
    state.markerColumn.append(u"-");
    // Row 0 becomes current so that a double click in the marker column has a linked entry to
    // open.
    form.ListBox5->setCurrentIndex(form.ListBox5->model()->index(0, 0));
    return form;
  }

#ifdef SWEEPKIT_REAL_TRASH_TESTS
  // The window on the real file system at `site`, with the real shell whose
  // question and error boxes only record what they were asked.
  TForm1& showOnRealTrash(const std::string& site) {
    // This must come before the window is built: no path is passed to it, and it takes the current
    // folder as its base folder.
    QDir::setCurrent(toQString(sweepkit::fromNativeName(site)));
    // The pair from an earlier real-trash test is replaced here. That is allowed because cleanup
    // has already destroyed the window that used it.
    m_realFs = sweepkit::newNativeFileSystem();
    // Kept as a PosixShell until the callbacks are set, because afterwards it is held only as a
    // plain Shell.
    auto posix = std::make_unique<shell::PosixShell>();
    // The callbacks capture this object and are called while the window is in use; the answer is
    // read at that time, not copied here.
    posix->setConfirmer([this](QWidget* owner, const std::vector<std::u16string>& items) {
      m_questionOwners.push_back(owner);
      m_questions.push_back(items);
      return m_answer;
    });
    posix->setErrorReporter([this](QWidget* owner, const std::u16string& message) {
      m_errorOwners.push_back(owner);
      m_shellErrors.push_back(toQString(message));
    });
    posix->setMissingItemsAsker([this](QWidget*, const std::u16string& question) {
      m_missingQuestions.push_back(toQString(question));
      return m_answer;
    });
    posix->setLauncher(
        [this](const std::vector<std::string>&, const sweepkit::shell::LaunchFailure& onFailure) {
          // No program is started. A non-zero status is passed to the failure callback before true
          // is returned, which stands for an opener that started and then ended badly.
          if (m_openerStatus != 0) onFailure(m_openerStatus);
          return true;
        });
    m_realShell = std::move(posix);
    m_form = std::make_unique<TForm1>(*m_realFs, *m_host, *m_realShell);
    m_form->show();
    return *m_form;
  }

  std::unique_ptr<sweepkit::FileSystem> m_realFs;
  std::unique_ptr<shell::Shell> m_realShell;
  bool m_answer = true;
  int m_openerStatus = 0;  // how the opener ends; 0: it opens the file
  // Filled together with m_questions, so an owner and the items it was asked about share an index.
  // The error owners and messages go in pairs in the same way.
  std::vector<QWidget*> m_questionOwners;
  std::vector<std::vector<std::u16string>> m_questions;
  std::vector<QWidget*> m_errorOwners;
  std::vector<QString> m_shellErrors;
  std::vector<QString> m_missingQuestions;
#endif

#ifdef _WIN32
  std::unique_ptr<sweepkit::FileSystem> m_realFs;
  std::unique_ptr<shell::Shell> m_realShell;
#endif

  std::unique_ptr<RecordingHost> m_host;
  std::unique_ptr<RecordingShell> m_shell;
  std::unique_ptr<MemoryFileSystem> m_fs;
  // Declared last and therefore destroyed first, so the window never outlives the host, shell or
  // file system it works on, even when the test object itself goes away.
  std::unique_ptr<TForm1> m_form;
};

SWEEPKIT_UI_TEST_MAIN(CommandsTest)
#include "commands_test.moc"
