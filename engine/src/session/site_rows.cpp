/*
 * Presents the lists of one survey result as a single numbered sequence of rows, one kind after
 * another. Rows are not stored: rowAt() finds the kind an index falls in and rowOf() builds the
 * row from that list. A SiteRows covers the whole sequence or, after only(), the stretch of one
 * kind. size(), first() and rowAt() all count through countOf() and walk the kinds in the same
 * order, which keeps their indexes in step.
 */
#include "sweepkit/site_rows.h"

namespace sweepkit {
namespace {

// The result's lists in the order of SiteRowKind, by how many rows each gives.
std::size_t countOf(const site::SiteResult& result, SiteRowKind kind) {
  switch (kind) {
    case SiteRowKind::Reached:
      return result.reached.size();
    case SiteRowKind::Broken:
      return result.broken.size();
    case SiteRowKind::External:
      return result.external.size();
    case SiteRowKind::Garbage:
      return result.garbage.size();
    case SiteRowKind::Mentioned:
      return result.mentioned.size();
    case SiteRowKind::Unreached:
      return result.unreached.size();
    case SiteRowKind::Kept:
      return result.kept.size();
    case SiteRowKind::Unreadable:
      return result.unreadable.size();
    case SiteRowKind::NotFollowed:
      return result.linkedFolders.size();
    case SiteRowKind::EditorFile:
      return result.editorFiles.size();
    case SiteRowKind::ServerProgram:
      return result.serverPrograms.size();
    case SiteRowKind::OutsideFileLink:
      return result.linkedFiles.size();
    case SiteRowKind::SiteAddress:
      return result.siteUrls.size();
  }
  // Reached only by a value outside the kinds above; it counts as an empty list.
  return 0;
}

// Holds only while SiteAddress is the last kind and the values run from 0 without gaps. A kind
// added after it would be skipped by the loops below.
constexpr int kKinds = static_cast<int>(SiteRowKind::SiteAddress) + 1;

// The `i`-th row of `kind`. REQUIRES: i < countOf(result, kind).
SiteRow rowOf(const site::SiteResult& result, SiteRowKind kind, std::size_t i) {
  SiteRow row;
  row.kind = kind;
  switch (kind) {
    case SiteRowKind::Reached:
      row.path = result.reached[i];
      break;
    case SiteRowKind::Broken: {
      const site::BrokenLink& link = result.broken[i];
      row.path = link.target;
      row.detail = link.link;
      row.where = {link.page};
      row.reason = link.reason;
      row.suggest = link.suggest;
      row.suggestKind = link.suggestKind;
      break;
    }
    // The path stays unset: the address goes into `detail`, and openedPathOf() answers with the
    // page in `where`.
    case SiteRowKind::External: {
      const site::ExternalLink& link = result.external[i];
      row.detail = link.link;
      row.where = {link.page};
      row.check = link.check;
      break;
    }
    case SiteRowKind::Garbage:
      row.path = result.garbage[i];
      break;
    case SiteRowKind::Mentioned: {
      const site::Mention& mention = result.mentioned[i];
      row.path = mention.file;
      row.where.assign(mention.in.begin(), mention.in.end());
      break;
    }
    case SiteRowKind::Unreached:
      row.path = result.unreached[i];
      break;
    case SiteRowKind::Kept:
      row.path = result.kept[i].path;
      row.keptReason = result.kept[i].reason;
      break;
    case SiteRowKind::Unreadable:
      row.path = result.unreadable[i].path;
      row.detail = result.unreadable[i].message;
      break;
    case SiteRowKind::NotFollowed:
      row.path = result.linkedFolders[i];
      break;
    case SiteRowKind::EditorFile:
      row.path = result.editorFiles[i];
      break;
    case SiteRowKind::ServerProgram:
      row.path = result.serverPrograms[i].path;
      row.reached = result.serverPrograms[i].reached;
      break;
    case SiteRowKind::OutsideFileLink:
      row.path = result.linkedFiles[i];
      break;
    case SiteRowKind::SiteAddress:
      row.path = result.siteUrls[i].url;
      row.addressSource = result.siteUrls[i].source;
      break;
  }
  return row;
}

}  // namespace

// Subtracts the size of each list passed until `i` falls inside one. If the first two kinds have 3
// and 2 rows, i = 4 becomes 1 and gives the second row of the second kind.
SiteRow SiteRows::rowAt(const site::SiteResult& result, std::size_t i) {
  for (int k = 0; k < kKinds; ++k) {
    const auto kind = static_cast<SiteRowKind>(k);
    const std::size_t count = countOf(result, kind);
    if (i < count) return rowOf(result, kind, i);
    i -= count;
  }
  // An index past the last row gives a default row, not an error.
  return {};
}

std::size_t SiteRows::size() const {
  if (!m_result) return 0;
  if (m_kind) return countOf(*m_result, *m_kind);
  std::size_t total = 0;
  for (int k = 0; k < kKinds; ++k) total += countOf(*m_result, static_cast<SiteRowKind>(k));
  return total;
}

// The number of rows in the kinds before this range's own, which turns an index in the range into
// one in the whole sequence.
std::size_t SiteRows::first() const {
  if (!m_result || !m_kind) return 0;
  std::size_t before = 0;
  for (int k = 0; k < static_cast<int>(*m_kind); ++k) {
    before += countOf(*m_result, static_cast<SiteRowKind>(k));
  }
  return before;
}

// REQUIRES: i < size(). The index is not checked here: in a range of one kind, a larger one runs
// on into the rows of the next kind. A range without a result has size 0 and so no valid index.
SiteRow SiteRows::operator[](std::size_t i) const { return rowAt(*m_result, first() + i); }

// Works on a copy, so the range it is called on keeps its own kind.
SiteRows SiteRows::only(SiteRowKind kind) const {
  SiteRows rows = *this;
  // A range of one kind narrowed to another holds nothing.
  if (m_kind && *m_kind != kind) rows.m_result = nullptr;
  rows.m_kind = kind;
  return rows;
}

// The whole list of mentions, even from a range narrowed to another kind. The static empty vector
// gives the reference something to name when there is no result.
const std::vector<site::Mention>& SiteRows::mentions() const {
  static const std::vector<site::Mention> kNone;
  return m_result ? m_result->mentioned : kNone;
}

// Compares row by row, so ranges over two different results are equal when their rows are. The
// sizes must match first, as both sides are read with the same index.
bool operator==(const SiteRows& a, const SiteRows& b) {
  const std::size_t size = a.size();
  if (b.size() != size) return false;
  for (std::size_t i = 0; i < size; ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

// The path to open for a row, or nothing when its kind has none or the path is empty. The answer
// is a view, not a copy, so it must not outlive the text behind the row.
std::optional<std::u16string_view> openedPathOf(const SiteRow& row) {
  switch (row.kind) {
    case SiteRowKind::Broken:
    case SiteRowKind::SiteAddress:
    case SiteRowKind::OutsideFileLink:
      return std::nullopt;
    case SiteRowKind::External:
      if (row.where.empty()) return std::nullopt;
      return row.where.front();
    default:
      break;
  }
  if (row.path.empty()) return std::nullopt;
  return row.path;
}

}  // namespace sweepkit
