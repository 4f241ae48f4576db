// A deterministic generator of synthetic site trees with a known truth, for
// the whole-site survey's benchmarks and tests: sections of 100 pages in their
// own folders with their own pictures, a shared style sheet and script at the
// root, cross-folder "../" and root-relative "/" links, backslashes, fragments,
// style= and <style> pictures, script literals, letter-case slips, missing
// pictures, pictures only named in a comment, pages nothing links to and files
// nothing names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace sweepkit::bench {

struct TreeTruth {
  std::size_t pages = 0;
  std::size_t files = 0;          // every file, pages included
  std::uint64_t textBytes = 0;    // bytes of every page, style sheet and script
  std::set<std::string> garbage;  // relative paths, "/"-separated
  std::set<std::string> mentioned;
  std::set<std::string> unreached;
  std::set<std::string> brokenMissing;  // "page|link"
  std::set<std::string> brokenCase;     // "page|link"
};

// Writes the tree for `pageCount` pages (rounded up to whole sections of 100,
// plus one index page per section and the root's) into `folder` (created;
// emptied first).
TreeTruth generateTree(const std::filesystem::path& folder, std::size_t pageCount,
                       std::uint32_t seed = 1);

// The tree for `pageCount` under the system's temporary folder, generated once
// and reused while its marker file says it is complete; the truth is made anew.
std::filesystem::path cachedTree(std::size_t pageCount, TreeTruth* truth);

}  // namespace sweepkit::bench
