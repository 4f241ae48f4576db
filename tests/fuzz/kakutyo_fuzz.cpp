// Range-shorthand expansion: KAKUTYO must give exactly the text of the literal
// step-by-step rewriting for every page text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "literal_oracle.h"
#include "sweepkit/expand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sweepkit;
  const std::u16string text = fuzz::textOf({reinterpret_cast<const char*>(data), size});
  fuzz::expectSame("KAKUTYO", oracle::literalKAKUTYO(text), KAKUTYO(text));
  return 0;
}
