/*
 * Writes the external links of the whole-site survey, as JSON entries in list order or as lines of
 * text. The text form prints the rows as they come when no check ran; otherwise it gathers them by
 * link, sorts the groups with rank and labels them with stateText. In both forms an empty optional
 * result means that the link was not checked.
 */
#include "external_report.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

#include "json_writer.h"
#include "sweepkit/text.h"
#include "terminal_text.h"

namespace sweepkit::report {
namespace {

using links::LinkResult;
using links::LinkStatus;

// Groups in the text report: what needs work first, unchecked links last.
int rank(const std::optional<LinkResult>& r) {
  if (!r) return 99;
  switch (r->status) {
    case LinkStatus::Broken:
      return 0;
    case LinkStatus::Invalid:
      return 1;
    case LinkStatus::Dns:
      return 2;
    case LinkStatus::Refused:
      return 3;
    case LinkStatus::Tls:
      return 4;
    case LinkStatus::Timeout:
      return 5;
    case LinkStatus::Redirect:
      return 6;
    case LinkStatus::Ok:
      return 7;
  }
  // Reached only by a status outside the cases above; it sorts after Ok and still before unchecked
  // links at 99.
  return 98;
}

// The state of one link as the text report says it.
std::string stateText(const std::optional<LinkResult>& r) {
  if (!r) return "未確認";
  switch (r->status) {
    case LinkStatus::Ok:
      return "正常 " + std::to_string(r->code);
    case LinkStatus::Redirect:
      return "移転";
    case LinkStatus::Broken:
      // A code of 0 means there is no HTTP status to show, so the label says the answer was
      // malformed; a code of 404 is printed after the label.
      return r->code ? "リンク切れ " + std::to_string(r->code) : "リンク切れ (応答が不正)";
    case LinkStatus::Timeout:
      return "時間切れ";
    case LinkStatus::Dns:
      return "ホスト名が見つからない";
    case LinkStatus::Refused:
      return "接続できない";
    case LinkStatus::Tls:
      return "TLS の失敗";
    case LinkStatus::Invalid:
      return "要求できないアドレス";
  }
  return {};
}

}  // namespace

void writeExternalJson(const site::ExternalLinks& external, std::ostream& out) {
  out << "[";
  // The page of an entry as JSON, taken from the entry before it when that
  // has the same page: the list holds each text once, so the same text is
  // the same view.
  std::u16string_view lastPage;
  // Declared outside the callback so that it survives from one entry, and one block of
  // writeEntries, to the next.
  std::string lastPageJson;
  writeEntries(
      external.size(),
      [&](std::size_t i, std::string& entry) {
        const site::ExternalLink e = external[i];
        // The index counts through the whole list, not within a block, so entry 256, the first of
        // the second block, still gets its comma.
        entry += i ? ",\n    " : "\n    ";
        entry += "{\"page\": ";
        // Compares address and length, not characters. The i == 0 test is needed because an empty
        // first page could equal the initial empty view, and the entry would then get no page
        // text, not even quotes.
        if (i == 0 || e.page.data() != lastPage.data() || e.page.size() != lastPage.size()) {
          lastPage = e.page;
          lastPageJson.clear();
          appendJsonString(lastPageJson, e.page);
        }
        entry += lastPageJson;
        entry += ", \"link\": ";
        appendJsonString(entry, e.link);
        // An unchecked link has no status, code or final key at all, rather than empty ones.
        if (e.check) {
          const LinkResult& r = *e.check;
          entry += ", \"status\": \"";
          entry += links::statusName(r.status);
          entry += "\", \"code\": ";
          entry += std::to_string(r.code);
          entry += ", \"final\": ";
          appendJsonString(entry, utf8ToUtf16(r.final));
        }
        entry += '}';
      },
      out);
  out << (external.empty() ? "]" : "\n  ]");
}

void writeExternalText(const SiteRows& external, bool checked, std::ostream& out) {
  // An External row: detail the link, where the page holding it.
  const auto pageOf = [](const SiteRow& row) {
    return row.where.empty() ? std::u16string_view() : row.where.front();
  };
  // Counts rows, not distinct links: one link on three pages counts as 3 but forms a single group
  // below.
  out << "外部リンク (" << external.size() << ")\n";
  if (!checked) {
    for (const SiteRow& row : external) {
      out << "  " << terminalText(pageOf(row)) << "\t" << terminalText(row.detail) << '\n';
    }
    return;
  }
  struct Group {
    std::u16string link;
    std::optional<LinkResult> result;
    std::vector<std::u16string> pages;
  };
  std::map<std::u16string, std::size_t> index;
  std::vector<Group> groups;
  for (const SiteRow& row : external) {
    // emplace leaves an existing entry alone and returns its position. Rows with links a, b, a
    // give positions 0, 1, 0, so the third row only adds its page to the first group.
    const auto [it, added] = index.emplace(row.detail, groups.size());
    if (added) groups.push_back(Group{std::u16string(row.detail), row.check, {}});
    groups[it->second].pages.emplace_back(pageOf(row));
  }
  // The sort moves the groups, so the positions in index no longer hold after it. Being stable, it
  // keeps links of equal rank in the order they were first seen.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return rank(a.result) < rank(b.result); });
  for (const Group& g : groups) {
    out << "  " << stateText(g.result) << "\t" << terminalText(g.link);
    // The arrow depends on the final address alone, not on the status being Redirect.
    if (g.result && !g.result->final.empty()) {
      out << "\t→ " << terminalText(utf8ToUtf16(g.result->final));
    }
    out << '\n';
    for (const std::u16string& page : g.pages) out << "    " << terminalText(page) << '\n';
  }
}

}  // namespace sweepkit::report
