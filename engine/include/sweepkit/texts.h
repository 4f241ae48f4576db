// The user-visible texts that more than one front end shows: the window's list
// headings and error box, and the command-line report's headings and lines.
#pragma once

#include <string_view>

namespace sweepkit {

// The marker text searched for in each page until the user changes it.
inline constexpr std::u16string_view kDefaultMarker = u"&&&";

// The title of the missing-page error box.
inline constexpr std::u16string_view kErrorTitle = u"エラー";
// Follows a page's name in the missing-page report.
inline constexpr std::u16string_view kMissingPageSuffix = u"がありません。";

// Headings of the lists.
inline constexpr std::u16string_view kLinkedListHeading = u"HTMLからのリンクファイル";
inline constexpr std::u16string_view kBrokenLinksHeading =
    u"リンクしているのに存在していない\u3000リンク切れファイル名";
inline constexpr std::u16string_view kOrphansHeading = u"HTML以外の ゴミファイル";
inline constexpr std::u16string_view kFolderFilesHeading = u"フォルダにある全ファイル";
inline constexpr std::u16string_view kMarkerHeading = u"検索";

// The whole-site survey: the heading of what it keeps, and the tag that leads
// each line of the broken-link list (by reason).
inline constexpr std::u16string_view kKeptHeading = u"削除しないファイル";
inline constexpr std::u16string_view kBrokenMissingTag = u"〔ファイルが無い〕";
inline constexpr std::u16string_view kBrokenAnchorTag = u"〔ページ内の位置が無い〕";
inline constexpr std::u16string_view kBrokenCaseTag = u"〔大文字・小文字の違い〕";
inline constexpr std::u16string_view kBrokenOutsideTag = u"〔サイトの外〕";
// Between a broken link and the file it probably means.
inline constexpr std::u16string_view kSuggestSeparator = u" → ";
// Said instead of selecting garbage when part of the site could not be read.
inline constexpr std::u16string_view kIncompleteSurveyMessage =
    u"サイトの一部が読めなかったため、ゴミファイルは選んでいません。"
    u"読めなかったものは「削除しないファイル」の「読めないもの」に挙げています。";

}  // namespace sweepkit
