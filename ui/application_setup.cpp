/*
 * Sets the application's identity and icon, then loads Qt's Japanese texts.
 */
#include "application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "icons.h"

using namespace Qt::Literals::StringLiterals;

namespace sweepkit::ui {

bool installJapaneseTranslations(QCoreApplication& application) {
  // The application owns the translator as its parent: installing it does not transfer ownership,
  // and it must outlive this call.
  auto* translator = new QTranslator(&application);
  if (!translator->load(u"qtbase_ja"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

void setUpApplication() {
  QApplication::setApplicationName(u"SweepkitP"_s);
  QApplication::setApplicationVersion(QStringLiteral(SWEEPKIT_VERSION));
  QApplication::setDesktopFileName(u"sweepkit"_s);
  QApplication::setWindowIcon(applicationIcon());
  // The result is ignored, so without the translation file start-up goes on.
  installJapaneseTranslations(*QCoreApplication::instance());
}

}  // namespace sweepkit::ui
