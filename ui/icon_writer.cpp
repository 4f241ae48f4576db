// Writes the window icon for packaging: "ico" (the Windows program file's
// icon) or "xpm" (the Linux desktop icon), at the given path. Build-time only.
#include <fstream>
#include <iostream>
#include <string>

#include "pixel_art.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cerr << "usage: sweepkit_icon_writer ico|xpm OUTPUT\n";
    return 2;
  }
  const std::string kind = argv[1];
  std::ofstream out(argv[2], std::ios::binary);
  if (!out) {
    std::cerr << "sweepkit_icon_writer: cannot write " << argv[2] << '\n';
    return 1;
  }
  if (kind == "ico") {
    sweepkit::ui::writeIco(sweepkit::ui::leafIcon(), out);
  } else if (kind == "xpm") {
    sweepkit::ui::writeXpm(sweepkit::ui::leafIcon(), "sweepkit", out);
  } else {
    std::cerr << "sweepkit_icon_writer: unknown kind " << kind << '\n';
    return 2;
  }
  return out ? 0 : 1;
}
