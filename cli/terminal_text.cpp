/*
 * Splits a text into runs of ordinary units, converted whole by toNativeName, and writes an escape
 * for each unit between them that a terminal would act on.
 */
#include "terminal_text.h"

#include "sweepkit/text.h"

namespace sweepkit::report {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void hexEscape(std::string& out, std::string_view prefix, unsigned value, int digits) {
  out += prefix;
  // Highest digit first: 0x1B with two digits shifts by 4, then 0, giving "1b".
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out.push_back(kHex[(value >> shift) & 0xF]);
}

}  // namespace

std::string terminalText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t plain = 0;  // start of the run of units written as they are
  auto flush = [&](std::size_t end) { out += toNativeName(text.substr(plain, end - plain)); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A low surrogate with no high one before it carries a raw byte: U+DC83 becomes "\x83". After
    // a high surrogate it belongs to a pair and stays in the run.
    const bool nameByte =
        c >= 0xDC80 && c <= 0xDCFF && (i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF);
    const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
    if (!nameByte && !control) continue;
    flush(i);
    plain = i + 1;
    if (nameByte) {
      hexEscape(out, "\\x", c - 0xDC00, 2);
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\t') {
      out += "\\t";
    } else if (c < 0x80) {
      hexEscape(out, "\\x", c, 2);
    } else {
      hexEscape(out, "\\u", c, 4);
    }
  }
  flush(text.size());
  return out;
}

}  // namespace sweepkit::report
