/*
 * Composes the texts about items that are missing, lie outside the folder or stayed in the trash.
 * The lists of names stop at a limit and then count the rest; only the failures in leftInTrashText
 * are each written out with their reason. Nothing is shown from here: the callers put the strings
 * in a box.
 */
#include "sweepkit/shell/missing_items.h"

#include <algorithm>
#include <string>

namespace sweepkit::shell {
namespace {

// The digits are ASCII, so each char widens to one UTF-16 unit with the same value.
std::u16string decimal(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string namedItemsText(std::u16string_view heading,
                              const std::vector<std::u16string>& items) {
  std::u16string text(heading);
  const std::size_t named = std::min(items.size(), kMaxNamedMissingItems);
  for (std::size_t i = 0; i < named; ++i) text += u"\n「" + items[i] + u"」";
  if (items.size() > named) text += u"\n…ほか " + decimal(items.size() - named) + u" 件";
  return text;
}

std::u16string missingItemsText(const std::vector<std::u16string>& missing, std::size_t remaining) {
  return missingItemsText(missing, {}, remaining);
}

std::u16string missingItemsText(const std::vector<std::u16string>& missing,
                                const std::vector<std::u16string>& outside, std::size_t remaining) {
  const bool both = !missing.empty() && !outside.empty();
  const std::size_t budget = kMaxNamedMissingItems - (both ? 1 : 0);
  // The outside items can claim up to half the budget first, and what one group leaves free goes
  // to the other. With a budget of 9, 20 missing and 2 outside name 7 and 2, 20 and 20 name 5 and
  // 4, and 3 and 20 name 3 and 6.
  const std::size_t namedMissing =
      std::min(missing.size(), budget - std::min(outside.size(), budget / 2));
  const std::size_t namedOutside = std::min(outside.size(), budget - namedMissing);

  std::u16string text;
  auto group = [&text](std::u16string_view heading, const std::vector<std::u16string>& items,
                       std::size_t named) {
    if (items.empty()) return;
    if (!text.empty()) text += u"\n";
    text += heading;
    for (std::size_t i = 0; i < named; ++i) text += u"\n「" + items[i] + u"」";
    if (items.size() > named) text += u"\n…ほか " + decimal(items.size() - named) + u" 件";
  };
  group(u"次の項目が見つかりません。", missing, namedMissing);
  group(kOutsideItemsHeading, outside, namedOutside);
  // With nothing remaining the text stays a plain notice, without a question.
  if (remaining != 0) {
    text += u"\n\n残りの " + decimal(remaining) + u" 個の項目をゴミ箱に移動しますか?";
  }
  return text;
}

std::u16string leftInTrashText(const std::vector<std::u16string>& taken,
                               const std::vector<std::pair<std::u16string, std::u16string>>& failed,
                               std::size_t restored) {
  std::u16string text;
  if (!taken.empty()) {
    text = namedItemsText(
        u"次の項目は元の場所に同じ名前のものがあるため、上書きせずにゴミ箱に残しました。", taken);
  }
  for (const auto& [path, reason] : failed) {
    if (!text.empty()) text += u"\n";
    text += u"「" + path + u"」を元に戻せません。 " + reason;
  }
  if (restored != 0) text += u"\n\n残りの " + decimal(restored) + u" 個の項目を元に戻しました。";
  return text;
}

}  // namespace sweepkit::shell
