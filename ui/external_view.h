// The external links in the window once they have been checked: one entry per
// link as written, with what the check found and the pages that hold it, the
// failed ones first, and the words that say each state.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/linkcheck/link_status.h"
#include "sweepkit/site_rows.h"

namespace sweepkit::ui {

// The progress bar's text: while a survey reads pages and files, and while
// the external-link check counts the addresses it has checked.
inline constexpr std::u16string_view kSurveyProgressFormat = u"%v / %m";
inline constexpr std::u16string_view kExternalProgressFormat = u"外部リンク %v / %m 件";

// Said when Esc (or closing the window) ended the external-link check before its end.
inline constexpr std::u16string_view kExternalCheckStoppedMessage =
    u"外部リンクの確認を途中で止めました。\n"
    u"確かめられたリンクの状態だけを表示しています（残りは「未確認」）。";

struct CheckedLink {
  std::u16string link;                     // as written
  std::optional<links::LinkResult> check;  // none: not checked (another scheme, excluded, stopped)
  std::vector<std::u16string> pages;       // the pages holding it, in the rows' order
};

// True when the check ran on some external row of `rows`.
bool externalLinksChecked(const std::vector<SiteRow>& rows);

// The External rows of `rows` as one entry per distinct link, ordered by
// state: broken, dns, refused, tls, timeout, invalid, redirect, ok, unchecked;
// links of the same state in the order they first appear.
std::vector<CheckedLink> checkedLinks(const std::vector<SiteRow>& rows);

// True for a state the link's pages need looking at for: every kind but ok
// and redirect (a moved link still reaches its page); false for a link not
// checked.
bool isFailure(const std::optional<links::LinkResult>& check);

// The state in words, with the status for a broken link: "正常", "移転",
// "リンク切れ（404）", "未確認" and the like.
QString checkText(const std::optional<links::LinkResult>& check);

// The row of a checked link: its state, then the link, and for a link that
// moved for good the address to write instead: "【移転】http://a/ → https://b/".
QString checkedLinkText(const CheckedLink& link);

}  // namespace sweepkit::ui
