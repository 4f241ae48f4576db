// SweepkitP: the program's entry. Starts the application, creates the main
// window Form1 on the current directory and runs until the window is closed.
// It reads no arguments; the window remembers only the whole-site survey choice.
#include <QApplication>

#include "form1.h"

using namespace Qt::Literals::StringLiterals;

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(u"SweepkitP"_s);
  QApplication::setApplicationDisplayName(u"SweepkitP"_s);
  QApplication::setDesktopFileName(u"sweepkit"_s);

  sweepkit::ui::TForm1 Form1;  // the main window
  Form1.show();
  return QApplication::exec();
}
