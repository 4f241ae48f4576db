// Decoding legacy charsets through ICU (every host but Windows).
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>

#include <memory>

#include "sweepkit/text.h"
#include "text/charset.h"

namespace sweepkit {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Writes U+FFFD for every malformed or unmappable sequence (ICU's own
// substitute writes U+001A for single bytes in some code pages).
void U_CALLCONV writeReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                 UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close or clone: nothing to write
  *status = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

ConverterPtr openConverter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(converter.get(), writeReplacement, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

}  // namespace

bool converterExists(const char* converter) { return openConverter(converter) != nullptr; }

std::u16string decodeWithConverter(std::string_view bytes, const char* converter) {
  const ConverterPtr cnv = openConverter(converter);
  if (!cnv) return utf8ToUtf16(bytes);
  // Legacy charsets never take fewer bytes than UTF-16 units; the slack covers
  // the rare mapping to a surrogate pair, and the loop grows the text if needed.
  std::u16string out(bytes.size() + 16, u'\0');
  const char* source = bytes.data();
  const char* const sourceEnd = source + bytes.size();
  std::size_t written = 0;
  for (;;) {
    UChar* target = out.data() + written;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(cnv.get(), &target, out.data() + out.size(), &source, sourceEnd, nullptr,
                   /*flush=*/true, &status);
    written = static_cast<std::size_t>(target - out.data());
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    out.resize(out.size() + out.size() / 2 + 16);
  }
  out.resize(written);
  // The replacement callback leaves ICU nothing to fail on; should it fail all
  // the same, the rest of the page is kept rather than dropped.
  if (source != sourceEnd) {
    out.append(utf8ToUtf16(std::string_view(source, static_cast<std::size_t>(sourceEnd - source))));
  }
  return out;
}

std::optional<std::string> encodeWithConverter(std::u16string_view text, const char* converter) {
  if (hasLoneSurrogate(text) || text.size() > 0x1FFFFFFF) return std::nullopt;
  if (std::string_view(converter) == kUtf8Converter) return utf16ToUtf8(text);
  UErrorCode status = U_ZERO_ERROR;
  const ConverterPtr cnv(ucnv_open(converter, &status));
  if (U_FAILURE(status)) return std::nullopt;
  // Stop at a character the charset lacks rather than write a substitute.
  ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  const auto length = static_cast<int32_t>(text.size());
  std::string out(text.size() * 4 + 16, '\0');
  const int32_t written = ucnv_fromUChars(cnv.get(), out.data(), static_cast<int32_t>(out.size()),
                                          text.data(), length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::u16string normaliseNfc(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status) || text.size() > 0x7FFFFFFF) return std::u16string(text);
  const auto length = static_cast<int32_t>(text.size());
  if (unorm2_isNormalized(nfc, text.data(), length, &status) && U_SUCCESS(status)) {
    return std::u16string(text);
  }
  status = U_ZERO_ERROR;
  std::u16string out(text.size() + 16, u'\0');
  int32_t written = unorm2_normalize(nfc, text.data(), length, out.data(),
                                     static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(written), u'\0');
    written = unorm2_normalize(nfc, text.data(), length, out.data(),
                               static_cast<int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return std::u16string(text);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace sweepkit
