#include "sweepkit/site_rows.h"

namespace sweepkit {

std::vector<SiteRow> siteRowsOf(const site::SiteResult& result) {
  std::vector<SiteRow> rows;
  auto add = [&](SiteRowKind kind, const std::u16string& path) -> SiteRow& {
    SiteRow& row = rows.emplace_back();
    row.kind = kind;
    row.path = path;
    return row;
  };
  for (const std::u16string& path : result.reached) add(SiteRowKind::Reached, path);
  for (const site::BrokenLink& link : result.broken) {
    SiteRow& row = add(SiteRowKind::Broken, link.target);
    row.detail = link.link;
    row.where = {link.page};
    row.reason = link.reason;
    row.suggest = link.suggest;
    row.suggestKind = link.suggestKind;
  }
  for (const site::ExternalLink& link : result.external) {
    SiteRow& row = add(SiteRowKind::External, {});
    row.detail = link.link;
    row.where = {link.page};
    row.check = link.check;
  }
  for (const std::u16string& path : result.garbage) add(SiteRowKind::Garbage, path);
  for (const site::Mention& mention : result.mentioned) {
    add(SiteRowKind::Mentioned, mention.file).where = mention.in;
  }
  for (const std::u16string& path : result.unreached) add(SiteRowKind::Unreached, path);
  for (const site::KeptFile& file : result.kept) {
    add(SiteRowKind::Kept, file.path).keptReason = file.reason;
  }
  for (const site::UnreadableEntry& entry : result.unreadable) {
    add(SiteRowKind::Unreadable, entry.path).detail = entry.message;
  }
  for (const std::u16string& path : result.linkedFolders) add(SiteRowKind::NotFollowed, path);
  for (const std::u16string& path : result.editorFiles) add(SiteRowKind::EditorFile, path);
  for (const site::ServerProgram& program : result.serverPrograms) {
    add(SiteRowKind::ServerProgram, program.path).reached = program.reached;
  }
  for (const std::u16string& path : result.linkedFiles) add(SiteRowKind::OutsideFileLink, path);
  for (const site::SiteUrl& url : result.siteUrls) {
    add(SiteRowKind::SiteAddress, url.url).addressSource = url.source;
  }
  return rows;
}

std::optional<std::u16string> openedPathOf(const SiteRow& row) {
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
