// Items reached from inside a folder: a path that names an item under a folder
// is followed from an open handle of that folder one name at a time, and no
// symbolic link is ever followed on the way. A move then acts on the item
// through the handle of its own folder, so a folder swapped for a link after
// the survey (or while the move runs) cannot lead it out of the folder.
//
// POSIX hosts only; the Windows shell checks each component for a reparse
// point instead (win32_shell.h).
#pragma once

#ifndef _WIN32

#include <optional>
#include <string>
#include <string_view>

#include "sweepkit/shell/folder_identity.h"

namespace sweepkit::shell {

// Where a path stands relative to the folder it must not leave.
enum class ItemPlace {
  // Under the folder, reached without passing a link; the item itself may be
  // a link (it is then the link that is acted on).
  Inside,
  // Under the folder as written, but nothing is there (or a folder on the way
  // is missing or is a file).
  Missing,
  // Not under the folder: the path names the folder itself, does not start
  // with it, climbs out with "..", or passes a symbolic link on the way; or
  // the folder's path now leads to a folder other than the one expected.
  Outside,
  // Under the folder, but a folder on the way (or the folder itself) cannot be
  // opened; `error` says why.
  Unreachable,
};

// An item reached from a folder. Owns the handle of the item's own folder.
class ItemWithin {
 public:
  ItemWithin() = default;
  ItemWithin(ItemWithin&& other) noexcept;
  ItemWithin& operator=(ItemWithin&& other) noexcept;
  ItemWithin(const ItemWithin&) = delete;
  ItemWithin& operator=(const ItemWithin&) = delete;
  ~ItemWithin();

  ItemPlace place = ItemPlace::Outside;
  // Inside: an open handle of the folder that holds the item; else -1.
  int parentFd = -1;
  // Inside: the item's own name in that folder.
  std::string name;
  // Inside and Missing: the item's path with every folder resolved (the
  // folder's canonical path and the names walked), "/"-separated, no links.
  std::string canonicalPath;
  // Unreachable: the error number of the open that failed.
  int error = 0;
};

// Reaches `path` (native bytes) from `folder` (native bytes, absolute; its own
// path may pass links, as the user chose it). `path` must be `folder`, then
// "/", then one or more names separated by "/"; repeated separators and "."
// names are skipped, and a trailing separator is ignored. Never follows a link
// below `folder`. With `identity`, the folder `folder` leads to must be that
// one (identityOfFolder when it was surveyed): else the item is Outside. The
// result's place says what was found; see ItemPlace.
ItemWithin reachWithin(std::string_view folder, std::string_view path,
                       const std::optional<FolderIdentity>& identity = std::nullopt);

// The identity of the folder `folder` (native bytes; links in its path
// followed) leads to now; none when it cannot be opened as a folder.
std::optional<FolderIdentity> identityOfFolder(std::string_view folder);

// The identity of the open handle `fd`; none when it cannot be read.
std::optional<FolderIdentity> identityOfOpen(int fd);

}  // namespace sweepkit::shell

#endif  // !_WIN32
