#include "json_writer.h"

#include <cstdio>
#include <ostream>
#include <utility>

#include "sweepkit/text.h"

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define SWEEPKIT_JSON_SSE2 1
#endif

namespace sweepkit::report {
namespace {

// Writes to `to` (room for all of `text`) the units from the start of `text`
// that go into JSON as they are, printable ASCII other than a quotation mark
// or a backslash, one byte each; gives their count. Eight units a step where
// the processor allows.
std::size_t copyPlain(std::u16string_view text, char* to) {
  std::size_t i = 0;
#if defined(SWEEPKIT_JSON_SSE2)
  // 0x20 .. 0x7F moved to the bottom of the signed 16-bit range, so one
  // signed comparison tells printable ASCII from every other unit.
  const __m128i shift = _mm_set1_epi16(0x8000 - 0x20);
  const __m128i pastAscii = _mm_set1_epi16(-0x8000 + 0x60);
  const __m128i quote = _mm_set1_epi16(u'"');
  const __m128i backslash = _mm_set1_epi16(u'\\');
  // The eight units from `from` written when all are plain.
  auto copyStep = [&](std::size_t from) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const __m128i printable = _mm_cmplt_epi16(_mm_add_epi16(units, shift), pastAscii);
    const __m128i escaped =
        _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash));
    if (_mm_movemask_epi8(_mm_andnot_si128(escaped, printable)) != 0xFFFF) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + from), _mm_packus_epi16(units, units));
    return true;
  };
  while (i + 8 <= text.size() && copyStep(i)) i += 8;
  // A tail shorter than a step: the last eight units, over some written already.
  if (i < text.size() && i + 8 > text.size() && text.size() >= 8 && copyStep(text.size() - 8)) {
    return text.size();
  }
#endif
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x20 || c >= 0x80 || c == u'"' || c == u'\\') break;
    to[i] = static_cast<char>(c);
  }
  return i;
}

void appendEscape(std::string& out, unsigned unit) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04X", unit);
  out += buffer;
}

}  // namespace

std::string jsonString(std::u16string_view text) {
  std::string out;
  // Exact for plain ASCII with its two quotation marks; other text may make the string grow.
  out.reserve(text.size() + 2);
  appendJsonString(out, text);
  return out;
}

void appendJsonString(std::string& out, std::u16string_view text) {
  // Printable ASCII with no quotation mark or backslash, as most paths are,
  // goes as it is, copied as it is checked into room for the whole text and
  // its quotes; the rest from the first unit that is not.
  const std::size_t at = out.size();
  out.resize(at + text.size() + 2);
  char* const to = out.data() + at + 1;
  to[-1] = '"';
  const std::size_t plain = copyPlain(text, to);
  if (plain == text.size()) {
    to[plain] = '"';
    return;
  }
  out.resize(at + 1 + plain);
  std::size_t plainFrom = plain;
  bool beyondAscii = false;  // the text since plainFrom holds a unit past ASCII
  // The text since plainFrom as UTF-8: copied unit by unit when it is ASCII.
  auto flush = [&](std::size_t upTo) {
    const std::u16string_view run = text.substr(plainFrom, upTo - plainFrom);
    if (beyondAscii) {
      out += utf16ToUtf8(run);
    } else {
      for (const char16_t c : run) out += static_cast<char>(c);
    }
    beyondAscii = false;
  };
  for (std::size_t i = plain; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0x80) beyondAscii = true;
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;  // a proper pair: written as UTF-8 with its neighbours
      continue;
    }
    const char* escape = nullptr;
    switch (c) {
      case u'"':
        escape = "\\\"";
        break;
      case u'\\':
        escape = "\\\\";
        break;
      case u'\n':
        escape = "\\n";
        break;
      case u'\r':
        escape = "\\r";
        break;
      case u'\t':
        escape = "\\t";
        break;
      case u'\b':
        escape = "\\b";
        break;
      case u'\f':
        escape = "\\f";
        break;
      default:
        break;
    }
    if (escape || c < 0x20 || high || low) {
      flush(i);
      if (escape) {
        out += escape;
      } else {
        appendEscape(out, c);
      }
      plainFrom = i + 1;
    }
  }
  flush(text.size());
  out += '"';
}

namespace {

// jsonArray(texts) appended to `out`.
void appendJsonArray(std::string& out, const std::vector<std::u16string>& texts) {
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    appendJsonString(out, texts[i]);
  }
  out += ']';
}

}  // namespace

std::string jsonArray(const std::vector<std::u16string>& texts) {
  std::string out;
  appendJsonArray(out, texts);
  return out;
}

namespace {

// "  \"name\": [texts],\n" appended to `doc`.
void appendField(std::string& doc, const char* name, const std::vector<std::u16string>& texts) {
  doc += "  \"";
  doc += name;
  doc += "\": ";
  appendJsonArray(doc, texts);
  doc += ",\n";
}

}  // namespace

std::string jsonHead(const SurveySession& session) {
  const SurveyState& state = session.state();
  // The whole report is built in one buffer and written at once: a string
  // and a stream insertion per text cost more than the texts themselves.
  std::string doc;
  doc += "{\n";
  doc += "  \"base\": ";
  appendJsonString(doc, state.KIJUNDIR);
  doc += ",\n";
  appendField(doc, "pages", state.pageList.items().items());
  appendField(doc, "selected", state.pageList.items().selectedItems());
  appendField(doc, "markers", state.markerColumn.items());
  appendField(doc, "missing", session.missingPages());
  appendField(doc, "linked", state.linkedList.items());
  doc += "  \"broken\": [";
  for (std::size_t i = 0; i < state.brokenLinks.size(); ++i) {
    doc += i ? ",\n    " : "\n    ";
    doc += "{\"page\": ";
    appendJsonString(doc, state.brokenLinkPages.at(i));
    doc += ", \"link\": ";
    appendJsonString(doc, state.brokenLinks.at(i));
    doc += "}";
  }
  doc += state.brokenLinks.empty() ? "],\n" : "\n  ],\n";
  return doc;
}

void writeJson(const SurveySession& session, std::string head, std::ostream& out) {
  const SurveyState& state = session.state();
  std::string doc = std::move(head);
  appendField(doc, "files", state.folderFileList.items().items());
  appendField(doc, "orphans", state.orphans.items());
  doc += "  \"counts\": {\"linked\": ";
  doc += toNativeName(state.linkedCount);
  doc += ", \"files\": ";
  doc += toNativeName(state.fileCount);
  doc += "}\n";
  doc += "}\n";
  out.write(doc.data(), static_cast<std::streamsize>(doc.size()));
}

}  // namespace sweepkit::report
