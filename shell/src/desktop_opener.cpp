/*
 * Builds the command line that opens a file or web address, starts it as a detached process and
 * sorts its exit status into a kind of failure. An empty list from openerArgv means there is
 * nothing to open, and launchDetached answers it with false. A program that cannot be started
 * shows in the return value; one that starts and soon fails is reported later through the
 * callback, from another thread.
 */
#include "sweepkit/shell/desktop_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "sweepkit/letter_case.h"
#include "sweepkit/path_style.h"
#include "sweepkit/text.h"

extern char** environ;

namespace sweepkit::shell {
namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isWebAddress(std::u16string_view text) {
  if (startsWithIgnoringCase(text, u"mailto:", CaseRule::Ascii)) return true;
  return !text.empty() && isAsciiLetter(text.front()) &&
         text.find(u"://") != std::u16string_view::npos;
}

}  // namespace

std::vector<std::string> openerArgv(std::u16string_view file, std::u16string_view directory,
                                    std::u16string_view currentDirectory) {
  // The size check keeps a lone quote from being taken as both ends. A text of just two quotes
  // becomes empty and yields no command.
  if (file.size() >= 2 && file.front() == u'"' && file.back() == u'"') {
    file = file.substr(1, file.size() - 2);
  }
  if (file.empty()) return {};
  std::u16string target;
  if (isWebAddress(file) || file.front() == u'/') {
    target = file;
  } else {
    // With no current directory, a relative folder and name stay relative.
    const auto join = [&target](std::u16string_view part) {
      target = target.empty() ? std::u16string(part) : joinPath(target, part, PathStyle::Posix);
    };
    // With current directory "/home/u", folder "docs" and file "a.txt" give "/home/u/docs/a.txt";
    // an absolute folder "/srv" leaves the current directory out and gives "/srv/a.txt".
    if (directory.empty() || directory.front() != u'/') target = currentDirectory;
    if (!directory.empty()) join(directory);
    join(file);
  }
  return {std::string(kDesktopOpener), toNativeName(target)};
}

bool launchDetached(const std::vector<std::string>& argv, LaunchFailure onFailure) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which must stay unchanged until the spawn call
  // returns.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group (an interrupt from a terminal is not passed on), no
  // blocked signals, and the default action for a broken pipe.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  // Each attribute set above takes effect only when its flag is named here.
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int result = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return false;
  // Reap the child when it ends, so that it never lingers as a zombie.
  const auto started = std::chrono::steady_clock::now();
  // The thread outlives this call, so it owns copies of what it uses; whatever onFailure refers to
  // must still exist when it runs.
  std::thread([pid, started, onFailure = std::move(onFailure)] {
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Without a reaped child, status holds no result to report.
    if (reaped != pid || !onFailure) return;
    // A child ended by a signal gets a code above 128: signal 9 gives 137, which
    // openFailureOfStatus turns into NoProgram.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (code != 0 && std::chrono::steady_clock::now() - started < kOpenerFailureWindow) {
      onFailure(code);
    }
  }).detach();
  return true;
}

OpenFailure openFailureOfStatus(int status) {
  switch (status) {
    case 2:
      return OpenFailure::FileMissing;
    case 3:
      return OpenFailure::OpenerMissing;
    default:
      return OpenFailure::NoProgram;
  }
}

}  // namespace sweepkit::shell
