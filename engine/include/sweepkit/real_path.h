// Paths as the operating system resolves them (POSIX hosts).
#pragma once

#include <optional>
#include <string>

namespace sweepkit {

// The canonical absolute form of the native path `path`, every symbolic link
// followed (realpath); nullopt when it cannot be resolved, errno then saying why.
std::optional<std::string> realPath(const std::string& path);

}  // namespace sweepkit
