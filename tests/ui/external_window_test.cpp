// The window's external-link check: the box that asks for it (remembered,
// shown with the whole-site survey, asking nothing unless ticked), each link's
// state in the kept tree with the pages holding it, and Esc during the check,
// all against an HTTP server on 127.0.0.1 inside the test.
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "external_view.h"
#include "form1.h"
#include "loopback_http_server.h"
#include "recording_shell.h"
#include "sweepkit/linkcheck/http_transport.h"
#include "sweepkit/memory_file_system.h"
#include "ui_test_support.h"

using namespace Qt::Literals::StringLiterals;
using sweepkit::MemoryFileSystem;
using sweepkit::PathStyle;
using sweepkit::links::HttpRequest;
using sweepkit::links::HttpResponse;
using sweepkit::links::HttpTransport;
using sweepkit::links::testing::LoopbackHttpServer;
using sweepkit::ui::KeptTree;
using sweepkit::ui::TForm1;
using sweepkit::ui::toQString;
using sweepkit::ui::test::RecordingHost;
using sweepkit::ui::test::RecordingShell;

namespace {

// Keeps the largest progress total reported, which the window's bar shows,
// and the bar's texts as they change (for a bar given); and for each message
// whether typing reached a field while it was shown (a message box that
// cannot take its keys leaves the window stuck).
class ProgressHost : public RecordingHost {
 public:
  void progress(std::size_t, std::size_t total) override {
    mostTotal = std::max(mostTotal, total);
    if (bar && total > 0 && (formats.isEmpty() || formats.back() != bar->format())) {
      formats << bar->format();
    }
  }
  void showMessage(std::u16string_view text) override {
    RecordingHost::showMessage(text);
    QLineEdit field;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QCoreApplication::sendEvent(&field, &key);
    typedDuringMessage.push_back(field.text() == u"a"_s);
  }
  std::size_t mostTotal = 0;
  const QProgressBar* bar = nullptr;
  QStringList formats;
  std::vector<bool> typedDuringMessage;
};

// The system's client, recording each address asked; at the request numbered
// `stallAt` (from 1) it first has Esc pressed on `focus` and waits until the
// check has taken the stop (or ten seconds).
class StallingTransport : public HttpTransport {
 public:
  // The Esc event is made on the check's thread; the keyboard device it names
  // is made here, on the window's thread, so Qt does not make it there.
  StallingTransport(QWidget* focus, std::size_t stallAt) : m_focus(focus), m_stallAt(stallAt) {
    QInputDevice::primaryKeyboard();
  }
  HttpResponse fetch(const HttpRequest& request) override {
    std::size_t number = 0;
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      asked.push_back(request.url);
      number = asked.size();
    }
    if (number == m_stallAt) {
      QCoreApplication::postEvent(m_focus,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      for (int waited = 0; waited < 10000 && !(request.cancel && request.cancel->load());
           ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return m_system->fetch(request);
  }
  std::vector<std::string> asked;

 private:
  QWidget* m_focus;
  std::size_t m_stallAt;
  std::mutex m_mutex;
  std::unique_ptr<HttpTransport> m_system = sweepkit::links::makeSystemTransport();
};

QString link(const std::string& url) { return QString::fromStdString(url); }

}  // namespace

class ExternalWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QSettings(QSettings::defaultFormat(), QSettings::UserScope, u"Sweepkit"_s, u"SweepkitP"_s)
        .clear();
    m_host = std::make_unique<ProgressHost>();
    m_shell = std::make_unique<RecordingShell>();
    m_fs = std::make_unique<MemoryFileSystem>(PathStyle::Windows, u"C:\\site");
    m_server = std::make_unique<LoopbackHttpServer>();
  }

  void cleanup() {
    m_form.reset();
    m_server.reset();
  }

  // Shown with the whole-site survey only, beside its box and covering no
  // control; remembered; unticked, the survey asks the network nothing.
  void theBoxIsRememberedAndUntickedAsksNothing() {
    addPage(u"index.html", {m_server->url("/ok"), m_server->url("/missing")});
    TForm1& form = show();
    QVERIFY(!form.CheckBox2->isVisible());
    QVERIFY(!form.checkExternal());
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QVERIFY(form.CheckBox2->isVisible());
    for (QWidget* control : form.canvas()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (control == form.CheckBox2 || !control->isVisible()) continue;
      QVERIFY2(!control->geometry().intersects(form.CheckBox2->geometry()),
               qPrintable(control->objectName()));
    }
    form.BitBtn5Click();
    QCOMPARE(m_server->requests(), std::size_t{0});
    QCOMPARE(externalRows(form), QStringList({link(m_server->url("/missing")) + u" ← index.html"_s,
                                              link(m_server->url("/ok")) + u" ← index.html"_s}));

    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    QVERIFY(form.checkExternal());
    m_form.reset();
    QVERIFY(show().checkExternal());
    QVERIFY(m_form->CheckBox2->isVisible());
    QTest::mouseClick(m_form->CheckBox2, Qt::LeftButton);
    m_form.reset();
    QVERIFY(!show().checkExternal());
  }

