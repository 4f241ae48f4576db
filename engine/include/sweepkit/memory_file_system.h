// An in-memory folder tree in either path style, for tests: lets a folder such
// as C:\site\sub be surveyed in Windows style on any host, and lets tests make
// a file unreadable or a folder unenterable without real permissions.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "sweepkit/file_system.h"

namespace sweepkit {

class MemoryFileSystem : public FileSystem {
 public:
  // `currentDirectory` is the starting current directory (a full path).
  // Windows-style paths compare without regard to ASCII letter case, as that
  // file system does; POSIX paths compare exactly.
  MemoryFileSystem(PathStyle style, std::u16string currentDirectory);

  // Adds a file (and every missing folder above it). `path` is a full path.
  void addFile(std::u16string_view path, std::string content = {}, bool hidden = false);
  // Adds a folder (and every missing folder above it).
  void addFolder(std::u16string_view path);
  // Marks the file or folder `path` as a symbolic link in listings.
  void markLink(std::u16string_view path);
  // Adds a symbolic link at `path` (and every missing folder above it) that
  // leads to `target` (a full path, which need not exist): the path calls
  // follow it as a real file system does, the calls below a root refuse it,
  // and listings show it as a link of its target's kind (Other when dangling).
  void addLink(std::u16string_view path, std::u16string_view target);
  // Removes a file or a folder with everything under it.
  void remove(std::u16string_view path);
  // Makes reading `path` fail with an error (it still exists and is listed).
  void denyRead(std::u16string_view path);
  // Makes entering or listing the folder `path` fail.
  void denyEnter(std::u16string_view path);
  // Counts readFile calls, for tests that check what was opened.
  int readCount(std::u16string_view path) const;

  // The call a hook is told about.
  enum class Call { ListFolder, FileExists, ReadFile, SetCurrentDirectory };
  // Runs `hook` with the call and the path it was given after each listFolder,
  // fileExists, readFile and setCurrentDirectory has done its work and before
  // it returns (not when it throws), so a test can change the tree between two
  // steps of the engine: a file that vanishes right after it was listed or
  // tested, one that appears after the listing. The hook may add, remove and
  // deny; it must not call this file system's own listing or reading calls.
  // An empty function removes the hook.
  void setHook(std::function<void(Call, std::u16string_view)> hook) { m_hook = std::move(hook); }

  PathStyle style() const override { return m_style; }
  std::vector<DirEntry> listFolder(std::u16string_view path) override;
  bool fileExists(std::u16string_view path) override;
  std::string readFile(std::u16string_view path) override;
  std::optional<std::uint64_t> fileSize(std::u16string_view path) override;
  std::vector<DirEntry> listFolderBelow(std::u16string_view root,
                                        std::u16string_view relative) override;
  std::string readFileBelow(std::u16string_view root, std::u16string_view relative,
                            std::uint64_t offset, std::size_t maxBytes) override;
  std::optional<std::u16string> linkTargetBelow(std::u16string_view root,
                                                std::u16string_view relative) override;
  void setCurrentDirectory(std::u16string_view path) override;
  std::u16string currentDirectory() override { return m_current; }

  // The full, canonical form of `path` (relative ones against the current
  // directory, "." and ".." segments resolved, repeated separators folded).
  std::u16string resolve(std::u16string_view path) const;

 private:
  struct Node {
    std::u16string parentKey;  // key of the folder that holds it
    std::u16string name;       // bare name as added
    bool folder = false;
    bool hidden = false;
    bool link = false;
    std::u16string target;  // where an added link leads (resolved); empty for markLink
    std::string content;
  };
  // A new node for `path` (its folders added as needed) with its parent and
  // name set, in place of whatever stood there.
  Node& place(std::u16string_view path);
  // `resolvedPath` with every added link on the way followed (at most 40).
  std::u16string followLinks(std::u16string resolvedPath) const;
  // The key of `relative` below `root`, every folder on the way and the entry
  // itself checked not to be a link. Throws EngineError (`folder`: a listing's).
  std::u16string keyBelow(std::u16string_view root, std::u16string_view relative,
                          bool folder) const;
  // `relative` below `root` as a full path in this style (errors and hooks name it so).
  std::u16string shownBelow(std::u16string_view root, std::u16string_view relative) const;
  // The lookup key of a resolved path: ASCII letters folded in Windows style.
  std::u16string key(std::u16string_view resolvedPath) const;
  std::u16string parentOf(std::u16string_view resolvedPath) const;
  const Node* find(std::u16string_view path) const;
  // The entries of the folder whose key is `folderKey`.
  std::vector<DirEntry> entriesOf(const std::u16string& folderKey) const;

  PathStyle m_style;
  std::u16string m_current;
  std::map<std::u16string, Node> m_nodes;  // by key()
  std::set<std::u16string> m_linkKeys;     // keys of the nodes that are links
  std::set<std::u16string> m_denyRead;
  std::set<std::u16string> m_denyEnter;
  mutable std::map<std::u16string, int> m_readCounts;
  std::function<void(Call, std::u16string_view)> m_hook;
};

}  // namespace sweepkit
