// sweepkit-make-site [--tree] FOLDER PAGES: writes a generated site of PAGES
// pages: one flat folder, or with --tree sections of pages in folders.
#include <cstdlib>
#include <iostream>
#include <string>

#include "site_generator.h"
#include "tree_generator.h"

int main(int argc, char** argv) {
  const bool tree = argc == 4 && std::string(argv[1]) == "--tree";
  if (argc != 3 && !tree) {
    std::cerr << "usage: sweepkit-make-site [--tree] FOLDER PAGES\n";
    return 2;
  }
  const char* folder = argv[tree ? 2 : 1];
  const std::size_t pages = std::strtoul(argv[tree ? 3 : 2], nullptr, 10);
  if (tree) {
    const auto truth = sweepkit::bench::generateTree(folder, pages);
    std::cout << truth.pages << " pages, " << truth.files << " files, " << truth.textBytes
              << " text bytes\n";
    return 0;
  }
  const auto stats = sweepkit::bench::generateSite(folder, pages);
  std::cout << stats.pages << " pages, " << stats.files << " files, " << stats.pageBytes
            << " page bytes\n";
  return 0;
}
