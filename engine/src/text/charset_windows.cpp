// Decoding legacy charsets on Windows with the system's own code pages
// (MultiByteToWideChar), so a page reads as every other Windows program reads
// it. Converters keep their ICU names (charset.h); each maps to a code page.
#ifdef _WIN32

#include <string>
#include <string_view>

#include "sweepkit/letter_case.h"
#include "sweepkit/text.h"
#include "sweepkit/windows_api.h"
#include "text/charset.h"

namespace sweepkit {
namespace {

// What a converter name stands for: a code page, or UTF-16 in one byte order
// (which MultiByteToWideChar does not read), or nothing.
struct Converter {
  enum class Kind { None, CodePage, Utf16Le, Utf16Be };
  Kind kind = Kind::None;
  UINT codePage = 0;
};

// The digits at the end of `name` after `prefix`, when that is all it holds.
UINT numberAfter(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return 0;
  UINT value = 0;
  for (const char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9' || value > 100000) return 0;
    value = value * 10 + static_cast<UINT>(c - '0');
  }
  return value;
}

struct NamedCodePage {
  std::string_view name;
  UINT codePage;
};

// Converter names (lower case) and their code pages: the names the label table
// gives, and the usual names of the other ASCII-compatible encodings a page may
// declare. Names of the form windows-NNNN, cpNNNN and ibmNNN are read by number.
// clang-format off
constexpr NamedCodePage kCodePages[] = {
    {"windows-31j", 932},  {"shift_jis", 932},    {"euc-jp", 20932},
    {"iso-2022-jp", 50220}, {"utf-8", CP_UTF8},
    {"gbk", 936},          {"gb2312", 936},       {"x-gbk", 936},       {"gb18030", 54936},
    {"big5", 950},         {"big5-hkscs", 950},   {"euc-kr", 949},      {"ks_c_5601-1987", 949},
    {"koi8-r", 20866},     {"koi8-u", 21866},     {"macintosh", 10000}, {"x-mac-cyrillic", 10007},
    {"tis-620", 874},      {"iso-8859-2", 28592}, {"iso-8859-3", 28593}, {"iso-8859-4", 28594},
    {"iso-8859-5", 28595}, {"iso-8859-6", 28596}, {"iso-8859-7", 28597}, {"iso-8859-8", 28598},
    {"iso-8859-9", 28599}, {"iso-8859-13", 28603}, {"iso-8859-15", 28605},
};
// clang-format on

Converter converterNamed(const char* name) {
  const std::string n = lowerAscii(std::string_view(name));
  if (n == "utf-16le") return {Converter::Kind::Utf16Le, 0};
  if (n == "utf-16be") return {Converter::Kind::Utf16Be, 0};
  UINT codePage = 0;
  for (const NamedCodePage& entry : kCodePages) {
    if (entry.name == n) codePage = entry.codePage;
  }
  if (codePage == 0) codePage = numberAfter(n, "windows-");
  if (codePage == 0) codePage = numberAfter(n, "cp");
  if (codePage == 0) codePage = numberAfter(n, "ibm");
  // UTF-16 and UTF-32 code pages exist only for managed code: never a page's.
  if (codePage == 0 || codePage == 1200 || codePage == 1201 || codePage == 12000 ||
      codePage == 12001 || !IsValidCodePage(codePage)) {
    return {};
  }
  return {Converter::Kind::CodePage, codePage};
}

// UTF-16 bytes in the given order to text: a lone surrogate and an odd last
// byte each become U+FFFD.
std::u16string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2 + 1);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(
        static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
  }
  std::u16string out;
  out.reserve(units.size() + 1);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      out.push_back(u);
      out.push_back(units[++i]);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(u'\uFFFD');
    } else {
      out.push_back(u);
    }
  }
  if (bytes.size() % 2 != 0) out.push_back(u'\uFFFD');
  return out;
}

// Appends `bytes` through the code page, in pieces MultiByteToWideChar can
// take (its lengths are ints), none ending inside a character.
void appendCodePage(std::string_view bytes, UINT codePage, const bool (&lead)[256],
                    std::u16string* out) {
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  while (!bytes.empty()) {
    std::size_t take = bytes.size();
    if (take > kPiece) {
      take = 0;
      while (take < kPiece) take += lead[static_cast<unsigned char>(bytes[take])] ? 2 : 1;
    }
    const int length = static_cast<int>(take);
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (needed > 0) {
      const std::size_t at = out->size();
      out->resize(at + static_cast<std::size_t>(needed));
      const int written = MultiByteToWideChar(codePage, 0, bytes.data(), length,
                                              reinterpret_cast<wchar_t*>(out->data() + at), needed);
      out->resize(at + static_cast<std::size_t>(written > 0 ? written : 0));
    } else {
      out->append(utf8ToUtf16(bytes.substr(0, take)));  // the code page refused it
    }
    bytes.remove_prefix(take);
  }
}

