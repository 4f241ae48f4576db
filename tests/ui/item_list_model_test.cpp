// The list model over an engine list: rows follow appends and resets under
// Qt's own model checker, and the selection agrees on both sides.
#include "item_list_model.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QTest>
#include <algorithm>

#include "list_box.h"
#include "ui_test_support.h"

using namespace Qt::Literals::StringLiterals;
using sweepkit::ItemList;
using sweepkit::ui::ItemListModel;
using sweepkit::ui::ListBox;
using sweepkit::ui::test::entries;
using sweepkit::ui::test::selectedEntries;

namespace {

QStringList viewSelection(const QItemSelectionModel& selection) {
  QStringList out;
  QModelIndexList rows = selection.selectedRows();
  std::sort(rows.begin(), rows.end());
  for (const QModelIndex& row : rows) out.push_back(row.data().toString());
  return out;
}

}  // namespace

class ItemListModelTest : public QObject {
  Q_OBJECT

 private slots:
  void rowsFollowAppendsAndResets() {
    ItemList list;
    list.append(u"a.gif");
    ItemListModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    list.append(u"");                // an empty link text is a blank row
    list.append(u"名前\xDC80.gif");  // a name byte that is not UTF-8
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1).data().toString(), QString());
    QCOMPARE(sweepkit::ui::toU16(model.index(2).data().toString()),
             std::u16string(u"名前\xDC80.gif"));

    list.replaceAll({u"x", u"y"});
    QCOMPARE(model.rowCount(), 2);
    list.clear();
    QCOMPARE(model.rowCount(), 0);
  }

  // Two models on one list (two views) both follow it, and inside Qt's
  // brackets each reports the rows the list holds at that moment: the old ones
  // when a change is announced, the new ones when it is done.
  void severalModelsFollowOneListExactly() {
    ItemList list;
    list.append(u"a");
    ItemListModel first(list), second(list);
    QAbstractItemModelTester t1(&first, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t2(&second, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList seen;
    const auto note = [&](const char* when) {
      QStringList rows;
      for (int r = 0; r < second.rowCount(); ++r) rows << second.index(r).data().toString();
      seen << (QString::fromLatin1(when) + u':' + rows.join(u','));
    };
    connect(&second, &QAbstractItemModel::modelAboutToBeReset, this, [&] { note("before"); });
    connect(&second, &QAbstractItemModel::modelReset, this, [&] { note("after"); });
    connect(&second, &QAbstractItemModel::rowsAboutToBeInserted, this, [&] { note("before"); });
    connect(&second, &QAbstractItemModel::rowsInserted, this, [&] { note("after"); });

    list.append(u"b");
    list.replaceAll({u"x", u"y", u"z"});
    list.clear();
    QCOMPARE(seen, QStringList({u"before:a"_s, u"after:a,b"_s, u"before:a,b"_s, u"after:x,y,z"_s,
                                u"before:x,y,z"_s, u"after:"_s}));
    QCOMPARE(first.rowCount(), 0);
  }

  void selectionAgreesBothWays() {
    ItemList list;
    for (const char16_t* name : {u"a", u"b", u"c", u"d"}) list.append(name);
    ListBox box(list, ListBox::Selection::Multiple, 12);
    QItemSelectionModel& view = *box.selectionModel();

    // Engine to view: select all, then single flags.
    box.selectAll();
    QCOMPARE(viewSelection(view), QStringList({u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    list.setSelected(1, false);
    QCOMPARE(viewSelection(view), QStringList({u"a"_s, u"c"_s, u"d"_s}));

    // View to engine: what the user selects is what the commands read.
    view.select(box.model()->index(0, 0), QItemSelectionModel::Deselect);
    view.select(box.model()->index(1, 0), QItemSelectionModel::Select);
    QCOMPARE(selectedEntries(list), QStringList({u"b"_s, u"c"_s, u"d"_s}));

    // A re-read leaves nothing selected on either side; appended rows come unselected.
    list.replaceAll({u"p", u"q"});
    list.append(u"r");
    QVERIFY(viewSelection(view).isEmpty());
    QVERIFY(selectedEntries(list).isEmpty());
    QCOMPARE(entries(list), QStringList({u"p"_s, u"q"_s, u"r"_s}));
  }

  void singleSelectionIgnoresSelectAll() {
    ItemList list;
    list.append(u"a");
    list.append(u"b");
    ListBox box(list, ListBox::Selection::Single, 12);
    QCOMPARE(box.itemIndex(), -1);
    box.selectAll();
    QVERIFY(selectedEntries(list).isEmpty());
    box.selectionModel()->select(box.model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(box.itemIndex(), 1);
  }
};

SWEEPKIT_UI_TEST_MAIN(ItemListModelTest)
#include "item_list_model_test.moc"
