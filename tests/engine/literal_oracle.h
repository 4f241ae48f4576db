// Slow, literal reference versions of the engine's text rewriting, for tests.
//
// Each works the way the rule is written down: a working text cut from the
// front step by step, 1-based positions, and the three text helpers below. They
// copy freely and may take quadratic time; use them on small inputs and compare
// the fast engine functions against them.
#pragma once

#include <string>
#include <string_view>

#include "sweepkit/path_style.h"

namespace sweepkit::oracle {

// The 1-based position of the first occurrence of `needle` in `text`, or 0 when
// it does not occur. An empty needle is never found.
int Pos(std::u16string_view needle, std::u16string_view text);

// `text` without its first `n` characters: unchanged when n <= 0, empty when n
// reaches its length.
std::u16string Delete(std::u16string_view text, int n);

// The first `n` characters of `text`: empty when n <= 0, the whole text when n
// reaches its length.
std::u16string Copy(std::u16string_view text, int n);

// BToEn done step by step, in terms of the style's separator.
std::u16string literalBToEn(std::u16string_view S, std::u16string_view KIJUNDIR, PathStyle style);

// KAKUTYO done step by step.
std::u16string literalKAKUTYO(std::u16string_view S);

}  // namespace sweepkit::oracle
