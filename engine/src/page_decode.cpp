#include "sweepkit/page_text.h"
#include "sweepkit/text.h"

namespace sweepkit {

// Placeholder until the real decoder lands.
std::u16string decodePageText(std::string_view bytes) { return utf8ToUtf16(bytes); }

}  // namespace sweepkit
