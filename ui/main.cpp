// SweepkitP: the program's entry. Starts the application, creates the main
// window Form1 on the current directory and runs until the window is closed.
// It reads no arguments; the window remembers only the whole-site survey choice.
#include <QApplication>

#include "application_setup.h"
#include "form1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  sweepkit::ui::setUpApplication();

  sweepkit::ui::TForm1 Form1;  // the main window
  Form1.placeOnScreen();
  Form1.show();
  return QApplication::exec();
}
