// How many threads the engine's parallel reads run on.
#pragma once

namespace sweepkit {

// The number of processors this process may run on (its CPU affinity where
// the host tells it, else the processors online), at least 1. Workers beyond
// it only take turns on the same cores and each holds its own heap and
// buffers, so they cost memory and hand-offs without adding speed.
unsigned usableCores();

}  // namespace sweepkit
