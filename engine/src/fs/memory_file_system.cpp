#include "sweepkit/memory_file_system.h"

#include <algorithm>
#include <vector>

#include "sweepkit/error.h"
#include "sweepkit/letter_case.h"

namespace sweepkit {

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

std::u16string MemoryFileSystem::parentOf(std::u16string_view resolvedPath) const {
  const std::size_t rootLength = m_style == PathStyle::Windows ? 3 : 1;
  if (resolvedPath.size() <= rootLength) return {};  // a root has no parent
  const std::size_t last = resolvedPath.rfind(separatorOf(m_style));
  if (last < rootLength) return std::u16string(resolvedPath.substr(0, rootLength));
  return std::u16string(resolvedPath.substr(0, last));
}

const MemoryFileSystem::Node* MemoryFileSystem::find(std::u16string_view path) const {
  const auto it = m_nodes.find(key(resolve(path)));
  return it == m_nodes.end() ? nullptr : &it->second;
}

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

void MemoryFileSystem::addFile(std::u16string_view path, std::string content, bool hidden) {
  const std::u16string full = resolve(path);
  const std::u16string parent = parentOf(full);
  addFolder(parent);
  Node node;
  node.parentKey = key(parent);
  node.name = full.substr(full.rfind(separatorOf(m_style)) + 1);
  node.hidden = hidden;
  node.content = std::move(content);
  m_nodes[key(full)] = std::move(node);
}

void MemoryFileSystem::remove(std::u16string_view path) {
  const std::u16string k = key(resolve(path));
  const std::u16string prefix = k + separatorOf(m_style);
  for (auto it = m_nodes.begin(); it != m_nodes.end();) {
    if (it->first == k || it->first.compare(0, prefix.size(), prefix) == 0) {
      it = m_nodes.erase(it);
    } else {
      ++it;
    }
  }
}

void MemoryFileSystem::markLink(std::u16string_view path) {
  const auto it = m_nodes.find(key(resolve(path)));
  if (it != m_nodes.end()) it->second.link = true;
}

void MemoryFileSystem::denyRead(std::u16string_view path) { m_denyRead.insert(key(resolve(path))); }

void MemoryFileSystem::denyEnter(std::u16string_view path) {
  m_denyEnter.insert(key(resolve(path)));
}

int MemoryFileSystem::readCount(std::u16string_view path) const {
  const auto it = m_readCounts.find(key(resolve(path)));
  return it == m_readCounts.end() ? 0 : it->second;
}

std::vector<DirEntry> MemoryFileSystem::listFolder(std::u16string_view path) {
  const std::u16string k = key(resolve(path));
  const auto it = m_nodes.find(k);
  if (it == m_nodes.end() || !it->second.folder || m_denyEnter.count(k)) {
    throw EngineError(u"フォルダ " + std::u16string(path) + u" を読めません。 " +
                      (it == m_nodes.end() ? u"No such file or directory" : u"Permission denied"));
  }
  std::vector<DirEntry> entries;
  for (const auto& [nodeKey, node] : m_nodes) {
    if (node.parentKey != k || nodeKey == k) continue;
    DirEntry entry;
    entry.name = node.name;
    entry.kind = node.folder ? DirEntry::Kind::Folder : DirEntry::Kind::File;
    entry.hidden = node.hidden || (m_style == PathStyle::Posix && node.name.front() == u'.');
    entry.link = node.link;
    entries.push_back(std::move(entry));
  }
  if (m_hook) m_hook(Call::ListFolder, path);
  return entries;
}

bool MemoryFileSystem::fileExists(std::u16string_view path) {
  const Node* node = path.empty() ? nullptr : find(path);
  const bool exists = node && !node->folder;
  if (m_hook) m_hook(Call::FileExists, path);
  return exists;
}

std::string MemoryFileSystem::readFile(std::u16string_view path) {
  const std::u16string k = key(resolve(path));
  ++m_readCounts[k];
  const auto it = m_nodes.find(k);
  if (it == m_nodes.end()) throw EngineError(cannotOpenMessage(path, u"No such file or directory"));
  if (it->second.folder) throw EngineError(cannotOpenMessage(path, u"Is a directory"));
  if (m_denyRead.count(k)) throw EngineError(cannotOpenMessage(path, u"Permission denied"));
  std::string content = it->second.content;
  if (m_hook) m_hook(Call::ReadFile, path);
  return content;
}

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
  m_current = full;
  if (m_hook) m_hook(Call::SetCurrentDirectory, path);
}

}  // namespace sweepkit
