// The directory tree on real temporary folders: its entries, the paths they
// stand for, what opening an entry does and what it leaves alone.
#include "directory_list_box.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "sweepkit/file_system.h"
#include "ui_test_support.h"
#include "volumes.h"

using namespace Qt::Literals::StringLiterals;
using sweepkit::ui::DirectoryListBox;
using sweepkit::ui::toQString;
using sweepkit::ui::toU16;
using sweepkit::ui::test::writeFile;

namespace {

// Row i of the tree becomes element i of the result, so a row number such as itemIndex() can also
// be used to cut this list.
QStringList texts(const DirectoryListBox& tree) {
  QStringList out;
  for (int i = 0; i < tree.count(); ++i) out.push_back(tree.item(i)->text());
  return out;
}

}  // namespace

class DirectoryListBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test gets a new temporary folder; assigning m_dir destroys the one before it and removes
  // that folder from disk.
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The temporary path may run through a symbolic link. Paths are compared as plain text below,
    // also with QDir::currentPath(), so the resolved form is needed on both sides.
    m_root = QDir(m_dir->path()).canonicalPath();
    m_fs = sweepkit::newNativeFileSystem();
  }

  // Opening an entry also moves the process into that folder. Stepping out here matters because
  // some systems refuse to remove a folder that is still a process's current directory.
  void cleanup() { QDir::setCurrent(QDir::tempPath()); }

  void entriesRunFromRootThroughPathToSortedSubfolders() {
    // The folders are made out of order, zed before Alpha, so the sorted result cannot come from
    // creation order. The hidden folder and the file must both be absent from the rows.
    QDir().mkpath(m_root + u"/site/zed"_s);
    QDir().mkpath(m_root + u"/site/Alpha"_s);
    QDir().mkpath(m_root + u"/site/写真"_s);
    QDir().mkpath(m_root + u"/site/.hidden"_s);
    writeFile(m_root, u"site/file.html"_s);
    const QString site = m_root + u"/site"_s;

    DirectoryListBox tree(*m_fs);
    tree.start(toU16(site));

    const std::u16string root = sweepkit::ui::volumeRootOf(toU16(site));
    QCOMPARE(tree.getItemPath(0), root);
    QCOMPARE(texts(tree).first(), toQString(root));
    // Path entries, the current folder's own entry highlighted, then the subfolders by name.
    const QStringList tail = texts(tree).mid(tree.itemIndex());
    QCOMPARE(tail, QStringList({u"site"_s, u"Alpha"_s, u"zed"_s, u"写真"_s}));
    QCOMPARE(toQString(tree.getItemPath(tree.itemIndex())), site);
    QCOMPARE(toQString(tree.getItemPath(tree.itemIndex() + 1)), site + u"/Alpha"_s);
    // The row above the current folder is its parent: with site at itemIndex(), one row less
    // stands for m_root and one row more for site/Alpha.
    QCOMPARE(toQString(tree.getItemPath(tree.itemIndex() - 1)), m_root);
    // count() is one past the last row, and such an index gives an empty path.
    QCOMPARE(tree.getItemPath(tree.count()), std::u16string());
  }

  void openingEntersOnceAndTheSameFolderDoesNothing() {
    QDir().mkpath(m_root + u"/site/sub"_s);
    const QString site = m_root + u"/site"_s;
    DirectoryListBox tree(*m_fs);
    tree.start(toU16(site));
    // The spy is attached after start(), so a signal sent while the tree is first filled is not
    // counted.
    QSignalSpy changed(&tree, &DirectoryListBox::changed);

    tree.openCurrent();  // the current folder's own entry
    tree.setDirectory(toU16(site));
    tree.setDrive(tree.drive());
    QCOMPARE(changed.count(), 0);

    // Row itemIndex() + 1 is the first subfolder, here sub. Opening it moves the tree, the
    // process's current directory and the highlighted row together, with one signal.
    tree.setCurrentRow(tree.itemIndex() + 1);
    tree.openCurrent();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(toQString(tree.directory()), site + u"/sub"_s);
    QCOMPARE(QDir::currentPath(), site + u"/sub"_s);
    QCOMPARE(tree.item(tree.itemIndex())->text(), u"sub"_s);
  }

  void enterOpensAndDoubleClickNotifiesFirst() {
    QDir().mkpath(m_root + u"/site/sub"_s);
    DirectoryListBox tree(*m_fs);
    tree.start(toU16(m_root + u"/site"_s));
    tree.resize(300, 300);
    // Each handler writes down the directory at the moment its signal arrives. That shows not just
    // the order of the signals but that the double-click one comes while the tree is still in
    // site.
    QStringList order;
    connect(&tree, &DirectoryListBox::doubleClickedEntry, &tree,
            [&] { order.push_back(u"double-click in "_s + toQString(tree.directory())); });
    connect(&tree, &DirectoryListBox::changed, &tree,
            [&] { order.push_back(u"changed to "_s + toQString(tree.directory())); });

    // Taken before the click, because itemIndex() follows the highlight and would already be the
    // new row afterwards.
    const int sub = tree.itemIndex() + 1;
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualItemRect(tree.item(sub)).center());
    QVERIFY(order.isEmpty());  // a single click only moves the highlight
    QCOMPARE(tree.itemIndex(), sub);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {},
                       tree.visualItemRect(tree.item(sub)).center());
    QCOMPARE(order, QStringList({u"double-click in "_s + m_root + u"/site"_s,
                                 u"changed to "_s + m_root + u"/site/sub"_s}));

    order.clear();
    // The tree is now in sub, so one row up is site. Return opens it with changed alone; no
    // double-click entry may appear in the list.
    tree.setCurrentRow(tree.itemIndex() - 1);
    QTest::keyClick(&tree, Qt::Key_Return);
    QCOMPARE(order, QStringList({u"changed to "_s + m_root + u"/site"_s}));
  }

  void aFolderThatCannotBeEnteredLeavesTheTreeAsItWas() {
    QDir().mkpath(m_root + u"/site/gone"_s);
    const QString site = m_root + u"/site"_s;
    DirectoryListBox tree(*m_fs);
    tree.start(toU16(site));
    // The folder goes away after start() has listed it, so its row is still there to be opened.
    QDir().rmdir(site + u"/gone"_s);
    QSignalSpy failed(&tree, &DirectoryListBox::failed);
    QSignalSpy changed(&tree, &DirectoryListBox::changed);

    tree.setCurrentRow(tree.itemIndex() + 1);
    QTest::keyClick(&tree, Qt::Key_Return);
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.first().first().toString().contains(site + u"/gone"_s));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(toQString(tree.directory()), site);
  }

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_root;
  std::unique_ptr<sweepkit::FileSystem> m_fs;
};

SWEEPKIT_UI_TEST_MAIN(DirectoryListBoxTest)
#include "directory_list_box_test.moc"
