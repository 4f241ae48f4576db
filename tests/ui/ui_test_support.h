// What the window's tests share: a headless Qt test main, a host that records
// what the window reported, and temporary site folders.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "qt_text.h"
#include "sweepkit/item_list.h"
#include "sweepkit/survey_host.h"

namespace sweepkit::ui::test {

// Runs on the offscreen platform at 96 DPI unless the environment names a platform.
// Settings go to a folder of this run alone, so no choice reaches a test from
// the user or from another test run.
inline void prepareHeadless() {
  static QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_FONT_DPI", "96");
}

// Records every report instead of showing it, so nothing blocks a test.
class RecordingHost : public SurveyHost {
 public:
  void beep() override { ++beeps; }
  void showError(std::u16string_view title, std::u16string_view text) override {
    errors.emplace_back(toQString(title), toQString(text));
  }
  void showMessage(std::u16string_view text) override { messages.push_back(toQString(text)); }
  void processPendingMessages() override {
    ++pendingSteps;
    QCoreApplication::processEvents();
  }
  void progress(std::size_t, std::size_t) override {}

  int beeps = 0;
  int pendingSteps = 0;
  std::vector<std::pair<QString, QString>> errors;  // title, text
  QStringList messages;
};

// Writes `content` to `relativePath` under `root`, making the folders on the way.
inline void writeFile(const QString& root, const QString& relativePath,
                      const QByteArray& content = {}) {
  const QString path = root + u'/' + relativePath;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
  file.write(content);
}

// The entries of a list, as QStrings.
inline QStringList entries(const ItemList& list) {
  QStringList out;
  for (const std::u16string& text : list.items()) out.push_back(toQString(text));
  return out;
}

// The selected entries of a list.
inline QStringList selectedEntries(const ItemList& list) {
  QStringList out;
  for (const std::u16string& text : list.selectedItems()) out.push_back(toQString(text));
  return out;
}

}  // namespace sweepkit::ui::test

// A test main on a headless platform.
#define SWEEPKIT_UI_TEST_MAIN(TestClass)    \
  int main(int argc, char* argv[]) {        \
    sweepkit::ui::test::prepareHeadless();  \
    QApplication application(argc, argv);   \
    TestClass test;                         \
    return QTest::qExec(&test, argc, argv); \
  }
