// A throw-away home for tests that move things to the trash: a fresh folder
// under the temporary folder with HOME and XDG_DATA_HOME pointing into it, so
// the home trash is <root>/data/Trash. The folder and everything in it go when
// the object does; the environment is restored.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepkit::shell {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // The folder, canonical (no symbolic links), so trashed paths compare exactly.
  const std::string& root() const { return m_root; }
  // A folder for the items to move: <root>/site (exists).
  std::string site() const { return m_root + "/site"; }
  // The home trash: <root>/data/Trash (not made in advance).
  std::string trash() const { return m_root + "/data/Trash"; }

 private:
  std::string m_root;
  std::optional<std::string> m_oldHome;
  std::optional<std::string> m_oldDataHome;
};

// Makes a temporary folder under `parent` ("/tmp" style prefix), canonical.
std::string makeTempFolder(const std::string& parent);
// Removes `path` and everything under it; symbolic links are removed, not followed.
void removeTree(const std::string& path);

// Creates (or truncates) the file `path`, named by raw bytes, holding `content`.
bool writeFile(const std::string& path, std::string_view content);
// The content of the file `path`, or nullopt when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
// True when something (a dangling link included) exists at `path`.
bool exists(const std::string& path);
// The names in the folder `path`, sorted.
std::vector<std::string> namesIn(const std::string& path);
// The keys of a .trashinfo file; its first line under the key "".
std::map<std::string, std::string> readTrashInfo(const std::string& path);

}  // namespace sweepkit::shell
