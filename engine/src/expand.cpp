#include "sweepkit/expand.h"

namespace sweepkit {

// Placeholder until the real rewriting lands.
std::u16string KAKUTYO(std::u16string_view S) { return std::u16string(S); }

}  // namespace sweepkit
