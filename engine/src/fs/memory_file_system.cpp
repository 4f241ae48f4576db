/*
 * Holds files, folders and links in memory, as a flat map from path key to node, with the parent's
 * key stored in the node. Paths are resolved against the current directory and turned into keys
 * before lookup. Plain reads and listings follow links anywhere in the path, while those below a
 * root follow them only in the root and refuse one further down. Denied paths and read counts are
 * kept by key outside the nodes, so they survive the replacement or removal of an entry. The hook
 * runs once a call has its answer, so its changes show only in later calls.
 */
#include "sweepkit/memory_file_system.h"

#include <algorithm>
#include <vector>

#include "sweepkit/error.h"
#include "sweepkit/letter_case.h"

namespace sweepkit {

// The path is resolved while m_current is still empty, so it should be absolute. Its folder and
// ancestors are created before it becomes current.
MemoryFileSystem::MemoryFileSystem(PathStyle style, std::u16string currentDirectory)
    : m_style(style) {
  addFolder(currentDirectory);
  m_current = resolve(currentDirectory);
}

std::u16string MemoryFileSystem::resolve(std::u16string_view path) const {
  return resolvePath(m_current, path, m_style);
}

std::u16string MemoryFileSystem::key(std::u16string_view resolvedPath) const {
  // Windows-style names are told apart without regard to ASCII letter case.
  if (m_style == PathStyle::Windows) return foldCase(resolvedPath, CaseRule::Ascii);
  return std::u16string(resolvedPath);
}

// A root is 3 characters long in Windows style (C:\) and 1 in Posix style. Thus C:\a has the
// parent C:\, /a/b has /a, and a root gives an empty text.
std::u16string MemoryFileSystem::parentOf(std::u16string_view resolvedPath) const {
  const std::size_t rootLength = m_style == PathStyle::Windows ? 3 : 1;
  if (resolvedPath.size() <= rootLength) return {};  // a root has no parent
  const std::size_t last = resolvedPath.rfind(separatorOf(m_style));
  if (last < rootLength) return std::u16string(resolvedPath.substr(0, rootLength));
  return std::u16string(resolvedPath.substr(0, last));
}

// Replaces links by their targets until none is left. If /a links to /x, /a/b becomes /x/b, and
// the search starts again from the root because the target may itself lie below a link. Links in a
// circle are given up after 40 rounds, and the path reached by then is returned.
std::u16string MemoryFileSystem::followLinks(std::u16string resolvedPath) const {
  const char16_t sep = separatorOf(m_style);
  for (int hops = 0; hops < 40; ++hops) {
    // The first link with a target on the way, from the root down.
    bool followed = false;
    for (std::size_t end = resolvedPath.find(sep, m_style == PathStyle::Windows ? 3 : 1);;
         end = resolvedPath.find(sep, end + 1)) {
      const std::u16string prefix = resolvedPath.substr(0, end);
      const auto it = m_nodes.find(key(prefix));
      if (it != m_nodes.end() && it->second.link && !it->second.target.empty()) {
        const std::u16string rest =
            end == std::u16string::npos ? std::u16string() : resolvedPath.substr(end);
        resolvedPath = resolvePath(m_current, it->second.target + rest, m_style);
        followed = true;
        break;
      }
      // The last round tests the whole path; going on would wrap end + 1 round to 0.
      if (end == std::u16string::npos) break;
    }
    if (!followed) return resolvedPath;
  }
  return resolvedPath;
}

const MemoryFileSystem::Node* MemoryFileSystem::find(std::u16string_view path) const {
  const auto it = m_nodes.find(key(followLinks(resolve(path))));
  return it == m_nodes.end() ? nullptr : &it->second;
}

std::u16string MemoryFileSystem::shownBelow(std::u16string_view root,
                                            std::u16string_view relative) const {
  std::u16string path = resolve(root);
  if (relative.empty()) return path;
  if (path.back() != separatorOf(m_style)) path += separatorOf(m_style);
  for (const char16_t c : relative) path.push_back(c == u'/' ? separatorOf(m_style) : c);
  return path;
}

// Returns the key of an entry that is sure to exist, so callers use their map lookup unchecked.
// Links are tested before existence, so a path through a link is reported as such even if nothing
// is stored there.
std::u16string MemoryFileSystem::keyBelow(std::u16string_view root, std::u16string_view relative,
                                          bool folder) const {
  const std::u16string shown = shownBelow(root, relative);
  auto fail = [&](std::u16string_view reason) {
    throw EngineError(folder ? u"フォルダ " + shown + u" を読めません。 " + std::u16string(reason)
                             : cannotOpenMessage(shown, reason));
  };
  // The root as the user named it, links in its own path followed.
  const std::u16string top = followLinks(resolve(root));
  const std::u16string k = key(shownBelow(top, relative));
  const std::u16string topKey = key(top);
  const char16_t sep = separatorOf(m_style);
  // A link at or above the entry, below the root, stands on the way.
  for (const std::u16string& link : m_linkKeys) {
    // The character after the prefix must be a separator, or /work would pass as lying below /w; a
    // top such as / already ends in one.
    const bool belowRoot = link.size() > topKey.size() && link.starts_with(topKey) &&
                           (topKey.back() == sep || link[topKey.size()] == sep);
    // Likewise a link /w/l stands on the way to /w/l/f but not to /w/lib.
    const bool onTheWay =
        k == link || (k.size() > link.size() && k.starts_with(link) && k[link.size()] == sep);
    if (belowRoot && onTheWay) fail(kLinkOnTheWayReason);
  }
  if (m_nodes.find(k) == m_nodes.end()) fail(u"No such file or directory");
  return k;
}

// Creates missing ancestors first, by a recursion that stops at the first entry already there. An
// existing entry is left as it is, even if it is a file.
void MemoryFileSystem::addFolder(std::u16string_view path) {
  const std::u16string full = resolve(path);
  const std::u16string k = key(full);
  if (m_nodes.count(k)) return;
  const std::u16string parent = parentOf(full);
  if (!parent.empty()) addFolder(parent);
  Node node;
  node.folder = true;
  node.parentKey = parent.empty() ? std::u16string() : key(parent);
  node.name = parent.empty() ? full : full.substr(full.rfind(separatorOf(m_style)) + 1);
  m_nodes[k] = std::move(node);
}

// Puts a fresh node at the path in place of any earlier one and creates its parents. The link key
// has to go too, or keyBelow would still refuse a file that took the place of a link.
MemoryFileSystem::Node& MemoryFileSystem::place(std::u16string_view path) {
  const std::u16string full = resolve(path);
  const std::u16string parent = parentOf(full);
  addFolder(parent);
  const std::u16string k = key(full);
  m_linkKeys.erase(k);
  Node& node = m_nodes[k] = Node{};
  node.parentKey = key(parent);
  node.name = full.substr(full.rfind(separatorOf(m_style)) + 1);
  return node;
}

void MemoryFileSystem::addFile(std::u16string_view path, std::string content, bool hidden) {
  Node& node = place(path);
  node.hidden = hidden;
  node.content = std::move(content);
}

// The prefix ends in a separator, so removing /a takes /a/b along but leaves /ab.
void MemoryFileSystem::remove(std::u16string_view path) {
  const std::u16string k = key(resolve(path));
  const std::u16string prefix = k + separatorOf(m_style);
  for (auto it = m_nodes.begin(); it != m_nodes.end();) {
    if (it->first == k || it->first.compare(0, prefix.size(), prefix) == 0) {
      m_linkKeys.erase(it->first);
      it = m_nodes.erase(it);
    } else {
      ++it;
    }
  }
}

// Flags an existing entry as a link without a target: keyBelow refuses it, while followLinks
// passes over it. A missing entry is ignored.
void MemoryFileSystem::markLink(std::u16string_view path) {
  const auto it = m_nodes.find(key(resolve(path)));
  if (it == m_nodes.end()) return;
  it->second.link = true;
  m_linkKeys.insert(it->first);
}

// The target is resolved now, so a later change of directory does not move it, and it need not
// exist. The link key is added after place, which erases it.
void MemoryFileSystem::addLink(std::u16string_view path, std::u16string_view target) {
  Node& node = place(path);
  node.link = true;
  node.target = resolve(target);
  m_linkKeys.insert(key(resolve(path)));
}

// Reads are checked against the key with links followed, so the mark belongs on the real path, not
// on a link to it.
void MemoryFileSystem::denyRead(std::u16string_view path) { m_denyRead.insert(key(resolve(path))); }

// Bars listing the folder and changing to it; files below it can still be read by path.
void MemoryFileSystem::denyEnter(std::u16string_view path) {
  m_denyEnter.insert(key(resolve(path)));
}

// Counts attempts, including those readFile refuses, under the path with links followed.
int MemoryFileSystem::readCount(std::u16string_view path) const {
  const auto it = m_readCounts.find(key(resolve(path)));
  return it == m_readCounts.end() ? 0 : it->second;
}

std::vector<DirEntry> MemoryFileSystem::listFolder(std::u16string_view path) {
  const std::u16string k = key(followLinks(resolve(path)));
  const auto it = m_nodes.find(k);
  if (it == m_nodes.end() || !it->second.folder || m_denyEnter.count(k)) {
    throw EngineError(u"フォルダ " + std::u16string(path) + u" を読めません。 " +
                      (it == m_nodes.end() ? u"No such file or directory" : u"Permission denied"));
  }
  std::vector<DirEntry> entries = entriesOf(k);
  if (m_hook) m_hook(Call::ListFolder, path);
  return entries;
}

std::vector<DirEntry> MemoryFileSystem::entriesOf(const std::u16string& folderKey) const {
  std::vector<DirEntry> entries;
  for (const auto& [nodeKey, node] : m_nodes) {
    if (node.parentKey != folderKey || nodeKey == folderKey) continue;
    DirEntry entry;
    entry.name = node.name;
    entry.kind = node.folder ? DirEntry::Kind::Folder : DirEntry::Kind::File;
    if (!node.target.empty()) {
      // A link shows the kind of what it finally leads to, or Other if nothing is there.
      const auto target = m_nodes.find(key(followLinks(node.target)));
      entry.kind = target == m_nodes.end() ? DirEntry::Kind::Other
                   : target->second.folder ? DirEntry::Kind::Folder
                                           : DirEntry::Kind::File;
    }
    entry.hidden = node.hidden || (m_style == PathStyle::Posix && node.name.front() == u'.');
    entry.link = node.link;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<DirEntry> MemoryFileSystem::listFolderBelow(std::u16string_view root,
                                                        std::u16string_view relative) {
  const std::u16string k = keyBelow(root, relative, true);
  const auto it = m_nodes.find(k);
  if (!it->second.folder || m_denyEnter.count(k)) {
    throw EngineError(u"フォルダ " + shownBelow(root, relative) +
                      u" を読めません。 Permission denied");
  }
  std::vector<DirEntry> entries = entriesOf(k);
  if (m_hook) m_hook(Call::ListFolder, shownBelow(root, relative));
  return entries;
}

std::string MemoryFileSystem::readFileBelow(std::u16string_view root, std::u16string_view relative,
                                            std::uint64_t offset, std::size_t maxBytes) {
  const std::u16string k = keyBelow(root, relative, false);
  ++m_readCounts[k];
  const auto it = m_nodes.find(k);
  if (it->second.folder) {
    throw EngineError(cannotOpenMessage(shownBelow(root, relative), u"Is a directory"));
  }
  if (m_denyRead.count(k)) {
    throw EngineError(cannotOpenMessage(shownBelow(root, relative), u"Permission denied"));
  }
  const std::string& content = it->second.content;
  std::string part = offset >= content.size() ? std::string() : content.substr(offset, maxBytes);
  if (m_hook) m_hook(Call::ReadFile, shownBelow(root, relative));
  return part;
}

// Gives the final target relative to the root, with / as separator: below /w, a link to /w/d/x
// gives d/x. A target outside the root, the root itself or a target that does not exist gives
// nullopt.
std::optional<std::u16string> MemoryFileSystem::linkTargetBelow(std::u16string_view root,
                                                                std::u16string_view relative) {
  const std::u16string top = followLinks(resolve(root));
  const std::u16string target = followLinks(shownBelow(top, relative));
  const std::u16string prefix =
      top.back() == separatorOf(m_style) ? top : top + separatorOf(m_style);
  if (target.size() <= prefix.size() || key(target.substr(0, prefix.size())) != key(prefix) ||
      m_nodes.find(key(target)) == m_nodes.end()) {
    return std::nullopt;
  }
  std::u16string rel = target.substr(prefix.size());
  for (char16_t& c : rel) {
    if (c == separatorOf(m_style)) c = u'/';
  }
  return rel;
}

bool MemoryFileSystem::fileExists(std::u16string_view path) {
  const Node* node = path.empty() ? nullptr : find(path);
  const bool exists = node && !node->folder;
  if (m_hook) m_hook(Call::FileExists, path);
  return exists;
}

std::string MemoryFileSystem::readFile(std::u16string_view path) {
  const std::u16string k = key(followLinks(resolve(path)));
  ++m_readCounts[k];
  const auto it = m_nodes.find(k);
  if (it == m_nodes.end()) throw EngineError(cannotOpenMessage(path, u"No such file or directory"));
  if (it->second.folder) throw EngineError(cannotOpenMessage(path, u"Is a directory"));
  if (m_denyRead.count(k)) throw EngineError(cannotOpenMessage(path, u"Permission denied"));
  std::string content = it->second.content;
  if (m_hook) m_hook(Call::ReadFile, path);
  return content;
}

// Ignores denied reads, and neither counts as a read nor calls the hook.
std::optional<std::uint64_t> MemoryFileSystem::fileSize(std::u16string_view path) {
  const Node* node = path.empty() ? nullptr : find(path);
  if (!node || node->folder) return std::nullopt;
  return node->content.size();
}

void MemoryFileSystem::setCurrentDirectory(std::u16string_view path) {
  const std::u16string full = resolve(path);
  const std::u16string k = key(full);
  const auto it = m_nodes.find(k);
  if (it == m_nodes.end() || !it->second.folder || m_denyEnter.count(k)) {
    throw EngineError(u"フォルダ " + std::u16string(path) + u" に移動できません。 " +
                      (it == m_nodes.end() ? u"No such file or directory" : u"Permission denied"));
  }
  // Reached only after the checks, so a refused change keeps the old directory.
  m_current = full;
  if (m_hook) m_hook(Call::SetCurrentDirectory, path);
}

}  // namespace sweepkit
