// A file list: the plain files of one folder whose names match a mask, sorted
// by name without regard to letter case. The page list (mask "*.htm?") and the
// folder file list (mask "*.*") are two of these.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/file_system.h"
#include "sweepkit/item_list.h"

namespace sweepkit {

// True when `name` matches `mask`: the file system's wildcard match without
// regard to letter case. "*" matches any run of characters, none included; "?"
// matches any one character, and a "?" at the end of a pattern also matches no
// character; "*.*" matches every name, with or without a dot. A mask may hold
// several patterns separated by ";"; a name matches when one of them matches.
bool matchesMask(std::u16string_view name, std::u16string_view mask);

// Orders names alphabetically without regard to letter case (ties broken by
// the exact code units, so the order is total and stable).
bool lessByNameIgnoringCase(std::u16string_view a, std::u16string_view b);

// The names of the plain files of `folder` that match `mask`: no folders,
// nothing hidden or system, sorted by lessByNameIgnoringCase.
// Throws EngineError when the folder cannot be listed.
std::vector<std::u16string> listMatchingFiles(FileSystem& fs, std::u16string_view folder,
                                              std::u16string_view mask);

class FileList {
 public:
  FileList(FileSystem& fs, std::u16string mask) : m_fs(fs), m_mask(std::move(mask)) {}

  ItemList& items() { return m_items; }
  const ItemList& items() const { return m_items; }

  const std::u16string& directory() const { return m_directory; }
  const std::u16string& mask() const { return m_mask; }

  // Re-read: makes the folder the current directory, then empties the list,
  // adds every matching file and fires the change notification.
  // Throws EngineError when the folder cannot be entered or listed; the list
  // then keeps its entries and nothing is fired.
  void update();

  // update() in two steps, for a caller that reads the folder on another
  // thread while it goes on with other work: read() enters the folder and
  // gives its matching files, calling nothing but the file system (throws as
  // update() does); show() then puts them in the list and fires the change
  // notification.
  std::vector<std::u16string> read() const;
  void show(std::vector<std::u16string> names);

  // Points the list at `folder` (a full path) and re-reads it when it differs
  // from the list's folder (compared exactly).
  void applyFilePath(std::u16string_view folder);

  // Sets the folder without reading it (for start-up, before the first read).
  void setDirectory(std::u16string folder) { m_directory = std::move(folder); }

  // Sets the mask; re-reads only when it differs from the current one.
  void setMask(std::u16string_view mask);

  // The change notification, fired at the end of every re-read.
  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  FileSystem& m_fs;
  std::u16string m_directory;
  std::u16string m_mask;
  ItemList m_items;
  std::function<void()> m_onChange;
};

}  // namespace sweepkit
