// Which charset a page file's bytes are read in: the one choice both surveys
// make, so a page reads the same in the folder survey (its text) and in the
// whole-site survey (its text, and the bytes its %XX escapes stand for).
//
// The order, as a browser reads a file with no server to tell it:
//  1. a byte order mark: UTF-8, UTF-16LE or UTF-16BE, the mark skipped;
//  2. well-formed UTF-8 (plain ASCII included) is UTF-8;
//  3. the charset the page declares near its start, when it is one we read;
//  4. UTF-8 when at least four in five of the bytes of 0x80 and more belong to
//     well-formed UTF-8 sequences (a UTF-8 page with a few stray bytes);
//  5. Shift_JIS.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sweepkit {

struct PageCharset {
  // A converter name (charset.h): kUtf8Converter, kUtf16LeConverter,
  // kUtf16BeConverter or a legacy charset's converter.
  std::string converter;
  // Bytes of byte order mark at the start, to skip before decoding.
  std::size_t markLength = 0;

  // True for a charset other than UTF-8 and UTF-16: the one a page's %XX
  // escapes are read in when their bytes are not UTF-8.
  bool isLegacy() const;
};

// The byte order mark `bytes` begin with (step 1); an empty converter when none.
PageCharset byteOrderMarkOf(std::string_view bytes);

// Steps 3 to 5, for bytes with no byte order mark that are not well-formed UTF-8.
std::string converterForMalformedUtf8(std::string_view bytes);

// Step 4's count over bytes that come in parts: the bytes of 0x80 and more
// in well-formed UTF-8 sequences against the stray ones. Parts add up to the
// whole when each is cut just after an ASCII byte or just before a byte that
// begins a sequence.
struct Utf8Share {
  std::size_t inSequences = 0;
  std::size_t stray = 0;
  void add(std::string_view bytes);
  // At least four in five in sequences.
  bool mostly() const { return inSequences >= 4 * stray; }
};

// Steps 3 to 5 from the declaring start of the bytes (their first 1024 bytes
// or more) and step 4's count over all of them.
std::string converterForMalformedUtf8(std::string_view start, const Utf8Share& share);

// The whole choice, steps 1 to 5.
PageCharset choosePageCharset(std::string_view bytes);

// decodePageText (page_text.h), with the charset it read the bytes in stored in
// *chosen: always what choosePageCharset(bytes) gives, found without a second
// pass over the bytes.
std::u16string decodePageText(std::string_view bytes, PageCharset* chosen);

}  // namespace sweepkit
