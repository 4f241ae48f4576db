// Moving one item to the user's trash on POSIX hosts, where the user can
// restore it. Linux and other freedesktop systems follow the freedesktop trash
// layout: the home trash $XDG_DATA_HOME/Trash (by default ~/.local/share/Trash)
// for items on the home trash's file system, and $topdir/.Trash/$uid (when
// $topdir/.Trash is a sticky folder) or else $topdir/.Trash-$uid for items on
// another mount, each with files/ and info/. macOS uses the system's own trash.
//
// An item is only ever renamed into the trash on its own file system: never
// copied, never deleted. Paths are native bytes, so a name that is not UTF-8
// is moved as itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sweepkit/shell/folder_identity.h"

namespace sweepkit::shell {

struct TrashOutcome {
  bool moved = false;
  // Where the item now is (native bytes), when it moved.
  std::string trashedPath;
  // Where it was, its folder resolved (native bytes), when it moved: the
  // place a restore puts it back.
  std::string originalPath;
  // Why it did not move, in Japanese, when it did not.
  std::u16string reason;
};

// Moves the file, folder or symbolic link (the link itself, never its target)
// at `nativePath` (absolute, or relative to the current directory) to the
// user's trash. On success the item is in the trash's files/ under a name no
// other trashed item has (its own name when free, else found in a bounded
// number of tries however many items of that name the trash holds), beside an info/<name>.trashinfo
// that holds its original path and the deletion time. On failure the item is where it was, no
// .trashinfo of it is left behind, and `reason` says why. Fails for a missing item, a trash folder
// itself or an item that holds or sits in one, a file system's root, and when no trash on the
// item's own file system can be used or created.
TrashOutcome moveToTrash(std::string_view nativePath);

// What restoreFromTrash did.
enum class RestoreStatus {
  Restored,     // the item is back at its original path
  OriginTaken,  // something else now has that name there; the item stays in the trash
  Failed,       // it could not be put back (see reason); it stays where it was
};
struct RestoreOutcome {
  RestoreStatus status = RestoreStatus::Failed;
  // Why, in Japanese, when it failed.
  std::u16string reason;
};

// Puts an item that moveToTrash moved back: renames `trashedPath` to
// `originalPath` (both as moveToTrash gave them) and removes the item's
// .trashinfo, so the trash no longer lists it. Never replaces anything at
// `originalPath`: when a name is there again, nothing changes and the result
// is OriginTaken. Fails, changing nothing, when the item is no longer in the
// trash or the original folder is gone.
RestoreOutcome restoreFromTrash(std::string_view trashedPath, std::string_view originalPath);

// The reason given for an item whose path leaves its folder or passes a link.
inline constexpr std::u16string_view kOutsideFolderReason =
    u"フォルダの外にあるか、リンクを経由するため移動しません。";

// As moveToTrash for the item at `nativePath` under the folder `folder`
// (native bytes, absolute), reached from the folder one name at a time
// without following a link (item_within.h) and renamed through the handle of
// its own folder. Fails, the item staying where it is, when the path does not
// lie under `folder`, climbs out of it or passes a symbolic link below it, or
// `folder` now leads to a folder other than `identity` (reason
// kOutsideFolderReason), and for the same reasons as moveToTrash.
TrashOutcome moveToTrashWithin(std::string_view folder, std::string_view nativePath,
                               const std::optional<FolderIdentity>& identity = std::nullopt);

#ifndef _WIN32
class ItemWithin;
// As moveToTrashWithin for an item reachWithin has already reached (an item
// not Inside fails as moveToTrashWithin would): moved through the handle of its
// own folder that `item` holds, so the move acts on the folder that was reached
// whatever its path leads to now.
TrashOutcome moveReachedToTrash(const ItemWithin& item);
#endif

#ifndef __APPLE__
// `bytes` with every byte other than ASCII letters, digits, "-_.!~*'()" and "/"
// written as "%" and two upper-case hexadecimal digits: the form of a trashed
// item's path in its .trashinfo.
std::string percentEncodePath(std::string_view bytes);
#endif

}  // namespace sweepkit::shell
