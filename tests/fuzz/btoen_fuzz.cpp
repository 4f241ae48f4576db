// Link path normalisation in both path styles under any base folder: BToEn
// must give exactly the literal step-by-step result.
//
// Input: the first byte picks the style (low bit set: Windows, as in "W";
// clear: POSIX, as in "P"); the rest of the first line is the base folder and
// everything after it the link text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "literal_oracle.h"
#include "sweepkit/normalise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sweepkit;
  if (size == 0) return 0;
  const PathStyle style = (data[0] & 1) ? PathStyle::Windows : PathStyle::Posix;
  fuzz::LineReader input({reinterpret_cast<const char*>(data) + 1, size - 1});
  const std::u16string base = fuzz::textOf(input.line());
  const std::u16string link = fuzz::textOf(input.rest());
  fuzz::expectSame("BToEn", oracle::literalBToEn(link, base, style), BToEn(link, base, style));
  return 0;
}
