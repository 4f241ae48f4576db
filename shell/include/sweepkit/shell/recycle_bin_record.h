// The record a Windows recycle bin keeps of one recycled item. Each item
// recycled from a drive lies in <drive>\$Recycle.Bin\<the user's SID>\ as
// "$R<id><extension>", beside "$I<id><extension>", its record: the item's
// size, when it was recycled and the full path it had. Two formats, both
// little-endian: version 1 (Windows Vista to 8.1) holds the version (8
// bytes), the size (8), the time (a FILETIME, 8) and the path in 260 UTF-16
// units padded with NULs; version 2 (Windows 10 and later) holds the version,
// the size, the time, the path's length in UTF-16 units with its NUL (4) and
// the path. Reading a record needs no Windows call, so it is tested everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sweepkit::shell {

struct RecycleBinRecord {
  std::u16string originalPath;   // the full path the item had
  std::uint64_t recycledAt = 0;  // when it was recycled (FILETIME: 100 ns since 1601)
};

// The record held in `bytes` (a whole "$I" file); none when they are no
// record of either version or the path is empty.
std::optional<RecycleBinRecord> readRecycleBinRecord(std::string_view bytes);

// The name of the recycled item that the record named `recordName` ("$I...")
// describes: the same name with "$R" in front; none for a name that is no record's.
std::optional<std::u16string> recycledItemName(std::u16string_view recordName);

}  // namespace sweepkit::shell