// `bytes` through the code page. A lead byte of a double-byte character that is
// followed by a byte below 0x40 (never a trail byte in any code page: quotes,
// "<", "=", line breaks, NUL) or by nothing stands alone and becomes U+FFFD;
// MultiByteToWideChar would take the next byte with it and so lose the "<" or
// the quote of a link after a stray byte.
std::u16string decodeCodePage(std::string_view bytes, UINT codePage) {
  bool lead[256] = {};
  for (int b = 0x80; b < 0x100; ++b)
    lead[b] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) != 0;
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t start = 0, i = 0;
  while (i < bytes.size()) {
    if (!lead[static_cast<unsigned char>(bytes[i])]) {
      ++i;
    } else if (i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0x40) {
      i += 2;
    } else {
      appendCodePage(bytes.substr(start, i - start), codePage, lead, &out);
      out.push_back(u'\uFFFD');
      start = ++i;
    }
  }
  appendCodePage(bytes.substr(start), codePage, lead, &out);
  return out;
}

}  // namespace

bool converterExists(const char* converter) {
  return converterNamed(converter).kind != Converter::Kind::None;
}

std::u16string decodeWithConverter(std::string_view bytes, const char* converter) {
  const Converter c = converterNamed(converter);
  switch (c.kind) {
    case Converter::Kind::Utf16Le:
      return decodeUtf16(bytes, false);
    case Converter::Kind::Utf16Be:
      return decodeUtf16(bytes, true);
    case Converter::Kind::CodePage:
      return decodeCodePage(bytes, c.codePage);
    case Converter::Kind::None:
      break;
  }
  return utf8ToUtf16(bytes);
}

std::optional<std::string> encodeWithConverter(std::u16string_view text, const char* converter) {
  if (hasLoneSurrogate(text) || text.size() > 0x1FFFFFFF) return std::nullopt;
  if (std::string_view(converter) == kUtf8Converter) return utf16ToUtf8(text);
  const Converter c = converterNamed(converter);
  if (c.kind != Converter::Kind::CodePage || c.codePage == CP_UTF8) {
    return c.codePage == CP_UTF8 ? std::optional<std::string>(utf16ToUtf8(text)) : std::nullopt;
  }
  if (text.empty()) return std::string();
  const wchar_t* source = wideUnits(text);
  const int length = static_cast<int>(text.size());
  // No best-fit lookalikes; a character the code page lacks fails the whole text.
  BOOL usedDefault = FALSE;
  const int needed = WideCharToMultiByte(c.codePage, WC_NO_BEST_FIT_CHARS, source, length, nullptr,
                                         0, nullptr, &usedDefault);
  if (needed <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<std::size_t>(needed), '\0');
  const int written = WideCharToMultiByte(c.codePage, WC_NO_BEST_FIT_CHARS, source, length,
                                          out.data(), needed, nullptr, &usedDefault);
  if (written <= 0 || usedDefault) return std::nullopt;
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::u16string normaliseNfc(std::u16string_view text) {
  if (text.empty() || text.size() > 0x3FFFFFFF) return std::u16string(text);
  const wchar_t* source = wideUnits(text);
  const int length = static_cast<int>(text.size());
  if (IsNormalizedString(NormalizationC, source, length)) return std::u16string(text);
  // The size NormalizeString asks for is an estimate; it says when it was short.
  int size = NormalizeString(NormalizationC, source, length, nullptr, 0);
  for (int attempt = 0; attempt < 4 && size > 0; ++attempt) {
    std::u16string out(static_cast<std::size_t>(size), u'\0');
    const int written =
        NormalizeString(NormalizationC, source, length, reinterpret_cast<LPWSTR>(out.data()), size);
    if (written > 0) {
      out.resize(static_cast<std::size_t>(written));
      return out;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    size = -written;
  }
  return std::u16string(text);
}

}  // namespace sweepkit

#endif  // _WIN32
