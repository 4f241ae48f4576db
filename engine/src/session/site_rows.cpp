#include "sweepkit/site_rows.h"

namespace sweepkit {

std::vector<SiteRow> siteRowsOf(const site::SiteResult& result) {
  std::vector<SiteRow> rows;
  auto add = [&](SiteRowKind kind, const std::u16string& path) {
    rows.push_back(SiteRow{kind, path, {}, {}, site::BrokenReason::Missing});
  };
  for (const std::u16string& path : result.reached) add(SiteRowKind::Reached, path);
  for (const site::BrokenLink& link : result.broken) {
    rows.push_back(SiteRow{SiteRowKind::Broken, link.target, link.link, {link.page}, link.reason});
  }
  for (const site::ExternalLink& link : result.external) {
    rows.push_back(SiteRow{SiteRowKind::External, {}, link.link, {link.page}, {}});
  }
  for (const std::u16string& path : result.garbage) add(SiteRowKind::Garbage, path);
  for (const site::Mention& mention : result.mentioned) {
    rows.push_back(SiteRow{SiteRowKind::Mentioned, mention.file, {}, mention.in, {}});
  }
  for (const std::u16string& path : result.unreached) add(SiteRowKind::Unreached, path);
  for (const std::u16string& path : result.kept) add(SiteRowKind::Kept, path);
  for (const site::UnreadableEntry& entry : result.unreadable) {
    rows.push_back(SiteRow{SiteRowKind::Unreadable, entry.path, entry.message, {}, {}});
  }
  for (const std::u16string& path : result.linkedFolders) add(SiteRowKind::NotFollowed, path);
  return rows;
}

std::optional<std::u16string> openedPathOf(const SiteRow& row) {
  switch (row.kind) {
    case SiteRowKind::Broken:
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
