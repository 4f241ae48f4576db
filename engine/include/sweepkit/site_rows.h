// The whole-site survey's findings as rows, the form every front end lists
// them in: each row a kind, a path, a detail and where it was found, all as
// data. The window and the report each turn rows into their own words in one
// place; nothing reads a row's text back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sweepkit/site_survey.h"

namespace sweepkit {

// What a row says. New kinds go at the end, so stored kinds keep their values.
enum class SiteRowKind : std::uint8_t {
  Reached,      // a file some reference reaches
  Broken,       // a broken link: path its resolved target, detail the link as written
  External,     // a link to another site: detail the link; path empty
  Garbage,      // a file nothing uses: safe to delete
  Mentioned,    // a file nothing reaches but some text names
  Unreached,    // a page nothing links to
  Kept,         // a file kept by convention (robots.txt, error pages, ...)
  Unreadable,   // a file or folder that could not be read: detail the reason
  NotFollowed,  // a folder link that was not followed
};

struct SiteRow {
  SiteRowKind kind = SiteRowKind::Reached;
  // Relative to the surveyed folder, "/"-separated (a Broken target climbing
  // out starts with "../"); empty for an External row.
  std::u16string path;
  std::u16string detail;  // the link as written, or the reason a read failed
  // Where it was found: the page holding a Broken or External link, the texts
  // naming a Mentioned file; empty for the other kinds.
  std::vector<std::u16string> where;
  site::BrokenReason reason = site::BrokenReason::Missing;  // Broken rows only

  bool operator==(const SiteRow&) const = default;
};

// The rows of `result`, kind by kind in the order of SiteRowKind, each kind in
// the result's own (path) order.
std::vector<SiteRow> siteRowsOf(const site::SiteResult& result);

// The relative path a row's file is opened by: the file itself, or the page
// that holds an External link; none for a Broken link (its target is not
// there) or a row with no path.
std::optional<std::u16string> openedPathOf(const SiteRow& row);

}  // namespace sweepkit
