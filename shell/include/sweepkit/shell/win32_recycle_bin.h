// The Windows recycle bin as undo sees it: which items in it came from given
// paths, and putting one of them back. Items are found in the bin's own
// records when the drive keeps them ("X:\$Recycle.Bin\<SID>\", see
// recycle_bin_record.h); where it does not (Wine keeps recycled items in the
// desktop's trash), in the shell's recycle bin folder, whose items tell the
// folder they came from and are put back with their own "restore" command.
#pragma once

#ifdef _WIN32

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/shell/trash.h"

namespace sweepkit::shell::win32 {

// One item in the current user's recycle bin.
struct RecycledItem {
  std::u16string originalPath;  // the full path it had
  // The item's "$I" record, a full path, when the drive's bin keeps records.
  std::u16string recordPath;
  std::uint64_t recycledAt = 0;  // FILETIME from its record
  // Without a record: when it was recycled, as the shell's recycle bin folder
  // shows it (to the minute). Items from one path recycled within the same
  // minute cannot be told apart there.
  std::u16string recycledWhen;
  friend bool operator==(const RecycledItem&, const RecycledItem&) = default;
};

// Every item in the recycle bin whose original path is one of `paths` (full
// paths starting with a drive letter; letter case ignored), in no set order.
// Empty when the bin cannot be read.
std::vector<RecycledItem> recycledItems(const std::vector<std::u16string>& paths);

// The items of `after` that `before` does not hold: what a move between the
// two lookups put into the bin. (Items without a record count as the same
// when their path and time agree: of n such items in `after` where `before`
// held m, n - m are new.)
std::vector<RecycledItem> newlyRecycled(const std::vector<RecycledItem>& before,
                                        const std::vector<RecycledItem>& after);

// Puts `item` back at its original path and removes it from the bin. Never
// replaces anything: when a name is there again, nothing changes and the
// result is OriginTaken. Fails, changing nothing, when the item is no longer
// in the bin, its folder is gone, or (without a record) the bin holds several
// items it cannot tell apart from it.
RestoreOutcome restoreRecycledItem(const RecycledItem& item);

// Puts back the item most lately recycled from `originalPath` (by its record's
// time), as restoreRecycledItem. Fails, changing nothing, when the recycle bin
// holds no such item, or holds several without records (their order is unknown).
RestoreOutcome restoreFromRecycleBin(std::u16string_view originalPath);

// The current user's folder in the recycle bin of the drive `path` starts
// with ("X:\$Recycle.Bin\<SID>\"); none for a path without a drive letter.
std::optional<std::u16string> recycleBinFolder(std::u16string_view path);

// The whole content of the file at `path`; none when it cannot be read.
std::optional<std::string> readWholeFile(const std::u16string& path);

}  // namespace sweepkit::shell::win32

#endif  // _WIN32
