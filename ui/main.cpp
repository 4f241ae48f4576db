// SweepkitP: the program's entry. Starts the application, creates the main
// window Form1 on the current directory and runs until the window is closed.
// It reads no arguments but one: "--version" prints the program's version and
// exits before any window system is touched. The window remembers only the
// whole-site survey choice.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "application_setup.h"
#include "form1.h"
#include "sweepkit/windows_api.h"

#ifndef SWEEPKIT_VERSION
#define SWEEPKIT_VERSION "0.0.0"
#endif

namespace {

// Prints the version line. A Windows program of the GUI subsystem starts
// without a console: its output reaches a redirected stdout as it is, and a
// console it was started from once it attaches to that console.
void printVersion() {
#ifdef _WIN32
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    std::freopen("CONOUT$", "w", stdout);
  }
#endif
  std::fputs("SweepkitP " SWEEPKIT_VERSION "\n", stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    printVersion();
    return 0;
  }
  QApplication application(argc, argv);
  sweepkit::ui::setUpApplication();

  sweepkit::ui::TForm1 Form1;  // the main window
  Form1.placeOnScreen();
  Form1.show();
  return QApplication::exec();
}
