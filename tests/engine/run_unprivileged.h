// Runs a check as an unprivileged user, for tests of what a user who may not
// read a file or open a folder meets. The suites run as root in CI, where
// every file is readable; there the tree is handed to user "nobody" and the
// check runs in a child process that has become that user.
#pragma once

#ifndef _WIN32

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace sweepkit::test {

// Runs `check` (which returns 0..99) as user "nobody" when the process is
// root, after giving every file under `tree` to that user; otherwise runs it
// directly. Returns what `check` returned, 99 when the child did not end
// normally, and -1 when no unprivileged user can be had here.
inline int runUnprivileged(const std::filesystem::path& tree, const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  constexpr uid_t kNobody = 65534;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return -1;
  }
  if (::chown(tree.c_str(), kNobody, kNobody) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(100);
    }
    ::_exit(check());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 99;
  return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

}  // namespace sweepkit::test

#endif  // !_WIN32
