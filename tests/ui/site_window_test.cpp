// The window's whole-site survey: the check box that chooses it (and is
// remembered), the lists it fills with relative paths, the garbage deletion
// of exactly the selected entries, the opens, Esc, and the garbage list
// against the command-line report's on real sites.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "form1.h"
#include "recording_shell.h"
#include "site_report.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/shell/file_operation.h"
#include "sweepkit/shell/shell.h"
#include "sweepkit/site_rows.h"
#include "sweepkit/survey_host.h"
#include "sweepkit/text.h"
#include "sweepkit/texts.h"
#include "ui_test_support.h"

#ifdef SWEEPKIT_REAL_TRASH_TESTS
#include <unistd.h>

#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/posix_shell.h"
#include "sweepkit/text.h"
#include "temp_home.h"
#endif

using namespace Qt::Literals::StringLiterals;
using sweepkit::MemoryFileSystem;
using sweepkit::PathStyle;
using sweepkit::ui::KeptTree;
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

// A site of a few folders: a picture folder without pages, a style sheet
// naming a picture, a subfolder page linking "../", a letter-case slip, a
// file only named in a text, a page nothing links to and an external link.
void writeTreeSite(MemoryFileSystem& fs) {
  const auto add = [&fs](std::u16string_view path, std::string_view text = {}) {
    fs.addFile(u"C:\\site\\" + std::u16string(path), std::string(text));
  };
  add(u"index.html",
      "<link href=\"css/style.css\" rel=\"stylesheet\"><img src=\"images/logo.gif\">"
      "<a href=\"sub/page.html\">p</a> <a href=\"missing.html\">m</a>"
      "<a href=\"http://example.com/\">e</a> <img src=\"images/Photo.jpg\">");
  add(u"css\\style.css", "body { background: url(../images/bg.gif) }");
  add(u"images\\logo.gif", "GIF");
  add(u"images\\bg.gif", "GIF");
  add(u"images\\photo.jpg", "JPG");
  add(u"images\\junk.gif", "GIF");
  add(u"images\\named.gif", "GIF");
  // A text nothing uses names a file: that mention keeps nothing. A page's
  // comment does.
  add(u"notes.txt", "remember named.gif");
  add(u"sub\\page.html", "<a href=\"../\">top</a><!-- named.gif -->");
  add(u"sub\\old.html", "<p>old</p>");
  add(u"sub\\x.txt", "x");
}

const QStringList kTreeGarbage{u"images/junk.gif"_s, u"notes.txt"_s, u"sub/x.txt"_s};

QString tagged(std::u16string_view tag, const QString& text) { return toQString(tag) + text; }

// The garbage list of `sweepkit-report --site --json` on `folder`.
QStringList reportedGarbage(const QString& folder) {
  QProcess report;
  report.start(QStringLiteral(SWEEPKIT_REPORT), {u"--site"_s, u"--json"_s, folder});
  if (!report.waitForFinished(120000)) return {u"(report did not finish)"_s};
  const QJsonObject json = QJsonDocument::fromJson(report.readAllStandardOutput()).object();
  QStringList garbage;
  for (const QJsonValue& value : json.value(u"garbage"_s).toArray()) {
    garbage.push_back(value.toString());
  }
  return garbage;
}

}  // namespace

class SiteWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QSettings(QSettings::defaultFormat(), QSettings::UserScope, u"Sweepkit"_s, u"SweepkitP"_s)
        .clear();
    m_host = std::make_unique<RecordingHost>();
    m_shell = std::make_unique<RecordingShell>();
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, u"C:\\site");
    writeTreeSite(*m_fs);
  }

  void cleanup() {
    m_form.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  void theCheckBoxSwapsTheFolderListForTheKeptListAndIsRemembered() {
    TForm1& form = show();
    QVERIFY(!form.wholeSite());
    QVERIFY(form.FileListBox3->isVisible());
    QVERIFY(!form.TreeView1->isVisible());
    QVERIFY(!form.Edit4->isVisible());
    QCOMPARE(form.Label1->text(), toQString(sweepkit::kFolderFilesHeading));
    // It covers no control of the window.
    for (QWidget* control : form.canvas()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (control == form.CheckBox1 || !control->isVisible()) continue;
      QVERIFY2(!control->geometry().intersects(form.CheckBox1->geometry()),
               qPrintable(control->objectName()));
    }

    QCOMPARE(form.Edit3->text(), u"2"_s);  // the folder's own files

    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QVERIFY(form.wholeSite());
    QVERIFY(!form.FileListBox3->isVisible());
    QVERIFY(form.TreeView1->isVisible());
    QVERIFY(form.Edit4->isVisible());
    // The address field's example shows whole: within the field's frame and
    // the line edit's own margin of 2 pixels on either side.
    QStyleOptionFrame frame;
    frame.initFrom(form.Edit4);
    frame.lineWidth = form.Edit4->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame);
    const QRect text =
        form.Edit4->style()->subElementRect(QStyle::SE_LineEditContents, &frame, form.Edit4);
    QVERIFY(QFontMetrics(form.Edit4->font()).horizontalAdvance(form.Edit4->placeholderText()) <=
            text.width() - 4);
    // Beside the empty kept list its count, not the hidden folder list's.
    QCOMPARE(form.Edit3->text(), u"0"_s);
    // The filter field and the kept list share the folder file list's place.
    QCOMPARE(form.TreeView1->geometry().united(form.Edit5->geometry()),
             form.FileListBox3->geometry());
    for (QWidget* control : form.canvas()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (control == form.Edit4 || !control->isVisible()) continue;
      QVERIFY2(!control->geometry().intersects(form.Edit4->geometry()),
               qPrintable(control->objectName()));
    }
    QCOMPARE(form.Label1->text(), toQString(sweepkit::kKeptHeading));

    // The next window starts with the choice made last.
    m_form.reset();
    QVERIFY(show().wholeSite());
    QVERIFY(m_form->TreeView1->isVisible());
    QTest::mouseClick(m_form->CheckBox1, Qt::LeftButton);
    m_form.reset();
    QVERIFY(!show().wholeSite());
  }

  void wholeSiteSurveyFillsTheListsWithRelativePaths() {
    TForm1& form = showWholeSite();
    form.BitBtn5Click();

    QCOMPARE(entries(form.state().linkedList),
             QStringList({u"css/style.css"_s, u"images/bg.gif"_s, u"images/logo.gif"_s,
                          u"images/photo.jpg"_s, u"index.html"_s, u"sub/page.html"_s}));
    QCOMPARE(entries(form.state().brokenLinkPages),
             QStringList({u"index.html"_s, u"index.html"_s}));
    QCOMPARE(
        entries(form.state().brokenLinks),
        QStringList({tagged(sweepkit::kBrokenCaseTag, u"images/Photo.jpg → images/photo.jpg"_s),
                     tagged(sweepkit::kBrokenMissingTag, u"missing.html"_s)}));
    QCOMPARE(entries(form.state().orphans), kTreeGarbage);
    QCOMPARE(selectedEntries(form.state().orphans), kTreeGarbage);
    // What the survey keeps, each in its group of the kept tree.
    const auto rowsOf = [&form](KeptTree::Group g) {
      QStringList texts;
      const QTreeWidgetItem* group = form.TreeView1->groupItem(g);
      for (int i = 0; i < group->childCount(); ++i) texts << group->child(i)->text(0);
      return texts;
    };
    QCOMPARE(rowsOf(KeptTree::Group::Mentioned), QStringList{u"images/named.gif"_s});
    QVERIFY(form.TreeView1->groupItem(KeptTree::Group::Mentioned)
                ->child(0)
                ->child(0)
                ->text(0)
                .startsWith(u"← sub/page.html"_s));
    QCOMPARE(rowsOf(KeptTree::Group::Unreached), QStringList{u"sub/old.html"_s});
    QCOMPARE(rowsOf(KeptTree::Group::External), QStringList{u"http://example.com/ ← index.html"_s});
    // The letter-case slip still reaches its file: it is linked, not garbage.
    QCOMPARE(form.Edit2->text(), u"6"_s);
    // The box beside the kept list counts its rows, not the site's 11 files.
    QCOMPARE(form.Edit3->text(), u"3"_s);
    QCOMPARE(form.Label2->text(), u"ゴミファイル 3 件"_s);
    QCOMPARE(form.Label6->text(), u"リンク切れ 2 件"_s);
    // A filter hides rows but the list keeps them: the count stays.
    form.Edit5->setText(u"old"_s);
    QCOMPARE(form.Edit3->text(), u"3"_s);
    form.Edit5->clear();
    QCOMPARE(m_host->beeps, 1);
    QVERIFY(m_host->errors.empty());

    // The opens join each relative path to the surveyed folder.
    const auto openRow = [](sweepkit::ui::ListBox* list, int row, auto handler) {
      list->setCurrentIndex(list->model()->index(row, 0));
      handler();
    };
    openRow(form.ListBox4, 1, [&] { form.ListBox4DblClick(); });  // in the page editor
    openRow(form.ListBox5, 1, [&] { form.ListBox5DblClick(); });
    openRow(form.ListBox3, 2, [&] { form.ListBox3DblClick(); });
    QTreeWidgetItem* mentioned = form.TreeView1->groupItem(KeptTree::Group::Mentioned);
    form.TreeView1DblClick(mentioned->child(0));
    form.TreeView1DblClick(mentioned->child(0)->child(0));  // the file that names it
    form.TreeView1DblClick(form.TreeView1->groupItem(KeptTree::Group::External)->child(0));
    form.TreeView1DblClick(mentioned);                         // a heading opens nothing
    openRow(form.ListBox2, 0, [&] { form.ListBox2Click(); });  // names nothing that exists
    QCOMPARE(m_shell->named(),
             QStringList({u"\"C:\\site\\index.html\""_s, u"\"C:\\site\\images\\bg.gif\""_s,
                          u"\"C:\\site\\sub\\x.txt\""_s, u"\"C:\\site\\images\\named.gif\""_s,
                          u"\"C:\\site\\sub\\page.html\""_s, u"\"C:\\site\\index.html\""_s}));

    // Back to the folder survey: the whole-site findings go, the folder's own lists come back.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QVERIFY(form.state().orphans.empty());
    QCOMPARE(form.TreeView1->rowCount(), 0);
    QCOMPARE(form.Label2->text(), toQString(sweepkit::kOrphansHeading));
    QCOMPARE(form.Edit3->text(), u"2"_s);
    form.BitBtn5Click();
    QCOMPARE(entries(form.state().orphans), QStringList{u"notes.txt"_s});
  }

  // Tab goes through the whole-site controls in reading order, on to the
  // window's own order where the kept list's place is, and Space ticks a
  // check box reached this way.
  void tabVisitsTheSiteControlsInReadingOrder() {
    TForm1& form = showWholeSite();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.BitBtn2->setFocus();
    QStringList visited;
    for (int i = 0; i < 7; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited.push_back(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, QStringList({u"CheckBox1"_s, u"CheckBox2"_s, u"Edit4"_s, u"Edit5"_s,
                                   u"TreeView1"_s, u"ListBox3"_s, u"ListBox4"_s}));
    QTest::keyClick(form.ListBox4, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(form.ListBox3, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form.TreeView1);
    form.CheckBox2->setFocus();
    QTest::keyClick(form.CheckBox2, Qt::Key_Space);
    QVERIFY(form.checkExternal());
  }

  void keptFilesAreGroupedWithCountsFoldedAndFiltered() {
    m_fs->addFile(u"C:\\site\\robots.txt", "");
    m_fs->addFile(u"C:\\site\\sub\\page.html",
                  "<a href=\"../\">top</a><a href=\"https://example.org/a\">a</a>"
                  "<a href=\"https://example.org/b\">b</a>"
                  "<img src=\"shot.jpeg\"><a href=\"run.cgi\">r</a>\nremember named.gif");
    // Two programs the server runs, one linked; a picture a broken link means.
    m_fs->addFile(u"C:\\site\\sub\\run.cgi", "#!/bin/sh");
    m_fs->addFile(u"C:\\site\\sub\\form.cgi", "#!/bin/sh");
    m_fs->addFile(u"C:\\site\\sub\\shot.jpg", "JPG");
    TForm1& form = showWholeSite();
    form.BitBtn5Click();
    KeptTree& tree = *form.TreeView1;
    const auto group = [&tree](KeptTree::Group g) { return tree.groupItem(g); };
    QCOMPARE(group(KeptTree::Group::Mentioned)->text(0), u"名前だけ書かれているファイル（1）"_s);
    QCOMPARE(group(KeptTree::Group::Unreached)->text(0), u"リンクの無いページ（1）"_s);
    QCOMPARE(group(KeptTree::Group::External)->text(0), u"外部リンク（3）"_s);
    QCOMPARE(group(KeptTree::Group::Convention)->text(0), u"慣例で残すファイル（1）"_s);
    QCOMPARE(group(KeptTree::Group::ServerProgram)->text(0), u"サーバーのプログラム（1）"_s);
    QCOMPARE(group(KeptTree::Group::ServerProgram)->child(0)->text(0), u"sub/form.cgi"_s);
    QCOMPARE(group(KeptTree::Group::Unreadable)->text(0), u"読めないもの（0）"_s);
    // The file a broken link probably means shows under that link, with its
    // page below; the letter-case slip reaches its file and is not there.
    QTreeWidgetItem* likely = group(KeptTree::Group::LikelyTarget);
    QCOMPARE(likely->text(0), u"リンク切れの元らしいファイル（1）"_s);
    QCOMPARE(likely->child(0)->text(0), u"shot.jpeg → sub/shot.jpg"_s);
    QCOMPARE(tree.pathOf(likely->child(0)), std::optional<std::u16string>(u"sub/shot.jpg"));
    QCOMPARE(likely->child(0)->child(0)->text(0), u"← sub/page.html"_s);
    QCOMPARE(tree.pathOf(likely->child(0)->child(0)),
             std::optional<std::u16string>(u"sub/page.html"));
    QCOMPARE(tree.rowCount(), 8);
    // External links start folded, the rest open; each row's hint is its whole text.
    QVERIFY(!group(KeptTree::Group::External)->isExpanded());
    QVERIFY(group(KeptTree::Group::Mentioned)->isExpanded());
    QCOMPARE(group(KeptTree::Group::Mentioned)->child(0)->text(0), u"images/named.gif"_s);
    // Below it the file that names it, with the words around the name there.
    QCOMPARE(group(KeptTree::Group::Mentioned)->child(0)->child(0)->text(0),
             u"← sub/page.html：「remember named.gif」"_s);
    QCOMPARE(group(KeptTree::Group::External)->child(0)->toolTip(0),
             u"http://example.com/ ← index.html"_s);
    // Headings and rows are as high as the other lists' rows.
    for (const QTreeWidgetItem* item :
         {group(KeptTree::Group::Mentioned), group(KeptTree::Group::Mentioned)->child(0),
          likely->child(0)}) {
      QCOMPARE(tree.visualItemRect(item).height(), form.ListBox3->itemHeight());
    }
    // The garbage and broken-link headings count their lists.
    QCOMPARE(form.Label2->text(), u"ゴミファイル 3 件"_s);
    QCOMPARE(form.Label6->text(), u"リンク切れ 3 件"_s);

    // The filter keeps the rows that contain its text, in any letter case;
    // a mentioned file also by the file that names it.
    form.Edit5->setText(u"EXAMPLE.ORG"_s);
    QCOMPARE(group(KeptTree::Group::External)->text(0), u"外部リンク（2／3）"_s);
    QCOMPARE(group(KeptTree::Group::Mentioned)->text(0), u"名前だけ書かれているファイル（0／1）"_s);
    QVERIFY(group(KeptTree::Group::External)->child(0)->isHidden());
    form.Edit5->setText(u"remember"_s);
    QCOMPARE(group(KeptTree::Group::Mentioned)->text(0), u"名前だけ書かれているファイル（1）"_s);
    // It holds over the next survey.
    form.BitBtn5Click();
    QCOMPARE(group(KeptTree::Group::External)->text(0), u"外部リンク（0／3）"_s);
  }

  void wordsAroundTheName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("words");
    QTest::newRow("short text, whole")
        << u"see logo.gif here"_s << u"logo.gif"_s << u"see logo.gif here"_s;
    QTest::newRow("any ASCII letter case")
        << u"see LOGO.GIF"_s << u"logo.gif"_s << u"see LOGO.GIF"_s;
    QTest::newRow("cut on both sides")
        << u"0123456789 a long line about a.gif and more words after it"_s << u"a.gif"_s
        << u"…ine about a.gif and more …"_s;
    QTest::newRow("stops at line breaks, spaces made one")
        << u"first line\n  see\t\ta.gif  now\nlast"_s << u"a.gif"_s << u"see a.gif now"_s;
    QTest::newRow("not there") << u"nothing"_s << u"a.gif"_s << QString();
  }

  void wordsAroundTheName() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QTEST(toQString(sweepkit::ui::wordsAround(toU16(text), toU16(name), 10)), "words");
  }

  // Same-named mentioned files stand under one row for their name, the texts
  // naming it once below their files; a lone name keeps its own row.
  void sameNamedMentionsShareOneListOfTexts() {
    sweepkit::site::SiteResult result;
    const auto texts = std::make_shared<const std::vector<std::u16string>>(
        std::vector<std::u16string>{u"a/readme.txt", u"b/README.TXT", u"c/readme.txt", u"x.html"});
    const std::u16string files[] = {u"a/readme.txt", u"b/README.TXT", u"c/readme.txt"};
    for (std::size_t i = 0; i < 3; ++i) {
      result.mentioned.push_back({files[i], sweepkit::site::MentionSources(texts, i)});
    }
    result.mentioned.push_back({u"d/logo.gif", sweepkit::site::MentionSources(texts, SIZE_MAX)});
    const auto rows = sweepkit::siteRowsOf(result);
    KeptTree tree(16);
    tree.showRows(rows);
    QTreeWidgetItem* group = tree.groupItem(KeptTree::Group::Mentioned);
    QCOMPARE(group->text(0), u"名前だけ書かれているファイル（4）"_s);
    QCOMPARE(tree.rowCount(), 4);
    QCOMPARE(group->childCount(), 2);
    QTreeWidgetItem* name = group->child(0);
    QCOMPARE(name->text(0), u"readme.txt（同じ名前のファイル 3 件）"_s);
    QCOMPARE(tree.pathOf(name), std::nullopt);
    QStringList below;
    for (int i = 0; i < name->childCount(); ++i) below << name->child(i)->text(0);
    QCOMPARE(below, QStringList({u"a/readme.txt"_s, u"b/README.TXT"_s, u"c/readme.txt"_s,
                                 u"← a/readme.txt"_s, u"← b/README.TXT"_s, u"← c/readme.txt"_s,
                                 u"← x.html"_s}));
    QCOMPARE(tree.pathOf(name->child(1)), std::optional<std::u16string>(u"b/README.TXT"));
    QCOMPARE(group->child(1)->text(0), u"d/logo.gif"_s);
    QCOMPARE(group->child(1)->childCount(), 4);
    // A name's row hidden by the filter takes its files out of the count.
    tree.setFilter(u"logo"_s);
    QVERIFY(name->isHidden());
    QCOMPARE(group->text(0), u"名前だけ書かれているファイル（1／4）"_s);
  }

  void brokenPagesAndLinksScrollTogether() {
    std::string many;
    for (int i = 0; i < 200; ++i) many += "<a href=\"gone" + std::to_string(i) + ".html\">x</a>";
    m_fs->addFile(u"C:\\site\\sub\\page.html", many);
    TForm1& form = showWholeSite();
    form.BitBtn5Click();
    QCOMPARE(form.state().brokenLinks.size(), std::size_t{202});
    form.ListBox2->scrollToBottom();  // as the End key does
    QVERIFY(form.ListBox2->topIndex() > 0);
    QCOMPARE(form.ListBox4->topIndex(), form.ListBox2->topIndex());
    form.ListBox4->setTopIndex(50);
    QCOMPARE(form.ListBox2->topIndex(), 50);
  }

  // The whole site's garbage, broken-link and linked lists hold relative
  // paths: their rows are as wide as their paths (shortened in the middle
  // past a limit) and scroll sideways. Long broken links beside short pages
  // still scroll with them to the last row; the folder survey's lists are
  // cut at their edge again.
  void theSiteListsScrollSidewaysAndThePairStaysTogether() {
    std::string many;
    std::string deep;
    for (int i = 0; i < 4; ++i) deep += "analysis_menu_" + std::to_string(i) + "/_derived_pages/";
    for (int i = 0; i < 100; ++i) {
      many += "<a href=\"" + deep + "gone" + std::to_string(i) + ".html\">x</a>";
    }
    m_fs->addFile(u"C:\\site\\sub\\page.html", many);
    TForm1& form = showWholeSite();
    form.BitBtn5Click();
    for (sweepkit::ui::ListBox* list :
         {form.ListBox2, form.ListBox3, form.ListBox4, form.ListBox5}) {
      QVERIFY2(list->wideRows(), qPrintable(list->objectName()));
    }
    QCoreApplication::processEvents();  // the lists' rows laid out
    QVERIFY(form.ListBox2->horizontalScrollBar()->maximum() > 0);
    // After End each list shows its last row, beside the other's.
    const auto lastRowShows = [](sweepkit::ui::ListBox* list) {
      const QRect last = list->visualRect(list->model()->index(list->count() - 1, 0));
      return last.top() >= 0 && last.bottom() <= list->viewport()->rect().bottom();
    };
    form.ListBox2->scrollToBottom();
    QVERIFY(form.ListBox2->topIndex() > 0);
    QCOMPARE(form.ListBox4->topIndex(), form.ListBox2->topIndex());
    QVERIFY(lastRowShows(form.ListBox2));
    QVERIFY(lastRowShows(form.ListBox4));
    form.ListBox4->setTopIndex(0);
    form.ListBox4->scrollToBottom();
    QCOMPARE(form.ListBox2->topIndex(), form.ListBox4->topIndex());
    QVERIFY(lastRowShows(form.ListBox2));

    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    for (sweepkit::ui::ListBox* list :
         {form.ListBox2, form.ListBox3, form.ListBox4, form.ListBox5}) {
      QVERIFY2(!list->wideRows(), qPrintable(list->objectName()));
    }
  }

  // A folder that cannot be listed: the window says in one box that nothing
  // was chosen as garbage, and the kept tree names what could not be read.
  void anIncompleteSurveySaysWhyAndSelectsNothing() {
    m_fs->addFile(u"C:\\site\\locked\\a.html");
    m_fs->denyEnter(u"C:\\site\\locked");
    TForm1& form = showWholeSite();
    form.BitBtn5Click();
    QVERIFY(form.state().orphans.empty());
    QCOMPARE(m_host->messages, QStringList{toQString(sweepkit::kIncompleteSurveyMessage)});
    const QTreeWidgetItem* unreadable = form.TreeView1->groupItem(KeptTree::Group::Unreadable);
    QCOMPARE(unreadable->childCount(), 1);
    QVERIFY(unreadable->child(0)->text(0).startsWith(u"locked（"_s));
    // The folder survey says nothing of the kind.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    form.BitBtn5Click();
    QCOMPARE(m_host->messages.size(), 1);
  }

  void theSiteAddressIsRememberedForEachFolderAndChecksSelfLinks() {
    m_fs->addFile(u"C:\\site\\sub\\page.html",
                  "<a href=\"../\">top</a><a href=\"http://www.example.jp/sub/x.txt\">x</a>");
    TForm1& form = showWholeSite();
    QVERIFY(form.Edit4->text().isEmpty());
    form.Edit4->setText(u"http://www.example.jp/"_s);
    form.BitBtn5Click();
    // The link written with the site's address reaches its file: neither external nor garbage.
    QVERIFY(entries(form.state().linkedList).contains(u"sub/x.txt"_s));
    QVERIFY(!entries(form.state().orphans).contains(u"sub/x.txt"_s));
    QCOMPARE(form.TreeView1->groupItem(KeptTree::Group::External)->childCount(), 1);

    // Another folder has its own (none); back in the first, the address is there again.
    form.DirectoryListBox1->setCurrentRow(form.DirectoryListBox1->count() - 1);
    form.DirectoryListBox1Change();
    QCOMPARE(toQString(form.state().KIJUNDIR), u"C:\\site\\sub"_s);
    QVERIFY(form.Edit4->text().isEmpty());
    form.DirectoryListBox1->setCurrentRow(1);
    form.DirectoryListBox1Change();
    QCOMPARE(toQString(form.state().KIJUNDIR), u"C:\\site"_s);
    QCOMPARE(form.Edit4->text(), u"http://www.example.jp/"_s);
    // And in the next window.
    m_form.reset();
    QCOMPARE(show().Edit4->text(), u"http://www.example.jp/"_s);
  }

  // Left empty, the address field shows the survey's own guess and where it
  // came from; the guess is not remembered, and what the user types wins.
  void theSiteAddressFieldShowsTheSurveysGuess() {
    m_fs->addFile(u"C:\\site\\CNAME", "www.example.jp\n");
    TForm1& form = showWholeSite();
    form.BitBtn5Click();
    QCOMPARE(form.Edit4->text(), u"http://www.example.jp https://www.example.jp"_s);
    QVERIFY(form.Edit4->font().italic());
    QVERIFY(form.Edit4->toolTip().contains(u"CNAME ファイルから"_s));
    // Surveyed again, it is guessed again; leaving the field keeps nothing.
    form.Edit4->setFocus();
    form.FileListBox1->setFocus();
    form.BitBtn5Click();
    QVERIFY(form.Edit4->font().italic());
    form.DirectoryListBox1->setCurrentRow(1);
    form.DirectoryListBox1Change();
    QVERIFY(form.Edit4->text().isEmpty());

    // Typed, the address is the user's: upright, remembered, kept over the survey.
    form.Edit4->setFocus();
    QTest::keyClicks(form.Edit4, u"http://mine.example/"_s);
    QVERIFY(!form.Edit4->font().italic());
    form.BitBtn5Click();
    QCOMPARE(form.Edit4->text(), u"http://mine.example/"_s);
    QVERIFY(!form.Edit4->toolTip().contains(u"CNAME"_s));
    m_form.reset();
    QCOMPARE(show().Edit4->text(), u"http://mine.example/"_s);
  }

  void garbageDeletionMovesExactlyTheSelectedRelativePaths() {
    TForm1& form = showWholeSite();
    form.BitBtn5Click();
    form.state().orphans.setSelected(1, false);  // notes.txt stays
    m_shell->effect = removingFrom(*m_fs);

    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);

    QCOMPARE(m_shell->operations.size(), std::size_t{1});
    const shell::FileOperationRecord& record = m_shell->operations.front();
    QCOMPARE(toQString(record.pFrom), u"C:\\site\\images\\junk.gif\0C:\\site\\sub\\x.txt\0\0"_s);
    QCOMPARE(record.hwnd, nullptr);
    QCOMPARE(record.fFlags, 0x0040);  // with undo; the shell asks first
    QCOMPARE(toQString(record.boundFolder), u"C:\\site"_s);
    // What is left stays listed as it was selected; its count follows, the
    // kept list's stays.
    QCOMPARE(entries(form.state().orphans), QStringList{u"notes.txt"_s});
    QVERIFY(selectedEntries(form.state().orphans).isEmpty());
    QCOMPARE(form.Label2->text(), u"ゴミファイル 1 件"_s);
    QCOMPARE(form.Edit3->text(), u"3"_s);
    QVERIFY(m_fs->fileExists(u"C:\\site\\images\\named.gif"));

    // Nothing selected: the shell is handed the empty list and nothing moves.
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QCOMPARE(toQString(m_shell->operations.back().pFrom), u"\0"_s);
    QVERIFY(m_fs->fileExists(u"C:\\site\\notes.txt"));
  }

  // After a whole-site survey the page and folder commands bind their moves
  // to the surveyed folder, as the garbage command does.
  void pageAndFolderCommandsBindTheirMovesToTheSurveyedFolder() {
    TForm1& form = showWholeSite();
    form.BitBtn5Click();
    m_shell->effect = removingFrom(*m_fs);
    form.state().pageList.items().clearSelection();
    form.state().pageList.items().setSelected(0, true);
    QTest::mouseClick(form.BitBtn8, Qt::LeftButton);
    sweepkit::ui::DirectoryListBox& tree = *form.DirectoryListBox1;
    for (int i = tree.itemIndex() + 1; i < tree.count(); ++i) {
      if (tree.item(i)->text() == u"sub"_s) tree.setCurrentRow(i);
    }
    form.N1->trigger();

    QCOMPARE(m_shell->operations.size(), std::size_t{2});
    QCOMPARE(toQString(m_shell->operations[0].pFrom), u"C:\\site\\index.html\0\0"_s);
    QCOMPARE(toQString(m_shell->operations[1].pFrom), u"C:\\site\\sub\0\0"_s);
    QCOMPARE(m_shell->boundFolders(), QStringList({u"C:\\site"_s, u"C:\\site"_s}));
  }

  void escStopsTheSurveyAndLeavesTheListsAsTheyWere() {
    TForm1& form = showWholeSite();
    form.BitBtn5Click();
    m_fs->addFile(u"C:\\site\\images\\new.gif", "GIF");
    const QStringList linked = entries(form.state().linkedList);

    // A click on the check box and Esc arrive while the survey runs (at its
    // first report): the click is held back, Esc stops the survey.
    postClick(form.CheckBox1);
    QCoreApplication::postEvent(form.ListBox3,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    form.BitBtn5Click();
    QCoreApplication::processEvents();
    QVERIFY(form.wholeSite());

    QCOMPARE(entries(form.state().orphans), kTreeGarbage);
    QCOMPARE(entries(form.state().linkedList), linked);
    QCOMPARE(form.Edit3->text(), u"3"_s);
    QCOMPARE(m_host->beeps, 1);
    QVERIFY(m_host->errors.empty());

    // Input is back once it stopped; the next survey sees the new file.
    form.BitBtn5Click();
    QVERIFY(entries(form.state().orphans).contains(u"images/new.gif"_s));
    QCOMPARE(m_host->beeps, 2);
    postClick(form.CheckBox1);
    QCoreApplication::processEvents();
    QVERIFY(!form.wholeSite());
  }

  // The survey reads on a worker: Esc reaches it from whichever control has
  // the focus, while it is still reading, and it stops before the last file.
  void escStopsTheSurveyWhateverHasTheFocus_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"Edit1", "ListBox3", "DirectoryListBox1", "FileListBox1"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }

  void escStopsTheSurveyWhateverHasTheFocus() {
    QFETCH(QString, control);
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, u"C:\\site");
    constexpr int kPages = 40;
    const auto page = [](int i) {
      return u"C:\\site\\p" + sweepkit::utf8ToUtf16(std::to_string(100 + i)) + u".html";
    };
    for (int i = 0; i < kPages; ++i) m_fs->addFile(page(i), "<a href=\"p100.html\">x</a>");
    TForm1& form = showWholeSite();
    QWidget* focus = form.findChild<QWidget*>(control);
    QVERIFY(focus);
    focus->setFocus();

    // At the first read (on the worker), Esc is pressed on the control (the
    // key event made and posted on the window's thread); the read goes on
    // once the window has taken it, or after ten seconds.
    std::mutex mutex;
    std::vector<std::u16string> reads;
    m_fs->setHook([&](MemoryFileSystem::Call call, std::u16string_view path) {
      if (call != MemoryFileSystem::Call::ReadFile) return;
      bool first = false;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        reads.emplace_back(path);
        first = reads.size() == 1;
      }
      if (!first) return;
      QMetaObject::invokeMethod(
          &form,
          [focus] {
            QCoreApplication::postEvent(
                focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
          },
          Qt::QueuedConnection);
      for (int waited = 0; waited < 10000 && !form.siteSurveyStopRequested(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    form.BitBtn5Click();
    m_fs->setHook({});

    QVERIFY(form.siteSurveyStopRequested());
    QVERIFY(!form.session().siteResult());
    QVERIFY(form.state().linkedList.empty());
    QCOMPARE(m_host->beeps, 0);
    QVERIFY(reads.size() < std::size_t{kPages});
    QVERIFY(std::find(reads.begin(), reads.end(), page(kPages - 1)) == reads.end());
    QVERIFY(m_host->errors.empty());
  }

  void garbageListEqualsTheReportsOnRealSites_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("sample site") << QStringLiteral(SWEEPKIT_SOURCE_DIR "/sample-site");
    // The shared corpus, where this checkout has one beside it.
    const QDir corpus(QStringLiteral(SWEEPKIT_SOURCE_DIR "/../shared/corpus"));
    for (const QString& name : corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
      QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }
  }

  void garbageListEqualsTheReportsOnRealSites() {
    QFETCH(QString, folder);
    const QStringList reported = reportedGarbage(folder);
    QVERIFY(!reported.isEmpty());  // each of these sites has garbage
    QVERIFY(QDir::setCurrent(folder));
    m_nativeFs = sweepkit::newNativeFileSystem();
    m_form = std::make_unique<TForm1>(*m_nativeFs, *m_host, *m_shell);
    m_form->show();
    if (!m_form->wholeSite()) m_form->CheckBox1->click();

    m_form->BitBtn5Click();

    QVERIFY(m_host->errors.empty());
    QCOMPARE(entries(m_form->state().orphans), reported);
    QCOMPARE(selectedEntries(m_form->state().orphans), reported);
  }

  // Every row, not the garbage alone: the report's whole-site survey (the one
  // sweepkit-report --site runs) and the window's give the same rows.
  void rowsEqualTheReportsOnRealSites_data() { garbageListEqualsTheReportsOnRealSites_data(); }

  void rowsEqualTheReportsOnRealSites() {
    QFETCH(QString, folder);
    QVERIFY(QDir::setCurrent(folder));
    m_nativeFs = sweepkit::newNativeFileSystem();
    sweepkit::NullSurveyHost reportHost;
    sweepkit::SurveySession reportSession(*m_nativeFs, reportHost);
    sweepkit::report::Options options;
    options.site = true;
    options.folder = toU16(folder);
    sweepkit::report::surveySite(options, reportSession);
    QVERIFY(!reportSession.siteRows().empty());

    m_form = std::make_unique<TForm1>(*m_nativeFs, *m_host, *m_shell);
    m_form->show();
    if (!m_form->wholeSite()) m_form->CheckBox1->click();
    m_form->BitBtn5Click();

    QVERIFY(m_host->errors.empty());
    const sweepkit::SiteRows rows = m_form->session().siteRows();
    QCOMPARE(rows.size(), reportSession.siteRows().size());
    QVERIFY(rows == reportSession.siteRows());
  }

#ifdef SWEEPKIT_REAL_TRASH_TESTS
  void deletingTheGarbageListMovesExactlyThoseFilesToTheTrash() {
    shell::TempHome home;
    const std::string site = home.site();
    QVERIFY(shell::writeFile(site + "/index.html",
                             "<img src=\"images/logo.gif\"><a href=\"sub/a.html\">a</a>"));
    QVERIFY(QDir().mkpath(QString::fromStdString(site + "/images")));
    QVERIFY(QDir().mkpath(QString::fromStdString(site + "/sub")));
    QVERIFY(shell::writeFile(site + "/images/logo.gif", "GIF"));
    QVERIFY(shell::writeFile(site + "/images/junk.gif", "junk"));
    QVERIFY(shell::writeFile(site + "/sub/a.html", "<a href=\"../\">top</a>"));
    QVERIFY(shell::writeFile(site + "/sub/draft.txt", "draft"));
    QDir::setCurrent(QString::fromStdString(site));
    m_nativeFs = sweepkit::newNativeFileSystem();
    auto posix = std::make_unique<shell::PosixShell>();
    std::vector<std::vector<std::u16string>> questions;
    posix->setConfirmer([&](QWidget*, const std::vector<std::u16string>& items) {
      questions.push_back(items);
      return true;
    });
    posix->setLauncher(
        [](const std::vector<std::string>&, sweepkit::shell::LaunchFailure) { return true; });
    m_form = std::make_unique<TForm1>(*m_nativeFs, *m_host, *posix);
    m_form->show();
    m_form->CheckBox1->click();
    m_form->BitBtn5Click();
    QCOMPARE(entries(m_form->state().orphans),
             QStringList({u"images/junk.gif"_s, u"sub/draft.txt"_s}));

    QTest::mouseClick(m_form->SpeedButton1, Qt::LeftButton);

    QCOMPARE(questions.size(), std::size_t{1});
    QCOMPARE(questions.front(),
             (std::vector<std::u16string>{sweepkit::fromNativeName(site + "/images/junk.gif"),
                                          sweepkit::fromNativeName(site + "/sub/draft.txt")}));
    QCOMPARE(shell::namesIn(home.trash() + "/files"),
             (std::vector<std::string>{"draft.txt", "junk.gif"}));
    for (const char* gone : {"/images/junk.gif", "/sub/draft.txt"}) {
      QVERIFY(!shell::exists(site + gone));
    }
    for (const char* kept : {"/index.html", "/images/logo.gif", "/sub/a.html"}) {
      QVERIFY(shell::exists(site + kept));
    }
    QVERIFY(m_form->state().orphans.empty());

    // Undo brings them back, and the whole site is surveyed again: they are
    // its garbage again, selected, without another survey command.
    m_form->UndoClick();
    QVERIFY(shell::exists(site + "/images/junk.gif"));
    QVERIFY(m_form->session().siteResult());
    QCOMPARE(selectedEntries(m_form->state().orphans),
             QStringList({u"images/junk.gif"_s, u"sub/draft.txt"_s}));
    m_form.reset();
  }

  // The repair is offered only on a broken link it can rewrite, one with a
  // likely target, as the chosen link changes: by the current row, and by the
  // list of the pair that has the focus; outside the whole site's lists, never.
  void theRepairIsOfferedOnlyOnALinkWithALikelyTarget() {
    TForm1& form = show();
    form.BitBtn5Click();
    QVERIFY(!form.RepairLinkAction->isEnabled());
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.BitBtn5Click();
    // Row 0: the link slips in letter case ("→" its file); row 1: a missing page.
    QVERIFY(form.RepairLinkAction->isEnabled());
    form.ListBox2->setCurrentIndex(form.ListBox2->model()->index(1, 0));
    QVERIFY(!form.RepairLinkAction->isEnabled());
    form.ListBox4->setFocus();
    QVERIFY(form.RepairLinkAction->isEnabled());
    form.ListBox4->setCurrentIndex(form.ListBox4->model()->index(1, 0));
    QVERIFY(!form.RepairLinkAction->isEnabled());
    form.ListBox4->setCurrentIndex(form.ListBox4->model()->index(0, 0));
    QVERIFY(form.RepairLinkAction->isEnabled());
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QVERIFY(!form.RepairLinkAction->isEnabled());
  }

  // A broken link with a likely target is rewritten in its page, byte for
  // byte in the page's charset, the page as it was in the trash; the lists
  // are read again, and undo brings the page as it was back.
  void repairRewritesTheLinkAndUndoBringsThePageBack() {
    shell::TempHome home;
    const std::string site = home.site();
    const std::string sjisHead = "<meta charset=\"Shift_JIS\"><p>\x93\xFA\x96\x7B</p>\r\n";
    const std::string yoda = "\x83\x88\x81\x5B\x83\x5F";  // ヨーダ in Shift_JIS
    const std::string index = sjisHead + "<img src=\"" + yoda + ".jpeg\"><a href=sub/a.html>a</a>";
    const std::string page = "<p>写真</p>\n<img src='../img/photo.jpeg' alt=\"photo.jpeg\">\n";
    QVERIFY(QDir().mkpath(QString::fromStdString(site + "/sub")));
    QVERIFY(QDir().mkpath(QString::fromStdString(site + "/img")));
    QVERIFY(shell::writeFile(site + "/index.html", index));
    QVERIFY(shell::writeFile(site + "/sub/a.html", page));
    QVERIFY(shell::writeFile(site + "/" + sweepkit::toNativeName(u"ヨーダ.jpg"), "JPG"));
    QVERIFY(shell::writeFile(site + "/img/photo.jpg", "JPG"));
    QDir::setCurrent(QString::fromStdString(site));
    m_nativeFs = sweepkit::newNativeFileSystem();
    auto posix = std::make_unique<shell::PosixShell>();
    std::vector<std::u16string> errors;
    posix->setErrorReporter([&](QWidget*, const std::u16string& text) { errors.push_back(text); });
    m_form = std::make_unique<TForm1>(*m_nativeFs, *m_host, *posix);
    TForm1& form = *m_form;
    form.show();
    if (!form.wholeSite()) form.CheckBox1->click();
    form.BitBtn5Click();
    QCOMPARE(form.state().brokenLinks.size(), std::size_t{2});
    QVERIFY(form.state().orphans.empty());
    QCOMPARE(form.RepairLinkAction->shortcut(), QKeySequence(sweepkit::ui::kRepairLinkKey));

    // The Shift_JIS page's link, chosen in the page list beside it.
    form.ListBox2->setCurrentIndex(form.ListBox2->model()->index(0, 0));
    form.RepairLinkAction->trigger();
    QCOMPARE(shell::readFile(site + "/index.html"),
             std::optional<std::string>(sjisHead + "<img src=\"" + yoda +
                                        ".jpg\"><a href=sub/a.html>a</a>"));
    QCOMPARE(shell::namesIn(home.trash() + "/files"), std::vector<std::string>{"index.html"});
    QCOMPARE(shell::readFile(home.trash() + "/files/index.html"),
             std::optional<std::string>(index));
    // Surveyed again: that link is sound, its file linked.
    QCOMPARE(form.state().brokenLinks.size(), std::size_t{1});
    QVERIFY(entries(form.state().linkedList).contains(u"ヨーダ.jpg"_s));

    // The UTF-8 page's link; its alt text, the same name, stays.
    form.ListBox2->setCurrentIndex(form.ListBox2->model()->index(0, 0));
    form.RepairLinkClick();
    const std::string repaired = "<p>写真</p>\n<img src='../img/photo.jpg' alt=\"photo.jpeg\">\n";
    QCOMPARE(shell::readFile(site + "/sub/a.html"), std::optional<std::string>(repaired));
    QVERIFY(form.state().brokenLinks.empty());
    QVERIFY(entries(form.state().linkedList).contains(u"img/photo.jpg"_s));

    // Nothing left to repair: a box says so and nothing changes.
    form.RepairLinkClick();
    QCOMPARE(m_host->messages.size(), 1);
    QVERIFY(m_host->messages.back().contains(u"→"_s));

    // Undo: the page as it was is back, the repaired one in the trash.
    form.UndoClick();
    QCOMPARE(shell::readFile(site + "/sub/a.html"), std::optional<std::string>(page));
    QVERIFY(errors.empty());
    QCOMPARE(shell::namesIn(home.trash() + "/files"),
             (std::vector<std::string>{"a.2.html", "index.html"}));
    QCOMPARE(shell::readFile(home.trash() + "/files/a.2.html"),
             std::optional<std::string>(repaired));
    // Surveyed again: that page's link is broken again.
    QCOMPARE(form.state().brokenLinks.size(), std::size_t{1});
    m_form.reset();
  }

  // A folder of the site swapped for a link to a folder outside after the
  // survey: the garbage command names the file behind the link in the shell's
  // box, moves the rest on yes, and leaves the outside file where it is.
  void garbageBehindAFolderSwappedForALinkStaysWhereItIs() {
    shell::TempHome home;
    const std::string site = home.site(), outside = home.root() + "/outside";
    QVERIFY(shell::writeFile(site + "/index.html", "<a href=\"sub/a.html\">a</a>"));
    QVERIFY(QDir().mkpath(QString::fromStdString(site + "/sub")));
    QVERIFY(QDir().mkpath(QString::fromStdString(outside)));
    QVERIFY(shell::writeFile(site + "/sub/a.html", "a"));
    QVERIFY(shell::writeFile(site + "/sub/junk.bin", "junk"));
    QVERIFY(shell::writeFile(site + "/old.gif", "old"));
    QVERIFY(shell::writeFile(outside + "/junk.bin", "precious"));
    QDir::setCurrent(QString::fromStdString(site));
    m_nativeFs = sweepkit::newNativeFileSystem();
    auto posix = std::make_unique<shell::PosixShell>();
    std::vector<std::u16string> asked;
    posix->setMissingItemsAsker([&](QWidget*, const std::u16string& question) {
      asked.push_back(question);
      return true;
    });
    posix->setConfirmer([](QWidget*, const std::vector<std::u16string>&) { return true; });
    m_form = std::make_unique<TForm1>(*m_nativeFs, *m_host, *posix);
    m_form->show();
    m_form->CheckBox1->click();
    m_form->BitBtn5Click();
    QCOMPARE(entries(m_form->state().orphans), QStringList({u"old.gif"_s, u"sub/junk.bin"_s}));
    shell::removeTree(site + "/sub");
    QCOMPARE(::symlink("../outside", (site + "/sub").c_str()), 0);

    QTest::mouseClick(m_form->SpeedButton1, Qt::LeftButton);

    QCOMPARE(asked.size(), std::size_t{1});
    QCOMPARE(asked.front(),
             shell::missingItemsText({}, {sweepkit::fromNativeName(site + "/sub/junk.bin")}, 1));
    QCOMPARE(shell::readFile(outside + "/junk.bin"), std::optional<std::string>("precious"));
    QCOMPARE(shell::namesIn(home.trash() + "/files"), std::vector<std::string>{"old.gif"});
    m_form.reset();
  }

  // The surveyed folder itself swapped after the survey, in either survey
  // mode, for a link to a folder outside that holds files of the same names:
  // the garbage command names every file as outside the folder and moves none.
  void garbageOfASurveyedFolderSwappedForALinkStaysWhereItIs() {
    for (const bool wholeSite : {false, true}) {
      shell::TempHome home;
      const std::string site = home.site(), outside = home.root() + "/outside";
      QVERIFY(shell::writeFile(site + "/index.html", "<a href=\"sub/a.html\">a</a>"));
      QVERIFY(QDir().mkpath(QString::fromStdString(site + "/sub")));
      QVERIFY(shell::writeFile(site + "/sub/a.html", "a"));
      QVERIFY(shell::writeFile(site + "/sub/junk.bin", "junk"));
      QVERIFY(shell::writeFile(site + "/old.gif", "old"));
      QVERIFY(QDir().mkpath(QString::fromStdString(outside + "/sub")));
      QVERIFY(shell::writeFile(outside + "/old.gif", "precious"));
      QVERIFY(shell::writeFile(outside + "/sub/junk.bin", "precious"));
      QDir::setCurrent(QString::fromStdString(site));
      m_nativeFs = sweepkit::newNativeFileSystem();
      auto posix = std::make_unique<shell::PosixShell>();
      std::vector<std::u16string> errors;
      posix->setErrorReporter(
          [&](QWidget*, const std::u16string& text) { errors.push_back(text); });
      posix->setMissingItemsAsker([](QWidget*, const std::u16string&) { return true; });
      posix->setConfirmer([](QWidget*, const std::vector<std::u16string>&) { return true; });
      m_form = std::make_unique<TForm1>(*m_nativeFs, *m_host, *posix);
      m_form->show();
      if (m_form->wholeSite() != wholeSite) m_form->CheckBox1->click();
      m_form->BitBtn5Click();
      const QStringList garbage =
          wholeSite ? QStringList({u"old.gif"_s, u"sub/junk.bin"_s}) : QStringList{u"old.gif"_s};
      QCOMPARE(entries(m_form->state().orphans), garbage);
      QCOMPARE(::rename(site.c_str(), (site + ".moved").c_str()), 0);
      QCOMPARE(::symlink("outside", site.c_str()), 0);

      QTest::mouseClick(m_form->SpeedButton1, Qt::LeftButton);

      std::vector<std::u16string> named;
      for (const QString& file : garbage) {
        named.push_back(sweepkit::fromNativeName(site + "/") + toU16(file));
      }
      QCOMPARE(errors, std::vector<std::u16string>{shell::missingItemsText({}, named, 0)});
      QCOMPARE(shell::readFile(outside + "/old.gif"), std::optional<std::string>("precious"));
      QCOMPARE(shell::readFile(outside + "/sub/junk.bin"), std::optional<std::string>("precious"));
      QCOMPARE(shell::readFile(site + ".moved/old.gif"), std::optional<std::string>("old"));
      QVERIFY(!shell::exists(home.trash()));
      m_form.reset();
      QDir::setCurrent(QDir::tempPath());
    }
  }
#endif

 private:
  TForm1& show() {
    m_form = std::make_unique<TForm1>(*m_fs, *m_host, *m_shell);
    m_form->show();
    return *m_form;
  }

  // A left click on `widget`'s middle, posted to arrive at the next event step.
  static void postClick(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held =
          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QCoreApplication::postEvent(widget, new QMouseEvent(type, at, widget->mapToGlobal(at),
                                                          Qt::LeftButton, held, Qt::NoModifier));
    }
  }

  TForm1& showWholeSite() {
    TForm1& form = show();
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    return form;
  }

  std::unique_ptr<RecordingHost> m_host;
  std::unique_ptr<RecordingShell> m_shell;
  std::unique_ptr<MemoryFileSystem> m_fs;
  std::unique_ptr<sweepkit::FileSystem> m_nativeFs;
  std::unique_ptr<TForm1> m_form;
};

SWEEPKIT_UI_TEST_MAIN(SiteWindowTest)
#include "site_window_test.moc"
