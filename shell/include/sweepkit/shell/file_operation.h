// The shell's file operation record: what a command fills to have the shell
// move items to the trash (the recycle bin on Windows) with undo. The fields
// keep the names of the Windows record they mirror, so a command reads the
// same on every platform; Shell::fileOperation carries it out.
//
// On Windows, <shellapi.h> defines FO_DELETE and the FOF_ names as macros of the
// same values. When it was included first, the macro stands in for the
// constant, so write these names unqualified.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sweepkit/shell/folder_identity.h"

class QWidget;

namespace sweepkit::shell {

#ifndef FO_DELETE
// Operation code: delete the items of pFrom (with FOF_ALLOWUNDO, a move to the trash).
inline constexpr std::uint32_t FO_DELETE = 0x0003;
#endif
#ifndef FOF_ALLOWUNDO
// Flag: keep the items recoverable. Without it the shell refuses to act at all.
inline constexpr std::uint16_t FOF_ALLOWUNDO = 0x0040;
#endif
#ifndef FOF_NOCONFIRMATION
// Flag: do not ask the user before moving.
inline constexpr std::uint16_t FOF_NOCONFIRMATION = 0x0010;
#endif

// Results of Shell::fileOperation other than 0 (success).
// The user declined the confirmation; nothing was moved.
inline constexpr int kOperationCancelled = 1223;
// The request was refused, or at least one item could not be moved.
inline constexpr int kOperationFailed = 0x402;

struct FileOperationRecord {
  // Owner of the shell's windows (confirmation, errors). nullptr stands for the
  // application's own window: the shell's windows then have no owner.
  QWidget* hwnd = nullptr;
  std::uint32_t wFunc = 0;
  // The items: a path list (path_list.h).
  std::u16string pFrom;
  // Destination: always null for a delete.
  const char16_t* pTo = nullptr;
  std::uint16_t fFlags = 0;
  // Always null: no name mappings are asked for.
  void* hNameMappings = nullptr;
  // Always null: the shell's own progress title.
  const char16_t* lpszProgressTitle = nullptr;
  // Not a field of the Windows record: the folder every item must stay inside
  // (a full path). When set, each item is reached from it one name at a time
  // and an item whose path leaves it or passes a symbolic link (a junction or
  // other reparse point on Windows) is not moved: the shell names it with the
  // missing items and asks before it moves the rest. Empty: items are taken as
  // their paths name them.
  std::u16string boundFolder;
  // Not a field of the Windows record: with boundFolder, the identity of the
  // folder its path led to when the items were listed (Shell::folderIdentity).
  // When the path leads to another folder now, every item is outside and none
  // moves. Absent: the folder is taken as its path leads now.
  std::optional<FolderIdentity> boundIdentity;
};

}  // namespace sweepkit::shell
