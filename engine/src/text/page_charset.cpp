#include "text/page_charset.h"

#include "sweepkit/utf8.h"
#include "text/charset.h"

namespace sweepkit {
namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool PageCharset::isLegacy() const {
  return converter != kUtf8Converter && converter != kUtf16LeConverter &&
         converter != kUtf16BeConverter;
}

PageCharset byteOrderMarkOf(std::string_view bytes) {
  if (startsWith(bytes, "\xEF\xBB\xBF")) return {kUtf8Converter, 3};
  if (startsWith(bytes, "\xFF\xFE")) return {kUtf16LeConverter, 2};
  if (startsWith(bytes, "\xFE\xFF")) return {kUtf16BeConverter, 2};
  return {};
}

// A page in a legacy double-byte encoding forms UTF-8 sequences only now and
// then (a Shift_JIS page keeps well under half in them); a UTF-8 page with a
// few stray bytes from another encoding keeps most.
void Utf8Share::add(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    char32_t cp;
    const std::size_t len = utf8SequenceAt(p, end, &cp);
    if (len == 0) {
      ++stray;
      ++p;
    } else {
      inSequences += len;
      p += len;
    }
  }
}

std::string converterForMalformedUtf8(std::string_view start, const Utf8Share& share) {
  std::string converter = converterForLabel(declaredCharset(start));
  if (!converter.empty()) return converter;
  return share.mostly() ? kUtf8Converter : kShiftJisConverter;
}

std::string converterForMalformedUtf8(std::string_view bytes) {
  Utf8Share share;
  share.add(bytes);
  return converterForMalformedUtf8(bytes, share);
}

PageCharset choosePageCharset(std::string_view bytes) {
  PageCharset mark = byteOrderMarkOf(bytes);
  if (!mark.converter.empty()) return mark;
  if (isWellFormedUtf8(bytes)) return {kUtf8Converter, 0};
  return {converterForMalformedUtf8(bytes), 0};
}

}  // namespace sweepkit
