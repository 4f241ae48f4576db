// sweepkit_screenshot OUTPUT.png [--whole-site]: opens the main window on the
// current directory, as the program does, runs the survey command (of the
// whole site with --whole-site) and saves the window as a picture. After a
// whole-site survey the first broken link with a likely target is chosen and
// its menu, which offers the repair, is shown open (the picture is then taken
// from the screen, where the menu is). For the README's screenshots; not part
// of the program.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "application_setup.h"
#include "form1.h"
#include "qt_text.h"
#include "sweepkit/file_system.h"
#include "sweepkit/survey_host.h"
#include "sweepkit/texts.h"

namespace {

// Boxes would wait for a click nobody gives: report them on the console instead.
class ConsoleHost : public sweepkit::NullSurveyHost {
 public:
  void showError(std::u16string_view title, std::u16string_view text) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(sweepkit::ui::toQString(title)),
                 qPrintable(sweepkit::ui::toQString(text)));
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  // The survey choice the window remembers goes to a throw-away folder, not the user's settings.
  QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QApplication application(argc, argv);
  sweepkit::ui::setUpApplication();
  const bool wholeSite = argc == 3 && qstrcmp(argv[2], "--whole-site") == 0;
  if (argc != 2 && !wholeSite) {
    std::fprintf(stderr, "usage: sweepkit_screenshot OUTPUT.png [--whole-site]\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  auto fs = sweepkit::newNativeFileSystem();
  ConsoleHost host;
  sweepkit::ui::TForm1 form(*fs, host);
  if (form.wholeSite() != wholeSite) form.CheckBox1->click();
  form.show();
  int status = 1;
  QMenu repairMenu;
  QTimer::singleShot(300, &form, [&] {
    form.BitBtn5Click();
    const sweepkit::ItemList& broken = form.state().brokenLinks;
    for (std::size_t row = 0; wholeSite && row < broken.size(); ++row) {
      if (broken.at(row).find(sweepkit::kSuggestSeparator) == std::u16string::npos) continue;
      const QModelIndex index = form.ListBox2->model()->index(static_cast<int>(row), 0);
      form.ListBox2->setCurrentIndex(index);
      form.ListBox2->setFocus();
      repairMenu.addActions(form.ListBox2->actions());
      const QRect rowPlace = form.ListBox2->visualRect(index);
      repairMenu.popup(form.ListBox2->viewport()->mapToGlobal(rowPlace.center()));
      break;
    }
    // Show a marker row and a page selected as the user would see them.
    QTimer::singleShot(300, &form, [&] {
      const QRect frame = form.frameGeometry();
      const QPixmap picture =
          repairMenu.isVisible() && form.screen()
              ? form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
              : form.grab();
      status = picture.save(output) ? 0 : 1;
      QApplication::quit();
    });
  });
  QApplication::exec();
  return status;
}
