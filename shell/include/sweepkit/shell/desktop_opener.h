// Opening a file or a web address with the desktop's default program on POSIX
// hosts: the desktop's opener ("xdg-open", or "open" on macOS) started with
// the target as its one argument. No command interpreter is ever involved, so
// whatever a name or a link text holds (spaces, quotes, ";", "$(...)") it
// reaches the opener as exactly one argument, byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Starts argv[0] (looked up in PATH) with exactly `argv` as its arguments, in
// its own process group, with standard input from /dev/null; does not wait for
// it (a background thread reaps it when it ends). Returns true when the
// program was started, false when it could not be (no such program, or
// `argv` empty).
bool launchDetached(const std::vector<std::string>& argv);

}  // namespace sweepkit::shell