  // Every state in words, the failed first (then moved, then fine), each link
  // once with the pages holding it; the heading counts the failed ones.
  void eachLinkShowsItsStateWithItsPages() {
    const std::string ok = m_server->url("/ok");
    const std::string missing = m_server->url("/missing");
    const std::string closed = LoopbackHttpServer::closedPortUrl();
    addPage(u"index.html",
            {ok, m_server->url("/moved"), missing, m_server->url("/gone"), m_server->url("/error"),
             m_server->url("/slow"), closed, m_server->tlsUrl("/ok"),
             "http://no-such-host.invalid/", "http://:80/"});
    addPage(u"sub\\page.html", {missing, ok});
    TForm1& form = showWholeSite();
    form.externalCheckOptions().check.timeout = std::chrono::milliseconds(1000);
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    m_host->bar = form.progressBar();
    form.BitBtn5Click();

    QCOMPARE(externalRows(form),
             QStringList({u"【リンク切れ（500）】"_s + link(m_server->url("/error")),
                          u"【リンク切れ（410）】"_s + link(m_server->url("/gone")),
                          u"【リンク切れ（404）】"_s + link(missing),
                          u"【ホスト名が見つからない】http://no-such-host.invalid/"_s,
                          u"【接続を拒否された】"_s + link(closed),
                          u"【安全な接続に失敗】"_s + link(m_server->tlsUrl("/ok")),
                          u"【応答なし（時間切れ）】"_s + link(m_server->url("/slow")),
                          u"【無効なアドレス】http://:80/"_s,
                          u"【移転】"_s + link(m_server->url("/moved")) + u" → "_s + link(ok),
                          u"【正常】"_s + link(ok)}));
    const QTreeWidgetItem* group = form.TreeView1->groupItem(KeptTree::Group::External);
    QCOMPARE(group->text(0), u"外部リンク（10、うち要確認 8）"_s);
    QCOMPARE(childTexts(group->child(2)), QStringList({u"← index.html"_s, u"← sub/page.html"_s}));
    QCOMPARE(childTexts(group->child(9)), QStringList({u"← index.html"_s, u"← sub/page.html"_s}));
    // The progress counted the distinct addresses the check asked about, and said so.
    QCOMPARE(m_host->mostTotal, std::size_t{9});
    QCOMPARE(m_host->formats, QStringList({u"%v / %m"_s, u"外部リンク %v / %m 件"_s}));
    QCOMPARE(form.progressBar()->format(), u"%v / %m"_s);
    QVERIFY(m_host->messages.empty());

    // A link opens the first page holding it; the filter keeps the count of failed ones shown.
    form.TreeView1DblClick(group->child(2));
    QCOMPARE(m_shell->named(), QStringList{u"\"C:\\site\\index.html\""_s});
    form.TreeView1->setFilter(u"/gone"_s);
    QCOMPARE(group->text(0), u"外部リンク（1／10、うち要確認 1）"_s);
  }

  // Esc while the check runs, from whichever control has the focus: the
  // survey is shown, the links answered keep their states, the rest stay
  // unchecked, nothing more is asked, and the window says it stopped.
  void escDuringTheCheckKeepsWhatWasFound() {
    // Distinct addresses the server answers with one request each.
    std::vector<std::string> urls;
    for (int i = 1; i <= 6; ++i) urls.push_back(m_server->url("/ok?" + std::to_string(i)));
    addPage(u"index.html", urls);
    TForm1& form = showWholeSite();
    QTest::mouseClick(form.CheckBox2, Qt::LeftButton);
    form.ListBox3->setFocus();
    // One request at a time: two are answered, Esc comes at the third.
    form.externalCheckOptions().check.jobs = 1;
    StallingTransport transport(form.ListBox3, 3);
    form.setExternalTransport(&transport);
    form.BitBtn5Click();

    QVERIFY(form.siteSurveyStopRequested());
    QVERIFY(form.session().siteResult());
    QCOMPARE(m_host->messages, QStringList{toQString(sweepkit::ui::kExternalCheckStoppedMessage)});
    QCOMPARE(m_host->typedDuringMessage, std::vector<bool>{true});
    QCOMPARE(transport.asked.size(), std::size_t{3});
    const QStringList answered = {link(transport.asked[0]), link(transport.asked[1])};
    const QStringList rows = externalRows(form);
    QCOMPARE(rows.size(), int(urls.size()));
    for (const QString& row : rows) {
      const QString url = row.mid(row.indexOf(u'】') + 1);
      QCOMPARE(row.startsWith(u"【正常】"_s), answered.contains(url));
      QCOMPARE(row.startsWith(u"【未確認】"_s), !answered.contains(url));
    }
    QVERIFY(m_host->errors.empty());
  }

 private:
  // A page holding a link to each of `urls`.
  void addPage(std::u16string_view path, const std::vector<std::string>& urls) {
    std::string text;
    for (const std::string& url : urls) text += "<a href=\"" + url + "\">x</a>\n";
    m_fs->addFile(u"C:\\site\\" + std::u16string(path), text);
  }

  TForm1& show() {
    m_form = std::make_unique<TForm1>(*m_fs, *m_host, *m_shell);
    // The cache stays out of the test: each run asks the server.
    m_form->externalCheckOptions().useCache = false;
    m_form->show();
    return *m_form;
  }

  TForm1& showWholeSite() {
    TForm1& form = show();
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    return form;
  }

  static QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
  }

  QStringList externalRows(TForm1& form) const {
    return childTexts(form.TreeView1->groupItem(KeptTree::Group::External));
  }

  std::unique_ptr<ProgressHost> m_host;
  std::unique_ptr<RecordingShell> m_shell;
  std::unique_ptr<MemoryFileSystem> m_fs;
  std::unique_ptr<LoopbackHttpServer> m_server;
  std::unique_ptr<TForm1> m_form;
};

SWEEPKIT_UI_TEST_MAIN(ExternalWindowTest)
#include "external_window_test.moc"
