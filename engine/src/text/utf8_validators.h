// Each whole-text UTF-8 validator on its own, so a test can hold every one
// this processor runs to the same answers, whichever isWellFormedUtf8 picks.
#pragma once

#include <optional>
#include <string_view>

namespace sweepkit {

enum class Utf8Validator { Scalar, Ssse3, Avx2 };

// isWellFormedUtf8(bytes) by `validator`, or nullopt where this build or
// processor has none of that kind.
std::optional<bool> isWellFormedUtf8By(Utf8Validator validator, std::string_view bytes);

}  // namespace sweepkit
