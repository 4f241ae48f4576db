// Replacing a file under a folder on POSIX hosts, every step bound to the
// folder: the file is reached from the folder one name at a time without
// following a link (item_within.h), and the new file is written, the old one
// moved to the trash and the new one named through the handle of the file's
// own folder. A folder on the way swapped for a link meanwhile cannot lead a
// write out of the folder.
#pragma once

#ifndef _WIN32

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sweepkit/shell/folder_identity.h"
#include "sweepkit/shell/trash.h"

namespace sweepkit::shell {

// What replaceWithin did.
struct ReplaceOutcome {
  bool replaced = false;
  // When replaced: the file as it was, now in the trash (trashedPath, and
  // originalPath, the place a restore puts it back).
  TrashOutcome old;
  // Why not, in Japanese, when not replaced.
  std::u16string reason;
};

// Replaces the regular file `nativePath` under `folder` (native bytes,
// absolute) with `bytes`. The new bytes go to a new file beside it (under a
// name of its own, created afresh, with the old file's permissions); then the
// path is reached again and must still lead to the same folder; then the old
// file moves to the trash and the new file takes its name, never replacing
// anything there. When it fails the file is as it was and no new file is left:
// the path leaves the folder or passes a link, or `folder` leads to a folder
// other than `identity` (when given), first or when reached again (reason
// kOutsideFolderReason), its folder was swapped for another, the item
// is missing or not a regular file, or a write, the move or the naming fails.
// `afterReach`, when set, runs once the file has first been reached, before
// anything is written.
ReplaceOutcome replaceWithin(std::string_view folder, std::string_view nativePath,
                             std::string_view bytes, const std::function<void()>& afterReach = {},
                             const std::optional<FolderIdentity>& identity = std::nullopt);

}  // namespace sweepkit::shell

#endif  // !_WIN32
