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

// What a row says. New kinds go at the end.
enum class SiteRowKind : std::uint8_t {
  Reached,          // a file some reference reaches
  Broken,           // a broken link: path its resolved target, detail the link as written
  External,         // a link to another site: detail the link; path empty
  Garbage,          // a file nothing uses: safe to delete
  Mentioned,        // a file nothing reaches but some text names
  Unreached,        // a page nothing links to
  Kept,             // a file nothing links to, kept for keptReason
  Unreadable,       // a file or folder that could not be read: detail the reason
  NotFollowed,      // a folder link that was not followed
  EditorFile,       // one of the Garbage files that is editor housekeeping
  ServerProgram,    // a program the server runs, never garbage; reached says if linked
  OutsideFileLink,  // a link to a file outside the site's folder: never read
  SiteAddress,      // an address that stands for the site's folder: path the address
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
  // Broken rows: the file the link probably means and how the two differ;
  // suggest empty when there is none.
  std::u16string suggest;
  site::NearMissKind suggestKind = site::NearMissKind::LetterCase;
  site::KeptReason keptReason = site::KeptReason::Robots;          // Kept rows only
  bool reached = false;                                            // ServerProgram rows only
  site::AddressSource addressSource = site::AddressSource::Given;  // SiteAddress rows only
  // External rows: what the external-link check found; none when unchecked.
  std::optional<links::LinkResult> check;

  bool operator==(const SiteRow&) const = default;
};

// The rows of `result`, kind by kind in the order of SiteRowKind, each kind in
// the result's own (path) order. Every list of the result has its kind, so a
// front end needs nothing else but the result's summary (base folder, counts).
std::vector<SiteRow> siteRowsOf(const site::SiteResult& result);

// The relative path a row's file is opened by: the file itself, or the page
// that holds an External link; none for a Broken link (its target is not
// there), a site address, a file outside the site or a row with no path.
std::optional<std::u16string> openedPathOf(const SiteRow& row);

}  // namespace sweepkit
