// Path lists: the one text in which the shell's file operation takes the items
// it acts on. Each item's full path is followed by one NUL, and one more NUL
// follows the last item, so the list ends in a pair of NULs (the text's own
// terminator makes three in memory). A list of no items is one NUL alone.
// The list only carries texts: nothing is checked, joined or folded here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sweepkit::shell {

// The path list of `paths`, in their order: each path, one NUL, and one NUL
// after the last. An empty vector gives the one NUL alone. Paths are copied
// exactly, repeated separators included.
// REQUIRES: no path is empty or holds a NUL (either would end the list early).
std::u16string makePathList(const std::vector<std::u16string>& paths);

// The items of a path list, read as the shell reads it: up to the first empty
// item (the NUL pair). A list that ends without its final NUL is read to its
// end, as if the text's own terminator were that NUL. Never fails.
std::vector<std::u16string> splitPathList(std::u16string_view pathList);

}  // namespace sweepkit::shell
