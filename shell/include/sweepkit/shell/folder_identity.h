// Which folder a path led to when it was surveyed. A move bound to that folder
// compares it with the folder the path leads to at the time of the move, so a
// folder put in its place since (another folder renamed there, or a link to
// one) is never acted on as if it had been surveyed.
#pragma once

#include <cstdint>

namespace sweepkit::shell {

// The identity of an open folder: its device and inode number on POSIX hosts,
// its volume serial number and file index on Windows. Two handles with equal
// identities are the same folder.
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

}  // namespace sweepkit::shell
