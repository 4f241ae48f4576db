// sweepkit-make-site FOLDER PAGES: writes a generated site of PAGES pages.
#include <cstdlib>
#include <iostream>

#include "site_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sweepkit-make-site FOLDER PAGES\n";
    return 2;
  }
  const auto stats = sweepkit::bench::generateSite(argv[1], std::strtoul(argv[2], nullptr, 10));
  std::cout << stats.pages << " pages, " << stats.files << " files, " << stats.pageBytes
            << " page bytes\n";
  return 0;
}
