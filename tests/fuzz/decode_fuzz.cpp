// Page decoding. Any bytes: no exception, and a page text that keeps the line
// rules (no NUL, every break CR LF, a non-empty text ends with CR LF). UTF-8
// pages (and anything after a UTF-8 byte order mark), pages that declare nothing
// and are nearly all UTF-8, and well-formed UTF-16 pages with their byte order
// mark: exactly the reference decoding. The engine's UTF-8 validator agrees with
// the reference on every input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decode_reference.h"
#include "fuzz_support.h"
#include "sweepkit/page_text.h"
#include "sweepkit/text.h"
#include "sweepkit/utf8.h"

namespace sweepkit::fuzz {
namespace {

void checkLineRules(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    require(text[i] != u'\0', "page text holds a NUL");
    if (text[i] == u'\r') require(i + 1 < text.size() && text[i + 1] == u'\n', "CR without LF");
    if (text[i] == u'\n') require(i > 0 && text[i - 1] == u'\r', "LF without CR");
  }
  require(text.empty() || (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n"),
          "page text does not end with CR LF");
}

// The units of UTF-16 bytes in the given order; an odd last byte is dropped.
std::u16string unitsOf(std::string_view bytes, bool littleEndian) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(littleEndian ? a | (b << 8) : (a << 8) | b));
  }
  return units;
}

// True when `needle` (lower-case ASCII) occurs in `bytes`, ignoring ASCII case.
bool holdsNoCase(std::string_view bytes, std::string_view needle) {
  for (std::size_t i = 0; i + needle.size() <= bytes.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && (bytes[i + k] | 0x20) == needle[k]) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

}  // namespace
}  // namespace sweepkit::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sweepkit;
  using namespace sweepkit::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string text;
  try {
    text = decodePageText(bytes);
  } catch (...) {
    require(false, "decodePageText threw");
  }
  checkLineRules(text);
  require(isWellFormedUtf8(bytes) == referenceIsUtf8(bytes), "UTF-8 validation differs");

  std::string_view body = bytes;
  const bool utf8Mark = body.substr(0, 3) == "\xEF\xBB\xBF";
  if (utf8Mark) body.remove_prefix(3);
  if (referenceIsUtf8(body)) {
    expectSame("UTF-8 page text", referenceLineRules(referenceUtf8ToUtf16(body)), text);
    expectSame("UTF-8 conversion", referenceUtf8ToUtf16(body), utf8ToUtf16(body));
  } else if (utf8Mark) {
    expectSame("page text after a UTF-8 mark", referenceLineRules(utf8ToUtf16(body)), text);
  } else if (bytes.substr(0, 2) != "\xFF\xFE" && bytes.substr(0, 2) != "\xFE\xFF" &&
             !holdsNoCase(bytes, "<meta") && referenceIsMostlyUtf8(bytes)) {
    // Nothing declared and nearly all UTF-8: UTF-8 with its stray bytes replaced.
    expectSame("mostly UTF-8 page text", referenceLineRules(referenceUtf8ToUtf16(bytes)), text);
  }
  const bool little = bytes.substr(0, 2) == "\xFF\xFE";
  if ((little || bytes.substr(0, 2) == "\xFE\xFF") && size % 2 == 0) {
    const std::u16string units = unitsOf(bytes.substr(2), little);
    if (referenceIsUtf16(units)) expectSame("UTF-16 page text", referenceLineRules(units), text);
  }
  return 0;
}
