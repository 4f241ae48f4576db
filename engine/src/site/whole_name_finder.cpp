#include "site/whole_name_finder.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define SWEEPKIT_NAME_BITS_SSE2 1
#endif

#include "hash/text_map.h"
#include "site/markup_chars.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/site_markup.h"
#include "text/find_unit.h"

namespace sweepkit::site {
namespace {

using View = std::u16string_view;
constexpr std::uint32_t kNone = TextMap::kNone;
// Lengths up to this are filtered by a bit per length; longer names are
// probed without the filter.
constexpr std::size_t kLengthBits = 1024;

// The places a decoding changes, each as [start, end): every maximal run of
// percent escapes, and every "&" with what may follow it as a character
// reference (a run of letters, digits and "#", and the one character read
// after it).
std::vector<std::pair<std::size_t, std::size_t>> percentEscapeRuns(View text) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  const std::size_t n = text.size();
  auto escapeAt = [&](std::size_t i) {
    return i + 2 < n && text[i] == u'%' && markup::hexValue(text[i + 1]) >= 0 &&
           markup::hexValue(text[i + 2]) >= 0;
  };
  for (std::size_t at = findUnit(text, u'%'); at != View::npos; at = findUnit(text, u'%', at + 1)) {
    if (!escapeAt(at)) continue;
    const std::size_t start = at;
    while (escapeAt(at)) at += 3;
    runs.emplace_back(start, at);
    if (at >= n) break;
    --at;  // the find goes on at `at`
  }
  return runs;
}

std::vector<std::pair<std::size_t, std::size_t>> ampersands(View text, bool* anyReference) {
  std::vector<std::pair<std::size_t, std::size_t>> places;
  const std::size_t n = text.size();
  *anyReference = false;
  for (std::size_t at = findUnit(text, u'&'); at != View::npos; at = findUnit(text, u'&', at + 1)) {
    if (at + 1 < n) {
      const char16_t c = text[at + 1];
      if (c == u'#' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) *anyReference = true;
    }
    std::size_t end = at + 1;
    while (end < n && (markup::isAlnum(text[end]) || text[end] == u'#')) ++end;
    places.emplace_back(at, std::min(n, end + 1));
  }
  return places;
}

// Calls search(window) for each part of `text` that a name changed by a
// decoding can stand in: the places widened by `margin` on each side and
// then to the nearest character that is no name character, merged where they
// meet. Each part starts at the text's start or right after such a
// character and ends at its end or right before one.
template <typename Search>
void forEachWindow(View text, const std::vector<std::pair<std::size_t, std::size_t>>& places,
                   std::size_t margin, const Search& search) {
  const std::size_t n = text.size();
  std::size_t from = 0, to = 0;
  bool open = false;
  for (const auto& [start, end] : places) {
    std::size_t a = start > margin ? start - margin : 0;
    while (a > 0 && isNameCharacter(text[a - 1])) --a;
    std::size_t b = std::min(n, end + margin);
    while (b < n && isNameCharacter(text[b])) ++b;
    if (open && a < to) {
      to = std::max(to, b);
      continue;
    }
    if (open) search(text.substr(from, to - from));
    from = a;
    to = b;
    open = true;
  }
  if (open) search(text.substr(from, to - from));
}

}  // namespace

bool detail::isNameCharacterBeyondAscii(char16_t c) {
  switch (c) {
    case 0x00A0:  // no-break space
    case 0x00AB:  // guillemets
    case 0x00BB:
    case 0x3000:  // ideographic space
    case 0x3001:  // 、
    case 0x3002:  // 。
    case 0xFF0C:  // ，
    case 0xFF0E:  // ．
    case 0xFF08:  // （
    case 0xFF09:  // ）
    case 0xFF3B:  // ［
    case 0xFF3D:  // ］
    case 0xFF1A:  // ：
    case 0xFF1B:  // ；
    case 0xFF01:  // ！
    case 0xFF1F:  // ？
    case 0xFF0F:  // ／
    case 0xFEFF:  // byte order mark
      return false;
    default:
      break;
  }
  if (c >= 0x2000 && c <= 0x200B) return false;  // spaces
  if (c >= 0x2018 && c <= 0x201F) return false;  // quotation marks
  if (c >= 0x3008 && c <= 0x3011) return false;  // 〈〉《》「」『』【】
  if (c >= 0x3014 && c <= 0x301F) return false;  // 〔〕 and the like
  return true;
}

