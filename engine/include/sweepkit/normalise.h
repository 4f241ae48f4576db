// Link path normalisation: what a link text or a listed file name means as a
// path under the base folder. Normalised paths are only compared and tested for
// existence; they are never shown or stored.
#pragma once

#include <string>
#include <string_view>

#include "sweepkit/path_style.h"

namespace sweepkit {

// BToEn: the normalised path of `S` under the base folder `KIJUNDIR`.
//
// The text comes back unchanged when it contains "http", begins with "#" or
// already contains the base folder. Otherwise the base folder, climbed one
// level for each "..<sep>" (everything written before the last one dropped),
// is joined by one separator to the rest of the text, whose foreign slashes
// are turned into the separator and whose first "#" and all after it are
// removed; a joined path that contains "#" or "$" is cut back to the text
// before its last separator. Runs in time linear in |S| + |KIJUNDIR|; has no
// side effects and cannot fail.
std::u16string BToEn(std::u16string_view S, std::u16string_view KIJUNDIR, PathStyle style);

// The same into `out` (replacing what it held), in the room it has, so a
// caller that normalises text after text allocates once. REQUIRES: `S` and
// `KIJUNDIR` do not view `out`.
void BToEn(std::u16string_view S, std::u16string_view KIJUNDIR, PathStyle style,
           std::u16string& out);

}  // namespace sweepkit
