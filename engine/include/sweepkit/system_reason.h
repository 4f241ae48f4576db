// The reason of a failed POSIX call, in Japanese, for the messages the user
// reads. The C library's own texts follow the process's locale and are English
// on most machines; these do not depend on the locale.
#pragma once

#include <string>

namespace sweepkit {

// A short Japanese sentence for the errno value `error`, ending in "。". An
// error without its own sentence gives "システムエラー (番号 N)。".
std::u16string systemErrorReason(int error);

}  // namespace sweepkit
