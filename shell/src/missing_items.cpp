#include "sweepkit/shell/missing_items.h"

#include <algorithm>
#include <string>

namespace sweepkit::shell {
namespace {

std::u16string decimal(std::size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string missingItemsText(const std::vector<std::u16string>& missing, std::size_t remaining) {
  std::u16string text = u"次の項目が見つかりません。";
  const std::size_t named = std::min(missing.size(), kMaxNamedMissingItems);
  for (std::size_t i = 0; i < named; ++i) text += u"\n「" + missing[i] + u"」";
  if (missing.size() > named) text += u"\n…ほか " + decimal(missing.size() - named) + u" 件";
  if (remaining != 0) {
    text += u"\n\n残りの " + decimal(remaining) + u" 個の項目をゴミ箱に移動しますか?";
  }
  return text;
}

}  // namespace sweepkit::shell
