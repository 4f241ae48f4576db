// A deterministic generator of synthetic old-style hand-made sites, for the
// survey benchmarks: one folder of N pages of 8 to 20 KB, with images, sounds,
// subfolders, links into them (now and then by way of "../"), backslash links,
// anchors, image swaps, range shorthands, "%" in attributes and escapes in
// external links, about 2% broken links and some files no page links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace sweepkit::bench {

struct SiteStats {
  std::size_t pages = 0;
  std::size_t files = 0;        // every file written, pages included
  std::uint64_t pageBytes = 0;  // bytes of all pages
};

// Writes the site for `pageCount` pages into `folder` (created; emptied first).
// The same pageCount and seed always give the same bytes.
SiteStats generateSite(const std::filesystem::path& folder, std::size_t pageCount,
                       std::uint32_t seed = 1);

// The site for `pageCount` under the system's temporary folder, generated once
// and reused while its marker file says it is complete.
std::filesystem::path cachedSite(std::size_t pageCount, SiteStats* stats);

}  // namespace sweepkit::bench
