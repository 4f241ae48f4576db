/*
 * Converts between paths and a single string in which a NUL follows each path and one more ends
 * the list.
 */
#include "sweepkit/shell/path_list.h"

namespace sweepkit::shell {

// An empty path would read as the end of the list when split, hiding the paths after it.
std::u16string makePathList(const std::vector<std::u16string>& paths) {
  std::u16string list;
  for (const std::u16string& path : paths) {
    list += path;
    list.push_back(u'\0');
  }
  list.push_back(u'\0');
  return list;
}

std::vector<std::u16string> splitPathList(std::u16string_view pathList) {
  std::vector<std::u16string> items;
  std::size_t start = 0;
  while (start < pathList.size()) {
    std::size_t end = pathList.find(u'\0', start);
    // A last item without its NUL is still taken.
    if (end == std::u16string_view::npos) end = pathList.size();
    if (end == start) break;  // the empty item: the NUL pair that ends the list
    items.emplace_back(pathList.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

}  // namespace sweepkit::shell
