// What the shell says when a file operation lists items that are not there,
// or items that lie outside the folder they must stay in: those items by name
// and, when some listed items can still move, the question whether to move
// those. Every platform's shell asks it in one box
// before moving anything, so the user learns which items were not found and
// decides for the rest at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sweepkit::shell {

// At most this many missing items are named one by one; the rest are counted,
// so the box stays within the screen however stale the list was, and the
// whole text (heading, names, count, question) fits the lines a box shows.
inline constexpr std::size_t kMaxNamedMissingItems = 15;

// The title of every box the program shows, the window's own title.
inline constexpr std::u16string_view kBoxTitle = u"ゴミファイル削除";
// Title of the box when some items are still there (a yes/no question) and
// when none is (an error with only an OK button).
inline constexpr std::u16string_view kMissingItemsQuestionTitle = kBoxTitle;
inline constexpr std::u16string_view kMissingItemsErrorTitle = kBoxTitle;

// The box after an undo that left items in the trash: the items whose place
// is taken again (namedItemsText), then one line "「<path>」を元に戻せません。
// <reason>" for each item that could not be put back, and, when `restored` is
// not 0, an empty line and "残りの <restored> 個の項目を元に戻しました。".
std::u16string leftInTrashText(const std::vector<std::u16string>& taken,
                               const std::vector<std::pair<std::u16string, std::u16string>>& failed,
                               std::size_t restored);

// `heading`, then one line "「<item>」" for each of the first
// kMaxNamedMissingItems of `items` and, for more, a line "…ほか <n> 件"
// counting the others: a list of names that stays within a box.
std::u16string namedItemsText(std::u16string_view heading,
                              const std::vector<std::u16string>& items);

// The box's text: "次の項目が見つかりません。", then one line "「<path>」" for
// each of the first kMaxNamedMissingItems of `missing` (full paths, in order)
// and, for more, a line "…ほか <n> 件" counting the others. When `remaining`
// (items still there) is not 0, an empty line and "残りの <remaining> 個の項目を
// ゴミ箱に移動しますか?" follow.
// REQUIRES: `missing` is not empty.
std::u16string missingItemsText(const std::vector<std::u16string>& missing, std::size_t remaining);

// The heading of the items that are not moved because their path leaves the
// folder they must stay in or passes a link.
inline constexpr std::u16string_view kOutsideItemsHeading =
    u"次の項目はフォルダの外にあるか、リンクを経由するため移動しません。";

// As above with the items of `outside` (full paths) named too, under
// kOutsideItemsHeading after the missing ones: "次の項目が見つかりません。"
// and its names only when `missing` is not empty, the outside heading and its
// names only when `outside` is not empty. Together at most
// kMaxNamedMissingItems names (one fewer when both groups are shown, so the
// text still fits a box), shared so each group shows some when both are long;
// each group's unnamed items are counted in a line "…ほか <n> 件".
// REQUIRES: `missing` or `outside` is not empty.
std::u16string missingItemsText(const std::vector<std::u16string>& missing,
                                const std::vector<std::u16string>& outside, std::size_t remaining);

}  // namespace sweepkit::shell
