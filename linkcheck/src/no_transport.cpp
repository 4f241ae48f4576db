// Builds without an HTTP client: the external-link check is not available.
#include "sweepkit/linkcheck/http_transport.h"

namespace sweepkit::links {

std::unique_ptr<HttpTransport> makeSystemTransport() { return nullptr; }

bool systemTransportAvailable() { return false; }

}  // namespace sweepkit::links
