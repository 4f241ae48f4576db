#include "folder/listed_files.h"

#include <utility>

#include "sweepkit/error.h"
#include "sweepkit/path_style.h"

namespace sweepkit {

ListedFiles::ListedFiles(FileSystem& fs, std::u16string root)
    : m_fs(fs),
      m_root(std::move(root)),
      m_enabled(fs.listingShowsFiles() && !m_root.empty()),
      m_separator(separatorOf(fs.style())) {}

std::u16string_view ListedFiles::withoutDotSteps(std::u16string_view folder) {
  const std::u16string dot{m_separator, u'.'};
  const std::u16string dotStep = dot + m_separator;
  const bool endsInDot = folder.size() > 2 && folder.substr(folder.size() - 2) == dot;
  if (folder.find(dotStep) == std::u16string_view::npos && !endsInDot) return folder;
  // "x/./y" and "x/." name the folder "x/y" and "x" do, whatever x is.
  m_cleaned.assign(folder);
  for (std::size_t at = m_cleaned.find(dotStep); at != std::u16string::npos;
       at = m_cleaned.find(dotStep, at)) {
    m_cleaned.erase(at, 2);
  }
  while (m_cleaned.size() > 2 && m_cleaned.substr(m_cleaned.size() - 2) == dot) {
    m_cleaned.resize(m_cleaned.size() - 2);
  }
  return m_cleaned;
}

ListedFiles::Folder& ListedFiles::folderOf(std::u16string_view folder) {
  const std::uint32_t known = m_folderIndex.find(folder);
  if (known != TextMap::kNone) return m_folders[known];
  m_folderIndex.insert(folder, static_cast<std::uint32_t>(m_folders.size()));
  Folder& entry = m_folders.emplace_back();
  try {
    for (const DirEntry& item : m_fs.listFolder(folder)) {
      if (item.kind == DirEntry::Kind::File) entry.files.insert(item.name);
      if (item.kind == DirEntry::Kind::Folder) entry.folders.insert(item.name);
    }
    entry.listed = true;
  } catch (const EngineError&) {
    entry.files.clear();  // every name of it is looked up on its own
    entry.folders.clear();
  }
  return entry;
}

bool ListedFiles::fileExists(std::u16string_view path) {
  if (!m_enabled) return m_fs.fileExists(path);
  const std::size_t cut = path.rfind(m_separator);
  if (cut == std::u16string_view::npos || cut + 1 == path.size()) return m_fs.fileExists(path);
  const std::u16string_view folder = path.substr(0, cut == 0 ? 1 : cut);
  const std::u16string_view name = path.substr(cut + 1);
  const bool atRoot = folder == m_root;
  const bool belowRoot = folder.size() > m_root.size() &&
                         folder.substr(0, m_root.size()) == m_root &&
                         (m_root.back() == m_separator || folder[m_root.size()] == m_separator);
  if (!atRoot && !belowRoot) return m_fs.fileExists(path);
  Folder& entry = folderOf(withoutDotSteps(folder));
  if (!entry.listed) return m_fs.fileExists(path);
  if (entry.files.contains(name)) {
    // A folder that can be read but not searched lists its files while a
    // look-up of any of them fails: the first file is looked up to tell.
    if (!entry.searched) {
      if (!m_fs.fileExists(path)) {
        entry.listed = false;
        return false;
      }
      entry.searched = true;
    }
    return true;
  }
  if (entry.folders.contains(name)) return false;
  return m_fs.fileExists(path);
}

}  // namespace sweepkit