namespace {

#ifdef SWEEPKIT_NAME_BITS_SSE2
// All ones in each unit of `x` within [lo, hi], compared without sign.
inline __m128i unitsWithin(__m128i x, char16_t lo, char16_t hi) {
  const __m128i offset = _mm_sub_epi16(x, _mm_set1_epi16(static_cast<short>(lo)));
  const __m128i beyond = _mm_subs_epu16(offset, _mm_set1_epi16(static_cast<short>(hi - lo)));
  return _mm_cmpeq_epi16(beyond, _mm_setzero_si128());
}

// For eight units: all ones where the unit is a name character for certain
// (`name`), and where only isNameCharacterBeyondAscii can tell (`unsure`).
inline void classifyUnits(__m128i x, __m128i* name, __m128i* unsure) {
  const __m128i letter = unitsWithin(_mm_or_si128(x, _mm_set1_epi16(0x20)), u'a', u'z');
  const __m128i digit = unitsWithin(x, u'0', u'9');
  const __m128i dashOrDot = unitsWithin(x, u'-', u'.');
  const __m128i underscore = _mm_cmpeq_epi16(x, _mm_set1_epi16(u'_'));
  const __m128i wide = unitsWithin(x, 0x3020, 0xFEFE);
  const __m128i ascii = unitsWithin(x, 0, 0x7F);
  *name = _mm_or_si128(_mm_or_si128(letter, digit),
                       _mm_or_si128(_mm_or_si128(dashOrDot, underscore), wide));
  *unsure = _mm_andnot_si128(_mm_or_si128(ascii, wide), _mm_set1_epi16(-1));
}
#endif

// Calls run(start, end) for each maximal run [start, end) of set bits in
// `bits` (from nameCharacterBits over a text of `n` units), in order: a few
// steps per run, none per unit.
template <typename Run>
void forEachRun(const std::vector<std::uint64_t>& bits, std::size_t n, const Run& run) {
  const std::size_t words = (n + 63) / 64;
  std::size_t start = 0;
  bool open = false;
  std::uint64_t before = 0;  // the last bit of the word before, as bit 0
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t set = bits[w];
    const std::uint64_t after = w + 1 < bits.size() ? bits[w + 1] & 1 : 0;
    std::uint64_t starts = set & ~((set << 1) | before);
    std::uint64_t ends = set & ~((set >> 1) | (after << 63));  // a run's last unit
    before = set >> 63;
    for (;;) {
      if (!open) {
        if (starts == 0) break;
        start = w * 64 + static_cast<std::size_t>(std::countr_zero(starts));
        starts &= starts - 1;
        open = true;
      }
      if (ends == 0) break;
      const std::size_t end = w * 64 + static_cast<std::size_t>(std::countr_zero(ends)) + 1;
      ends &= ends - 1;
      open = false;
      run(start, end);
    }
  }
}

// Calls place(p) for each p in [from, to] whose bit in `bits` is clear, in
// order. REQUIRES: to / 64 < bits.size().
template <typename Place>
void forEachClear(const std::vector<std::uint64_t>& bits, std::size_t from, std::size_t to,
                  const Place& place) {
  if (from > to) return;
  for (std::size_t w = from / 64; w <= to / 64; ++w) {
    std::uint64_t clear = ~bits[w];
    if (w == from / 64) clear &= ~std::uint64_t{0} << (from % 64);
    if (w == to / 64 && to % 64 != 63) clear &= (std::uint64_t{1} << (to % 64 + 1)) - 1;
    for (; clear != 0; clear &= clear - 1) {
      place(w * 64 + static_cast<std::size_t>(std::countr_zero(clear)));
    }
  }
}

// The set bits of `bits` that stand in a run of at least `minimum` set bits
// (1 to 64), found for all bits at once by shifting whole words: where the
// runs are short, as words of running text are, few are left to look at.
std::vector<std::uint64_t> runsOfAtLeast(std::vector<std::uint64_t> bits, std::size_t minimum) {
  const std::size_t words = bits.size();
  // bits[i] &= bits[i + k] for every bit i (k from 1 to 63); front to back,
  // so each word reads the next one before it changes.
  auto keepWhereAlsoAfter = [&](std::size_t k) {
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t next = w + 1 < words ? bits[w + 1] : 0;
      bits[w] &= (bits[w] >> k) | (next << (64 - k));
    }
  };
  // bits[i] |= bits[i - k] for every bit i (k from 1 to 63); back to front.
  auto addWhereSetBefore = [&](std::size_t k) {
    for (std::size_t w = words; w-- > 0;) {
      const std::uint64_t before = w > 0 ? bits[w - 1] : 0;
      bits[w] |= (bits[w] << k) | (before >> (64 - k));
    }
  };
  // First each place where `minimum` set bits start, by doubling the span
  // checked; then every bit those spans cover, the same way.
  std::size_t span = 1;
  for (; span * 2 <= minimum; span *= 2) keepWhereAlsoAfter(span);
  if (span < minimum) keepWhereAlsoAfter(minimum - span);
  span = 1;
  for (; span * 2 <= minimum; span *= 2) addWhereSetBefore(span);
  if (span < minimum) addWhereSetBefore(minimum - span);
  return bits;
}

}  // namespace

