/*
 * Gives the shell tests a home folder of their own and small file helpers. TempHome points HOME
 * and XDG_DATA_HOME into a fresh temporary folder, then restores both and deletes the folder when
 * it ends. The environment belongs to the whole process, so objects that overlap must end in
 * reverse order.
 */
#include "temp_home.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace sweepkit::shell {
namespace {

// Copies the value, since a later setenv may invalidate the pointer. nullopt keeps an unset
// variable apart from an empty one.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace

std::string makeTempFolder(const std::string& parent) {
  std::string pattern = parent + "/sweepkit-shell-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + parent);
  // The parent may be reached through a link; resolving it lets paths built from the root equal
  // those the system reports.
  char* resolved = ::realpath(pattern.c_str(), nullptr);
  std::string result(resolved);
  std::free(resolved);
  return result;
}

void removeTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(path), ignored);
}

TempHome::TempHome() : m_oldHome(environment("HOME")), m_oldDataHome(environment("XDG_DATA_HOME")) {
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR that is unset or relative is passed over for /tmp. Only the site and home folders are
  // made below, not the data folder.
  m_root = makeTempFolder(tmp && tmp[0] == '/' ? tmp : "/tmp");
  ::mkdir(site().c_str(), 0755);
  ::mkdir((m_root + "/home").c_str(), 0755);
  ::setenv("HOME", (m_root + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
}

TempHome::~TempHome() {
  restore("HOME", m_oldHome);
  restore("XDG_DATA_HOME", m_oldDataHome);
  removeTree(m_root);
}

bool writeFile(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  // close comes first so that the descriptor is released even after a short write.
  return ::close(fd) == 0 && ok;
}

std::optional<std::string> readFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, std::size_t(n));
  ::close(fd);
  return content;
}

bool exists(const std::string& path) {
  // lstat does not follow links, so a link with no target still exists.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> namesIn(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code, a missing folder yields no names instead of an exception. Directory order
  // is unspecified, hence the sort.
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    names.push_back(entry.path().filename().native());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> readTrashInfo(const std::string& path) {
  std::map<std::string, std::string> keys;
  std::istringstream lines(readFile(path).value_or(std::string()));
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    if (first) {
      // The first line has no key and is kept under the empty one. Later lines split at their
      // first equals sign, so a=b=c stores b=c under a.
      keys[""] = line;
      first = false;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

}  // namespace sweepkit::shell
