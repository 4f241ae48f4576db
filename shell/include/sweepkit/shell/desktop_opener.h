// Opening a file or a web address with the desktop's default program on POSIX
// hosts: the desktop's opener ("xdg-open", or "open" on macOS) started with
// the target as its one argument. No command interpreter is ever involved, so
// whatever a name or a link text holds (spaces, quotes, ";", "$(...)") it
// reaches the opener as exactly one argument, byte for byte.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/shell/open_failure.h"

namespace sweepkit::shell {

// The program that opens a file or an address with the desktop's default program.
#ifdef __APPLE__
inline constexpr std::string_view kDesktopOpener = "open";
#else
inline constexpr std::string_view kDesktopOpener = "xdg-open";
#endif

// The argument vector that opens `file`: { kDesktopOpener, target } in native
// bytes (toNativeName), or an empty vector when `file` is empty or only a pair
// of double quotes. One pair of double quotes around `file` is removed first.
// A web address (it begins with an ASCII letter and contains "://", or begins
// with "mailto:" in any letter case) is the target unchanged. Any other text
// is a path: an absolute one is the target as it is; a relative one is joined
// by "/" to `directory` (itself joined to `currentDirectory` when it is not
// absolute), or to `currentDirectory` when `directory` is empty, so
// the target never begins with "-" and the opener never reads it as an option.
// REQUIRES: `currentDirectory` is absolute.
std::vector<std::string> openerArgv(std::u16string_view file, std::u16string_view directory,
                                    std::u16string_view currentDirectory);

// An opener that ends unsuccessfully within this time of its start could not
// open its target (no program for that kind of file, a missing file). One that
// runs longer has become, or waited for, the program the target opened in, and
// how that program ends says nothing about the open.
inline constexpr std::chrono::seconds kOpenerFailureWindow{20};

// Called with the exit status (a signal counts as 128 + its number) of a
// program that ended unsuccessfully within kOpenerFailureWindow; on the
// thread that reaped it.
using LaunchFailure = std::function<void(int status)>;

// Starts argv[0] (looked up in PATH) with exactly `argv` as its arguments, in
// its own process group, with standard input from /dev/null; does not wait for
// it (a background thread reaps it when it ends, and calls `onFailure`, when
// given, as LaunchFailure says). Returns true when the program was started,
// false when it could not be (no such program, or `argv` empty).
bool launchDetached(const std::vector<std::string>& argv, LaunchFailure onFailure = {});

// What an exit status of the desktop's opener (xdg-open) says went wrong:
// 2 the file is missing, 3 a program it needs is missing, anything else no
// program opens that kind of file.
OpenFailure openFailureOfStatus(int status);

}  // namespace sweepkit::shell