std::vector<std::uint64_t> nameCharacterBits(View text) {
  const std::size_t n = text.size();
  std::vector<std::uint64_t> bits(n / 64 + 1, 0);
  std::size_t i = 0;
#ifdef SWEEPKIT_NAME_BITS_SSE2
  for (; i + 16 <= n; i += 16) {
    const auto* at = reinterpret_cast<const __m128i*>(text.data() + i);
    __m128i nameLow, unsureLow, nameHigh, unsureHigh;
    classifyUnits(_mm_loadu_si128(at), &nameLow, &unsureLow);
    classifyUnits(_mm_loadu_si128(at + 1), &nameHigh, &unsureHigh);
    auto name = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(nameLow, nameHigh)));
    auto unsure =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(unsureLow, unsureHigh)));
    for (; unsure != 0; unsure &= unsure - 1) {
      const auto k = static_cast<std::size_t>(std::countr_zero(unsure));
      if (detail::isNameCharacterBeyondAscii(text[i + k])) name |= 1u << k;
    }
    bits[i / 64] |= static_cast<std::uint64_t>(name) << (i % 64);
  }
#endif
  for (; i < n; ++i) {
    if (isNameCharacter(text[i])) bits[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return bits;
}

struct WholeNameFinder::Table {
  TextMap numbers;  // folded name -> its number
  std::size_t longest = 0;
  // Names of name characters only: which lengths occur.
  std::bitset<kLengthBits> plainLengths;
  bool longPlain = false;
  std::size_t shortestPlain = SIZE_MAX;
  // Which folded characters begin and end them.
  std::bitset<65536> plainFirst;
  std::bitset<65536> plainLast;
  // Names holding other characters: their distinct lengths, and which folded
  // characters begin and end them.
  std::vector<std::size_t> mixedLengths;
  std::size_t longestMixed = 0;
  std::vector<bool> mixedFirst = std::vector<bool>(65536, false);
  std::vector<bool> mixedLast = std::vector<bool>(65536, false);

  // The number of `text` folded, or kNone.
  std::uint32_t probe(View text, std::u16string& buffer) const {
    assignLowerAscii(buffer, text);
    return numbers.find(buffer);
  }
};

WholeNameFinder::WholeNameFinder() : m_table(std::make_unique<Table>()) {}

WholeNameFinder::~WholeNameFinder() = default;

std::uint32_t WholeNameFinder::add(View name) {
  Table& t = *m_table;
  const std::u16string folded = lowerAscii(name);
  const auto next = static_cast<std::uint32_t>(t.numbers.size());
  const std::uint32_t number = t.numbers.insert(folded, next);
  if (number != next) return number;
  t.longest = std::max(t.longest, folded.size());
  if (!folded.empty()) {
    if (std::all_of(folded.begin(), folded.end(), isNameCharacter)) {
      if (folded.size() < kLengthBits) {
        t.plainLengths.set(folded.size());
      } else {
        t.longPlain = true;
      }
      t.shortestPlain = std::min(t.shortestPlain, folded.size());
      t.plainFirst.set(folded.front());
      t.plainLast.set(folded.back());
    } else {
      if (std::find(t.mixedLengths.begin(), t.mixedLengths.end(), folded.size()) ==
          t.mixedLengths.end()) {
        t.mixedLengths.push_back(folded.size());
        t.longestMixed = std::max(t.longestMixed, folded.size());
      }
      t.mixedFirst[folded.front()] = true;
      t.mixedLast[folded.back()] = true;
    }
  }
  return number;
}

std::uint32_t WholeNameFinder::names() const {
  return static_cast<std::uint32_t>(m_table->numbers.size());
}

void WholeNameFinder::search(View text, std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
                             const std::function<void(std::uint32_t)>& found) const {
  searchPart(text, stamps, stamp, found, Part{});
}

void WholeNameFinder::searchPart(View text, std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
                                 const std::function<void(std::uint32_t)>& found, Part part) const {
  const Table& t = *m_table;
  if (t.numbers.size() == 0) return;
  std::u16string buffer;
  auto report = [&](std::uint32_t name) {
    if (name == kNone || stamps[name] == stamp) return;
    stamps[name] = stamp;
    found(name);
  };
  // A run that some name of name characters could be: by its length and its
  // first and last characters.
  auto plainCandidate = [&](std::size_t start, std::size_t end) {
    const std::size_t length = end - start;
    return (length < kLengthBits ? t.plainLengths.test(length) : t.longPlain) &&
           t.plainFirst.test(lowerAscii(text[start])) &&
           t.plainLast.test(lowerAscii(text[end - 1]));
  };
  const std::size_t n = text.size();
  const std::vector<std::uint64_t> bits = nameCharacterBits(text);
  // Names of name characters only: each maximal run, and the run without the
  // dots that end a sentence ("see photo.jpg."). In a part, a run is decided
  // where its both ends are known: not when it ends the part before the last,
  // nor when it starts where earlier characters were left out.
  // Only runs as long as the shortest such name can hold one.
  const std::vector<std::uint64_t> longRuns =
      t.shortestPlain == SIZE_MAX ? std::vector<std::uint64_t>(bits.size(), 0)
                                  : runsOfAtLeast(bits, std::min<std::size_t>(t.shortestPlain, 64));
  forEachRun(longRuns, n, [&](std::size_t i, std::size_t end) {
    if (end < part.from || (end == n && !part.last) || (i == 0 && part.startCut)) return;
    if (plainCandidate(i, end)) report(t.probe(text.substr(i, end - i), buffer));
    std::size_t trimmed = end;
    while (trimmed > i && text[trimmed - 1] == u'.') --trimmed;
    if (trimmed != end && trimmed > i && plainCandidate(i, trimmed)) {
      report(t.probe(text.substr(i, trimmed - i), buffer));
    }
  });
  if (t.mixedLengths.empty()) return;
  // Names holding other characters: at every place such a name could end,
  // the text's end or a character that is no name character.
  const std::size_t lastEnd = part.last ? n : n - std::min<std::size_t>(n, 1);
  forEachClear(bits, std::max<std::size_t>(1, part.from), lastEnd, [&](std::size_t end) {
    if (!t.mixedLast[lowerAscii(text[end - 1])]) return;
    for (const std::size_t length : t.mixedLengths) {
      if (length > end) continue;
      const std::size_t start = end - length;
      if (start > 0 && ((bits[(start - 1) / 64] >> ((start - 1) % 64)) & 1)) continue;
      if (start == 0 && part.startCut) continue;
      if (!t.mixedFirst[lowerAscii(text[start])]) continue;
      report(t.probe(text.substr(start, length), buffer));
    }
  });
}

void WholeNameFinder::searchWithDecodedForms(
    View text, const std::function<std::u16string(std::string_view)>& legacy,
    std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
    const std::function<void(std::uint32_t)>& found) const {
  const Table& t = *m_table;
  if (t.numbers.size() == 0) return;
  search(text, stamps, stamp, found);
  // A name that stands whole in a decoded form but not in the text touches
  // a decoded place or the characters right beside it, and so lies within
  // its longest length of one.
  const std::size_t margin = t.longestMixed + 1;
  const auto runs = percentEscapeRuns(text);
  forEachWindow(text, runs, margin,
                [&](View window) { search(percentDecode(window, legacy), stamps, stamp, found); });
  bool anyReference = false;
  const auto places = ampersands(text, &anyReference);
  if (!anyReference) return;
  forEachWindow(text, places, margin, [&](View window) {
    search(decodeCharacterReferences(window), stamps, stamp, found);
  });
}

std::size_t WholeNameFinder::longestName() const { return m_table->longest; }

WholeNameFinder::PartSearch::PartSearch(const WholeNameFinder& finder,
                                        std::function<std::u16string(std::string_view)> legacy,
                                        std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
                                        std::function<void(std::uint32_t)> found)
    : m_finder(finder),
      m_legacy(std::move(legacy)),
      m_stamps(stamps),
      m_stamp(stamp),
      m_found(std::move(found)),
      m_keep(finder.longestName() + 1) {}

void WholeNameFinder::PartSearch::add(View part, bool last) {
  searchForm(m_raw, part, last, true);
  // A decoded form is searched only for parts that hold what it decodes;
  // elsewhere it reads as the part itself, which the search above covers.
  const bool percent = !percentEscapeRuns(part).empty();
  searchForm(m_percent, percent ? View(percentDecode(part, m_legacy)) : part, last, percent);
  bool references = false;
  ampersands(part, &references);
  searchForm(m_references, references ? View(decodeCharacterReferences(part)) : part, last,
             references);
}

void WholeNameFinder::PartSearch::searchForm(Form& form, View text, bool last, bool searched) {
  // The carry and the part as one text; matches ending in the carry were found before.
  std::u16string joined = form.carry;
  joined.append(text);
  // A form searched for the part before may have left a match at its end
  // undecided: it is decided now, whatever this part holds.
  if (searched || form.searchedBefore) {
    m_finder.searchPart(joined, m_stamps, m_stamp, m_found,
                        Part{form.carry.size(), last, form.cut});
  }
  form.searchedBefore = searched;
  if (joined.size() > m_keep) {
    form.cut = true;
    form.carry = joined.substr(joined.size() - m_keep);
  } else {
    form.carry = std::move(joined);
  }
}

}  // namespace sweepkit::site
