// The four extraction passes of the page scan: on any text the values, in
// registration order, must be exactly those of the literal passes that cut
// their working text from the front; and the whole scan of a page text
// (marker test on the text as loaded, expansion, passes) must match the
// literal chain, each value kept where it first occurs (registration drops a
// value met again in the same page); and the scan of the input as a page
// file's bytes must match the scan of its decoded text.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "folder/page_scan.h"
#include "fuzz_support.h"
#include "literal_oracle.h"
#include "survey_oracle.h"
#include "sweepkit/expand.h"
#include "sweepkit/page_text.h"

namespace {

std::vector<std::u16string> firstOccurrences(const std::vector<std::u16string>& values) {
  std::set<std::u16string> seen;
  std::vector<std::u16string> out;
  for (const std::u16string& value : values) {
    if (seen.insert(value).second) out.push_back(value);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sweepkit;
  const std::u16string text = fuzz::textOf({reinterpret_cast<const char*>(data), size});

  std::vector<std::u16string> links;
  extractLinks(text, links);
  fuzz::expectSame("extraction passes", oracle::literalExtractLinks(text), links);

  const std::u16string marker = u"&&&";
  const PageLinks scan = scanPageText(text, marker);
  fuzz::expectSame("marker test", oracle::Pos(marker, text) > 0, scan.markerFound);
  fuzz::expectSame("page scan",
                   firstOccurrences(oracle::literalExtractLinks(oracle::literalKAKUTYO(text))),
                   scan.links);

  // The same scan of the input taken as a page file's bytes: scanned as bytes
  // when they are UTF-8, decoded first otherwise, it gives the same.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const PageLinks fromBytes = scanPageFile(bytes, marker);
    const PageLinks fromText = scanPageText(decodePageText(bytes), marker);
    fuzz::expectSame("page file marker test", fromText.markerFound, fromBytes.markerFound);
    fuzz::expectSame("page file scan", fromText.links, fromBytes.links);
  } catch (const ExpansionTooLarge&) {
    // Both routes count the same growth; a flood of shorthands is for expand's tests.
  }
  return 0;
}
