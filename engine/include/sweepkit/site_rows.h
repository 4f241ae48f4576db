// The whole-site survey's findings as rows, the form every front end lists
// them in: each row a kind, a path, a detail and where it was found, all as
// data. The window and the report each turn rows into their own words in one
// place; nothing reads a row's text back.
//
// Rows are views: a row's texts point into the survey's result, and the rows
// of a result are made one at a time as they are read, so listing a site's
// findings costs no copy of its paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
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

// One finding. Its texts are views into the result it was made from (or into
// whatever the maker of a row points them at) and live as long as that.
struct SiteRow {
  SiteRowKind kind = SiteRowKind::Reached;
  // Relative to the surveyed folder, "/"-separated (a Broken target climbing
  // out starts with "../"); empty for an External row.
  std::u16string_view path;
  std::u16string_view detail;  // the link as written, or the reason a read failed
  // Where it was found: the page holding a Broken or External link, the texts
  // naming a Mentioned file; empty for the other kinds.
  std::vector<std::u16string_view> where;
  site::BrokenReason reason = site::BrokenReason::Missing;  // Broken rows only
  // Broken rows: the file the link probably means and how the two differ;
  // suggest empty when there is none.
  std::u16string_view suggest;
  site::NearMissKind suggestKind = site::NearMissKind::LetterCase;
  site::KeptReason keptReason = site::KeptReason::Robots;          // Kept rows only
  bool reached = false;                                            // ServerProgram rows only
  site::AddressSource addressSource = site::AddressSource::Given;  // SiteAddress rows only
  // External rows: what the external-link check found; none when unchecked.
  std::optional<links::LinkResult> check;

  bool operator==(const SiteRow&) const = default;
};

// The rows of a result, kind by kind in the order of SiteRowKind, each kind in
// the result's own (path) order. Every list of the result has its kind, so a
// front end needs nothing else but the result's summary (base folder, counts).
// A range over the result, not a copy: each row is made when it is read, and
// the range follows the result's lists as they are now. Default-made, it is
// empty. REQUIRES: the result outlives the range and every row read from it.
class SiteRows {
  // The row at place i of `result`'s rows.
  static SiteRow rowAt(const site::SiteResult& result, std::size_t i);

 public:
  // Points at the result, not at the range, so it outlives a range made for a loop.
  using const_iterator = site::MadeEntryIterator<site::SiteResult, SiteRow, &SiteRows::rowAt>;
  using iterator = const_iterator;
  using value_type = SiteRow;

  SiteRows() = default;
  explicit SiteRows(const site::SiteResult& result) : m_result(&result) {}

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // REQUIRES: i < size().
  SiteRow operator[](std::size_t i) const;
  const_iterator begin() const { return const_iterator(m_result, first()); }
  const_iterator end() const { return const_iterator(m_result, first() + size()); }

  // The rows of `kind` alone, in order, as a range like this one: a walk of
  // one kind makes no row of another (a Mentioned row makes its list of
  // texts, K entries for each of K same-named files).
  SiteRows only(SiteRowKind kind) const;
  // The result's mentioned files, each with the texts naming it, as the result
  // holds them: same-named files share one list (site::MentionSources), which a
  // front end can group without making each row's list. Empty when default-made.
  const std::vector<site::Mention>& mentions() const;

  // Row by row, by what the rows say (not by the result they come from).
  friend bool operator==(const SiteRows& a, const SiteRows& b);

 private:
  // Where this range's rows start among the result's rows.
  std::size_t first() const;
  const site::SiteResult* m_result = nullptr;
  // The one kind the range holds; none: every kind.
  std::optional<SiteRowKind> m_kind;
};

inline SiteRows siteRowsOf(const site::SiteResult& result) { return SiteRows(result); }

// The relative path a row's file is opened by: the file itself, or the page
// that holds an External link; none for a Broken link (its target is not
// there), a site address, a file outside the site or a row with no path.
std::optional<std::u16string_view> openedPathOf(const SiteRow& row);

}  // namespace sweepkit
