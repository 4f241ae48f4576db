// What the program sets up on its application object before the window is
// made: its name, the olive-leaf icon for every window, and Qt's own texts
// (context menus, standard buttons, file dialogs) in Japanese.
#pragma once

#include <QCoreApplication>

namespace sweepkit::ui {

// Names the application "SweepkitP" with the project's version and without a
// display name (so no window title gets a suffix), gives it the olive-leaf
// icon and installs Qt's Japanese translations. REQUIRES: a QApplication exists.
void setUpApplication();

// Installs Qt's Japanese translations (qtbase_ja) from Qt's translations
// folder; false when they are not installed there.
bool installJapaneseTranslations(QCoreApplication& application);

}  // namespace sweepkit::ui
