// Why an open failed, and what the user is told: the file's name, the cause
// and what to do about it, on every platform alike.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit::shell {

enum class OpenFailure {
  FileMissing,    // the file (or its folder) is not there
  OpenerMissing,  // the program that hands files to their programs is not installed
  NoProgram,      // no program is set to open this kind of file
};

// "「<file>」を開けません。", the cause and what to do, on two lines. One pair of
// double quotes around `file` is removed first.
std::u16string openFailedText(std::u16string_view file, OpenFailure failure);

}  // namespace sweepkit::shell
