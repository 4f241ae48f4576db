/*
 * Checks and converts UTF-8 through one decoder, whose returned length moves the callers' index
 * on; a return of 0 makes them refuse the text, replace one byte or count it as stray. The UTF-16
 * check and the line rules work on code units instead, so they apply after conversion. No state is
 * kept between calls.
 */
#include "decode_reference.h"

#include <vector>

namespace sweepkit::fuzz {
namespace {

// Decodes the code point at bytes[i]; returns its length, or 0 when the bytes
// there are no well-formed sequence.
std::size_t decodeOne(std::string_view bytes, std::size_t i, char32_t* cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char b0 = byte(i);
  std::size_t length;
  char32_t value;
  char32_t least;
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, value = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, value = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, value = b0 & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end: E3 82 at the end needs
  // three bytes and has two.
  if (i + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // The lead byte alone does not settle validity: C0 AF yields 0x2F, below the two-byte least of
  // 0x80, and ED A0 80 yields the surrogate 0xD800.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return length;
}

}  // namespace

bool referenceIsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    const std::size_t length = decodeOne(bytes, i, &cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::u16string referenceUtf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  for (std::size_t i = 0; i < bytes.size();) {
    // A failed decode leaves cp untouched, so the preset U+FFFD is what gets written.
    char32_t cp = 0xFFFD;
    const std::size_t length = decodeOne(bytes, i, &cp);
    // Stepping a single byte after a failure gives a cut-short E3 82 two replacements, not one.
    i += length == 0 ? 1 : length;
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 less 0x10000 is 0xF600: the top bits 0x3D give D83D, the low ten 0x200 give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

bool referenceIsMostlyUtf8(std::string_view bytes) {
  std::size_t inSequences = 0;
  std::size_t others = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp;
    const std::size_t length = decodeOne(bytes, i, &cp);
    if (length == 0) {
      ++others;
      ++i;
    } else {
      if (length > 1) inSequences += length;
      i += length;
    }
  }
  // Six bytes in sequences outweigh one stray byte but not two; pure ASCII and empty input pass as
  // 0 >= 0.
  return inSequences >= 4 * others;
}

bool referenceIsUtf16(std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::u16string referenceLineRules(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  // A text that ends in a break leaves start at its size, so no extra empty line is added.
  if (start < text.size()) lines.push_back(text.substr(start));
  std::u16string out;
  for (const std::u16string_view line : lines) {
    out += line;
    out += u"\r\n";
  }
  return out;
}

}  // namespace sweepkit::fuzz
