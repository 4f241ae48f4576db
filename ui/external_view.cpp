/*
 * Turns the survey's External rows into one entry per distinct link and puts each entry into
 * words. checkedLinks groups the rows and sorts them by rank; isFailure reads the same rank, so
 * those numbers decide both a link's place and whether it counts as failed. Nothing is kept
 * between calls.
 */
#include "external_view.h"

#include <algorithm>
#include <unordered_map>

#include "qt_text.h"

using namespace Qt::Literals::StringLiterals;

namespace sweepkit::ui {
namespace {

using links::LinkStatus;

// Where a state sorts: the links that need mending first, the most certain
// failures before those a network can cause, the unchecked last.
int rank(const std::optional<links::LinkResult>& check) {
  if (!check) return 8;
  switch (check->status) {
    case LinkStatus::Broken:
      return 0;
    case LinkStatus::Dns:
      return 1;
    case LinkStatus::Refused:
      return 2;
    case LinkStatus::Tls:
      return 3;
    case LinkStatus::Timeout:
      return 4;
    case LinkStatus::Invalid:
      return 5;
    case LinkStatus::Redirect:
      return 6;
    case LinkStatus::Ok:
      return 7;
  }
  return 8;
}

}  // namespace

bool externalLinksChecked(const std::vector<SiteRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const SiteRow& row) {
    return row.kind == SiteRowKind::External && row.check.has_value();
  });
}

std::vector<CheckedLink> checkedLinks(const std::vector<SiteRow>& rows) {
  std::vector<CheckedLink> links;
  std::unordered_map<std::u16string, std::size_t> index;
  for (const SiteRow& row : rows) {
    if (row.kind != SiteRowKind::External) continue;
    // For a link already seen, try_emplace keeps the stored position: rows a, b, a give positions
    // 0, 1, 0 and two entries.
    const auto [at, added] = index.try_emplace(row.detail, links.size());
    if (added) links.push_back({row.detail, row.check, {}});
    CheckedLink& link = links[at->second];
    // The same link is checked once; a page's row may still say more.
    if (!link.check && row.check) link.check = row.check;
    for (const std::u16string& page : row.where) {
      if (std::find(link.pages.begin(), link.pages.end(), page) == link.pages.end()) {
        link.pages.push_back(page);
      }
    }
  }
  // The positions in index no longer match links after this sort, so all merging must come before
  // it.
  std::stable_sort(links.begin(), links.end(), [](const CheckedLink& a, const CheckedLink& b) {
    return rank(a.check) < rank(b.check);
  });
  return links;
}

// Ranks 0 to 5 are the failures; redirect (6), ok (7) and unchecked (8) fall outside. Renumbering
// rank moves this limit too.
bool isFailure(const std::optional<links::LinkResult>& check) { return rank(check) <= 5; }

QString checkText(const std::optional<links::LinkResult>& check) {
  if (!check) return u"未確認"_s;
  switch (check->status) {
    case LinkStatus::Ok:
      return u"正常"_s;
    case LinkStatus::Redirect:
      return u"移転"_s;
    case LinkStatus::Broken:
      // Only a positive code is shown as a number; otherwise the text says the response was
      // invalid.
      return check->code > 0 ? u"リンク切れ（"_s + QString::number(check->code) + u"）"_s
                             : u"リンク切れ（応答が不正）"_s;
    case LinkStatus::Timeout:
      return u"応答なし（時間切れ）"_s;
    case LinkStatus::Dns:
      return u"ホスト名が見つからない"_s;
    case LinkStatus::Refused:
      return u"接続を拒否された"_s;
    case LinkStatus::Tls:
      return u"安全な接続に失敗"_s;
    case LinkStatus::Invalid:
      return u"無効なアドレス"_s;
  }
  return {};
}

QString checkedLinkText(const CheckedLink& link) {
  QString text = u"【"_s + checkText(link.check) + u"】"_s + toQString(link.link);
  if (link.check && link.check->status == LinkStatus::Redirect) {
    // The final address is a byte string, read here as UTF-8, unlike the UTF-16 link.
    text += u" → "_s + QString::fromStdString(link.check->final);
  }
  return text;
}

}  // namespace sweepkit::ui
