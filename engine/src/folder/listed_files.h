// File existence answered from folder listings, for a survey that tests many
// paths in the same few folders: each folder is listed once instead of every
// path being looked up on its own.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "hash/text_map.h"
#include "sweepkit/file_system.h"
#include "sweepkit/text_set.h"

namespace sweepkit {

class ListedFiles {
 public:
  // Paths are answered from listings only when `fs` says its listings are
  // exact (FileSystem::listingShowsFiles) and the path's folder is `root` or
  // below it; every other path goes to fs.fileExists. REQUIRES: `fs` outlives this.
  ListedFiles(FileSystem& fs, std::u16string root);

  // fs.fileExists(path), as the path's folder stood when this first listed
  // it: a name the listing holds as a file (a link followed to a file) is
  // there, one it holds as a folder is not, and any other name (missing, in
  // another letter case or form the file system may also take, a link to
  // something else, or in a folder that could not be listed or searched) is
  // looked up on its own, so the answer is always the file system's.
  bool fileExists(std::u16string_view path);

 private:
  struct Folder {
    bool listed = false;    // the listing holds
    bool searched = false;  // a name listed as a file was found by a look-up too
    TextSet files;
    TextSet folders;
  };
  Folder& folderOf(std::u16string_view folder);
  // `folder` without its "." steps, so each folder is listed once however
  // its links spell it. The view may live in m_cleaned until the next call.
  std::u16string_view withoutDotSteps(std::u16string_view folder);

  FileSystem& m_fs;
  const std::u16string m_root;
  const bool m_enabled;
  const char16_t m_separator;
  TextMap m_folderIndex;  // folder path to its place in m_folders
  std::deque<Folder> m_folders;
  std::u16string m_cleaned;
};

}  // namespace sweepkit
