// What the shell says when a file operation lists items that are not there:
// the missing items by name and, when some listed items are still there, the
// question whether to move those. Every platform's shell asks it in one box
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

}  // namespace sweepkit::shell
