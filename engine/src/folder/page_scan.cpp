#include "folder/page_scan.h"

#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <type_traits>

#include "folder/word_search.h"
#include "hash/seeded_hash.h"
#include "sweepkit/error.h"
#include "sweepkit/expand.h"
#include "sweepkit/page_marker.h"
#include "sweepkit/page_text.h"
#include "sweepkit/text.h"
#include "sweepkit/text_set.h"
#include "sweepkit/utf8.h"
#include "text/find_unit.h"

namespace sweepkit {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t npos = std::u16string_view::npos;

// Whether the `n` bytes at `a` and at `b` are the same, eight at a time:
// for the short texts compared here a library call costs more than the
// comparison. Reads no byte outside either run.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  std::uint64_t x, y;
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  // The last eight bytes, overlapping those compared already.
  std::memcpy(&x, a + n - 8, 8);
  std::memcpy(&y, b + n - 8, 8);
  return x == y;
}

inline bool sameBytes(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
}

// Finds a unit at or after positions that only ever grow, remembering the
// last answer, so a pass over a text costs time linear in the text even when
// the unit is missing from the rest of it.
template <class Char>
class ForwardFinder {
 public:
  using View = std::basic_string_view<Char>;
  ForwardFinder(View text, Char unit) : m_finder(text, unit) {}

  // The first occurrence at or after `from`, or npos. REQUIRES: `from` never decreases.
  std::size_t find(std::size_t from) {
    if (m_exhausted) return npos;
    if (m_last != npos && m_last >= from) return m_last;
    m_last = m_finder.find(from);
    if (m_last == npos) m_exhausted = true;
    return m_last;
  }

 private:
  UnitFinder<Char> m_finder;
  std::size_t m_last = npos;
  bool m_exhausted = false;
};

// The four keywords of the extraction passes, in pass order.
constexpr std::array<std::string_view, 4> kKeywords = {
    "src=", "onmouseover=", "href=", "background="};

// Which keyword, plus one, ends in each byte followed by "=" (0: none): the
// keywords differ in their letter before the "=", so it picks the one keyword
// to compare in full.
constexpr std::array<std::uint8_t, 256> kKeywordByLetter = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t k = 0; k < kKeywords.size(); ++k) {
    const std::string_view word = kKeywords[k];
    table[static_cast<unsigned char>(word[word.size() - 2])] = static_cast<std::uint8_t>(k + 1);
  }
  return table;
}();
static_assert(
    [] {
      std::size_t marked = 0;
      for (const std::uint8_t k : kKeywordByLetter) marked += k != 0;
      return marked == kKeywords.size();
    }(),
    "each keyword needs its own letter before its \"=\"");

// Where each keyword starts in a text, in order, found in one sweep over its
// "=" signs (every keyword ends in one) instead of one search per keyword.
struct KeywordPlaces {
  std::array<std::vector<std::size_t>, kKeywords.size()>& at;

  // Fills `places`, emptied first (its room is kept for the next text).
  template <class Char>
  KeywordPlaces(std::basic_string_view<Char> text,
                std::array<std::vector<std::size_t>, kKeywords.size()>& places)
      : at(places) {
    for (std::vector<std::size_t>& list : at) list.clear();
    forEachUnit(text, Char('='), [&](std::size_t eq) {
      if (eq == 0) return;
      const auto before = static_cast<std::make_unsigned_t<Char>>(text[eq - 1]);
      if (before >= 0x80 || kKeywordByLetter[before] == 0) return;
      const std::size_t k = kKeywordByLetter[before] - 1u;
      const std::string_view word = kKeywords[k];
      const std::size_t n = word.size();
      if (eq + 1 < n) return;
      const std::size_t start = eq + 1 - n;
      bool same;
      if constexpr (std::is_same_v<Char, char>) {
        same = sameBytes(text.data() + start, word.data(), n - 2);
      } else {
        std::size_t i = 0;
        while (i + 2 < n && text[start + i] == Char(word[i])) ++i;
        same = i + 2 == n;
      }
      if (same) at[k].push_back(start);
    });
  }
};

// The places of one keyword, asked for at positions that only ever grow.
class PlaceCursor {
 public:
  explicit PlaceCursor(const std::vector<std::size_t>& places) : m_places(places) {}
  // The first place at or after `from`, or npos. REQUIRES: `from` never decreases.
  std::size_t find(std::size_t from) {
    while (m_next < m_places.size() && m_places[m_next] < from) ++m_next;
    return m_next < m_places.size() ? m_places[m_next] : npos;
  }

 private:
  const std::vector<std::size_t>& m_places;
  std::size_t m_next = 0;
};

// One extraction pass: after each keyword (kKeywords[k], found at `places`),
// cut through the next double quote and take the text up to the following
// one; the handler pass instead cuts through the next double quote, ",", and
// single quote, and takes the text up to the next single quote (which stays
// for the next search).
template <class Char, typename Sink>
void extractPass(std::basic_string_view<Char> text, std::size_t k, const KeywordPlaces& places,
                 bool handler, Sink& out) {
  using View = std::basic_string_view<Char>;
  const std::size_t keywordSize = kKeywords[k].size();
  const Char dq = '"', cm = ',', sq = '\'';
  PlaceCursor keywords(places.at[k]);
  ForwardFinder<Char> dquote(text, dq);
  ForwardFinder<Char> comma(text, cm);
  ForwardFinder<Char> squote(text, sq);
  auto cutThrough = [](ForwardFinder<Char>& finder, std::size_t& pos) {
    const std::size_t at = finder.find(pos);
    if (at != npos) pos = at + 1;
  };
  std::size_t pos = 0;
  for (std::size_t at = keywords.find(pos); at != npos; at = keywords.find(pos)) {
    pos = at + keywordSize;
    cutThrough(dquote, pos);
    if (handler) {
      cutThrough(comma, pos);
      cutThrough(squote, pos);
      const std::size_t end = squote.find(pos);
      out(end == npos ? View() : text.substr(pos, end - pos));
    } else {
      const std::size_t end = dquote.find(pos);
      out(end == npos ? View() : text.substr(pos, end - pos));
      if (end != npos) pos = end + 1;
    }
  }
}

template <class Char, typename Sink>
void extractAll(std::basic_string_view<Char> expanded, Sink& out,
                std::array<std::vector<std::size_t>, kKeywords.size()>& room) {
  const KeywordPlaces places(expanded, room);
  for (std::size_t k = 0; k < kKeywords.size(); ++k) {
    extractPass(expanded, k, places, kKeywords[k] == "onmouseover=", out);
  }
}

// Appends to `out` the page-text form of `value`, bytes of a page's well-formed
// UTF-8 cut between two ASCII characters that are not line breaks: decoded,
// with every CR LF, lone CR and lone LF made CR LF, as decodePageText does.
void appendValueText(std::string_view value, std::u16string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const auto* const end = p + value.size();
  // Most values are plain ASCII, widened as they stand.
  unsigned char any = 0;
  bool lineBreak = false;
  for (const unsigned char c : value) {
    any |= c;
    lineBreak |= c == '\r' || c == '\n';
  }
  if (any < 0x80 && !lineBreak) {
    out.append(p, end);
    return;
  }
  out.reserve(out.size() + value.size());
  while (p < end) {
    const unsigned char c = *p;
    if (c >= 0x80) {
      char32_t cp;
      const std::size_t len = utf8SequenceAt(p, end, &cp);
      if (len == 0) {  // cannot happen on well-formed bytes; decode as the page text would
        out.push_back(u'\uFFFD');
        ++p;
        continue;
      }
      writeUtf16(cp, std::back_inserter(out));
      p += len;
    } else if (c == '\r' || c == '\n') {
      out.append(u"\r\n");
      p += (c == '\r' && end - p >= 2 && p[1] == '\n') ? 2 : 1;
    } else {
      out.push_back(c);
      ++p;
    }
  }
}

// The marker as UTF-8 bytes when its test on a page text gives the same answer
// as a search of the page's UTF-8 bytes: it names no line break (the text's
// breaks are rewritten), no NUL (the text ends at one) and no lone surrogate.
std::optional<std::string> byteMarker(std::u16string_view marker) {
  if (marker.find_first_of(u"\r\n\0"sv) != npos || hasLoneSurrogate(marker)) return std::nullopt;
  return utf16ToUtf8(marker);
}

// The slot of `value` among the recently met values of a page: a cheap hash
// of its length and of eight bytes at its start, middle and end, read as
// words rather than byte by byte. Values alike in those bytes only share a
// slot.
std::size_t recentSlotOf(std::string_view value) {
  const std::size_t n = value.size();
  std::uint64_t head = 0, middle = 0, tail = 0;
  if (n >= 8) {
    std::memcpy(&head, value.data(), 8);
    std::memcpy(&middle, value.data() + n / 2 - 4, 8);
    std::memcpy(&tail, value.data() + n - 8, 8);
  } else if (n > 0) {
    std::memcpy(&head, value.data(), n);
  }
  const std::uint64_t mixed = (head * 0x9E3779B97F4A7C15u) ^ (middle * 0xC2B2AE3D27D4EB4Fu) ^
                              (tail * 0x165667B19E3779F9u) ^ (n * 0xD6E8FEB86659FD93u);
  return static_cast<std::size_t>((mixed ^ (mixed >> 29)) * 0xBF58476D1CE4E5B9u >> 56);
}

// The key of a decoded page's value (see PageValues) in `key`.
void keyOfText(std::u16string_view text, std::string& key) {
  key.clear();
  if (!hasLoneSurrogate(text)) {
    key = utf16ToUtf8(text);
    return;
  }
  key.push_back('\xFF');
  key.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// The filter of the plain scans: it leaves out nothing by key; by text it
// keeps a value when `seen` did not hold it, and adds it.
struct SeenFilter {
  TextSet& seen;
  static constexpr bool kByKey = false;
  static constexpr bool kTextHashes = true;
  void byKey(const PageValues&, std::vector<char>&) const {}
  bool byText(std::u16string_view text, std::uint64_t hash) const {
    return seen.insert(text, hash);
  }
};

// The links of `values` that the filter keeps, in pass order: first by their
// keys (filter.byKey clears keep[i] of those it leaves out), then, decoded by
// `textOf(i, link)`, by their texts (filter.byText). Only the values kept by
// key are decoded, and hashed as texts where the filter wants (kTextHashes).
template <typename Filter, typename TextOf>
void takeKept(const PageValues& values, Filter& filter, std::vector<char>& keep, TextOf textOf,
              std::u16string& link, PageLinks& result) {
  keep.assign(values.values.size(), 1);
  filter.byKey(values, keep);
  for (std::size_t i = 0; i < values.values.size(); ++i) {
    if (keep[i]) {
      link.clear();
      textOf(i, link);
      const std::uint64_t hash = Filter::kTextHashes ? TextSet::hashOf(link) : 0;
      if (filter.byText(link, hash)) {
        result.links.emplace_back(link);
        if (Filter::kTextHashes) result.hashes.push_back(hash);
        continue;
      }
    }
    result.repeatsLeftOut = true;
  }
}

// The marker test of `pageText` and the links of its range-expanded form that
// `filter` keeps, in pass order; the others are left out.
template <typename Filter>
PageLinks scanText(std::u16string_view pageText, std::u16string_view marker, Filter& filter,
                   ScanScratch& scratch) {
  PageLinks result;
  result.markerFound = containsMarker(pageText, marker);
  // A text met again in the same page is always dropped by registration (its
  // first occurrence listed it, or found it listed or a page), so only the
  // first occurrence of each goes on, taken as the passes produce it; this
  // keeps the registration, which runs in turn, to the page's distinct links,
  // and memory to them rather than to every value of the expanded text.
  PageValues& values = scratch.values;
  values.clear();
  scratch.texts.clear();
  scratch.textEnds.clear();
  auto sink = [&](std::u16string_view link) {
    scratch.texts.append(link);
    scratch.textEnds.push_back(scratch.texts.size());
    if constexpr (Filter::kByKey) {
      keyOfText(link, scratch.key);
      values.add(scratch.key, keyHashOf(scratch.key));
    } else {
      values.add({}, 0);
    }
  };
  extractAll(std::u16string_view(KAKUTYO(pageText, kMaxShorthandGrowth)), sink, scratch.places);
  auto textOf = [&](std::size_t i, std::u16string& link) {
    const std::size_t start = i == 0 ? 0 : scratch.textEnds[i - 1];
    link.append(std::u16string_view(scratch.texts).substr(start, scratch.textEnds[i] - start));
  };
  takeKept(values, filter, scratch.keep, textOf, scratch.link, result);
  return result;
}

// scanText(decodePageText(bytes), marker, filter), the same to the last value.
// A page of well-formed UTF-8 is scanned as bytes: every character the marker
// test (see byteMarker), the expansion and the passes look for is ASCII and no
// line break, and in UTF-8 an ASCII byte is always that character, so each
// search finds in the bytes just what it finds in the page text, and each value
// is the page text's value once decoded. Any other page is decoded first.
template <typename Filter>
PageLinks scanBytes(std::string_view bytes, std::u16string_view marker, Filter& filter,
                    ScanScratch& scratch) {
  std::string_view text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const bool utf16 = text.size() == bytes.size() &&
                     (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF");
  const std::optional<std::string> markerBytes = byteMarker(marker);
  if (utf16 || !markerBytes || !isWellFormedUtf8(text)) {
    return scanText(decodePageText(bytes), marker, filter, scratch);
  }
  text = text.substr(0, text.find('\0'));  // the page text ends at its first NUL

  PageLinks result;
  result.markerFound = !markerBytes->empty() && text.find(*markerBytes) != npos;
  // Values met lately, by a cheap hash of their bytes, one to a slot: a value
  // whose very bytes sit in its slot was seen, and needs no keyed hashing or
  // look-up again. Colliding values only push each other out, so no page can
  // make this slower than going without.
  std::array<std::string_view, 256> recent{};
  PageValues& values = scratch.values;
  values.clear();
  auto sink = [&](std::string_view value) {
    std::string_view& slot = recent[recentSlotOf(value)];
    if (slot.data() != nullptr && sameBytes(slot, value)) {
      result.repeatsLeftOut = true;
      return;
    }
    slot = value;
    values.add(value, Filter::kByKey ? keyHashOf(value) : 0);
  };
  KAKUTYO(text, kMaxShorthandGrowth, scratch.expanded);
  extractAll(std::string_view(scratch.expanded), sink, scratch.places);
  auto textOf = [&](std::size_t i, std::u16string& link) { appendValueText(values.key(i), link); };
  takeKept(values, filter, scratch.keep, textOf, scratch.link, result);
  return result;
}

// The filter of the read-ahead's workers: a value is left out by its key when
// SentTexts tells that a page before it carries it; `since` is the earliest
// such page.
struct SentFilter {
  SentTexts& sent;
  const std::atomic<std::size_t>& lastNotRegistered;
  std::size_t index;
  std::vector<std::uint32_t>& order;
  std::size_t since;
  static constexpr bool kByKey = true;
  static constexpr bool kTextHashes = false;
  void byKey(const PageValues& values, std::vector<char>& keep) {
    since = sent.claimPage(values, index, lastNotRegistered.load(), keep, order);
  }
  static bool byText(std::u16string_view, std::uint64_t) { return true; }
};

}  // namespace

std::uint64_t keyHashOf(std::string_view key) {
  static const SeededHash hash = SeededHash::random();
  return hash(key.data(), key.size());
}

std::u16string shorthandsTooLargeMessage(std::u16string_view path) {
  return u"ファイル " + std::u16string(path) + u" は範囲の略記が多すぎて調べられません。";
}

void extractLinks(std::u16string_view expanded, std::vector<std::u16string>& out) {
  auto sink = [&](std::u16string_view link) { out.emplace_back(link); };
  std::array<std::vector<std::size_t>, kKeywords.size()> places;
  extractAll(expanded, sink, places);
}

PageLinks scanPageText(std::u16string_view pageText, std::u16string_view marker) {
  TextSet seen;
  return scanPageText(pageText, marker, seen);
}

PageLinks scanPageText(std::u16string_view pageText, std::u16string_view marker, TextSet& seen) {
  SeenFilter filter{seen};
  ScanScratch scratch;
  return scanText(pageText, marker, filter, scratch);
}

PageLinks scanPageFile(std::string_view bytes, std::u16string_view marker) {
  TextSet seen;
  return scanPageFile(bytes, marker, seen);
}

PageLinks scanPageFile(std::string_view bytes, std::u16string_view marker, TextSet& seen) {
  SeenFilter filter{seen};
  ScanScratch scratch;
  return scanBytes(bytes, marker, filter, scratch);
}

PageReadAhead::PageReadAhead(FileSystem& fs, std::vector<std::u16string> paths,
                             std::u16string marker, unsigned threads, std::size_t window,
                             std::uint64_t maxBytes, std::size_t batch)
    : m_fs(fs),
      m_paths(std::move(paths)),
      m_marker(std::move(marker)),
      m_window(window == 0 ? 1 : window),
      m_batch(batch == 0 ? 1 : batch),
      m_results(m_paths.size()),
      m_bytes(m_paths.size()),
      m_maxBytes(maxBytes) {
  for (unsigned t = 0; t < threads; ++t) m_threads.emplace_back([this] { work(); });
}

PageReadAhead::~PageReadAhead() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_room.notify_all();
  m_ready.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

SentTexts::SentTexts() : m_shards(std::make_unique<Shard[]>(kShards)) {}

std::size_t SentTexts::claimPage(const PageValues& values, std::size_t page,
                                 std::size_t invalidThrough, std::vector<char>& keep,
                                 std::vector<std::uint32_t>& order) {
  std::size_t since = page;
  const std::size_t n = values.values.size();
  if (n == 0 || page >= UINT32_MAX) return since;  // a page past that is not noted
  // The values by shard, each shard's in pass order, so each shard is locked
  // once a page, and a text met twice in the page is claimed first where it
  // comes first.
  auto shardOf = [](std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kShardBits));
  };
  std::array<std::uint32_t, kShards + 1> start{};
  for (const PageValues::Value& v : values.values) ++start[shardOf(v.hash) + 1];
  for (std::size_t s = 0; s < kShards; ++s) start[s + 1] += start[s];
  order.resize(n);
  {
    std::array<std::uint32_t, kShards> fill{};
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t s = shardOf(values.values[i].hash);
      order[start[s] + fill[s]++] = static_cast<std::uint32_t>(i);
    }
  }
  for (std::size_t s = 0; s < kShards; ++s) {
    if (start[s] == start[s + 1]) continue;
    Shard& shard = m_shards[s];
    std::lock_guard<std::mutex> lock(shard.mutex);
    // The table and its keys are larger than the caches: the first slots of
    // the shard's values are loaded together, then the keys those slots point
    // at, so the look-ups below wait for memory once rather than twice a value.
#if defined(__GNUC__) || defined(__clang__)
    if (!shard.slots.empty()) {
      const std::size_t mask = shard.slots.size() - 1;
      auto slotOf = [&](std::size_t at) -> const Slot& {
        return shard.slots[static_cast<std::size_t>(values.values[order[at]].hash >> 1) & mask];
      };
      for (std::size_t at = start[s]; at < start[s + 1]; ++at) __builtin_prefetch(&slotOf(at));
      for (std::size_t at = start[s]; at < start[s + 1]; ++at) {
        const Slot& slot = slotOf(at);
        const auto check = static_cast<std::uint32_t>(values.values[order[at]].hash >> 32);
        if (slot.pagePlusOne != 0 && slot.check == check) {
          __builtin_prefetch(shard.keys.data() + slot.offset);
        }
      }
    }
#endif
    for (std::size_t at = start[s]; at < start[s + 1]; ++at) {
      const std::size_t i = order[at];
      const std::size_t carrier =
          claimIn(shard, values.key(i), values.values[i].hash, page, invalidThrough);
      if (carrier != SIZE_MAX) {
        keep[i] = 0;
        since = std::min(since, carrier);
      }
    }
  }
  return since;
}

std::size_t SentTexts::claimIn(Shard& shard, std::string_view key, std::uint64_t hash,
                               std::size_t page, std::size_t invalidThrough) {
  const auto check = static_cast<std::uint32_t>(hash >> 32);
  const auto first = [](std::uint64_t h, std::size_t mask) {
    return static_cast<std::size_t>(h >> 1) & mask;
  };
  std::size_t mask = shard.slots.size() - 1;
  std::size_t at = first(hash, mask);
  if (!shard.slots.empty()) {
    for (;; at = (at + 1) & mask) {
      Slot& s = shard.slots[at];
      if (s.pagePlusOne == 0) break;
      if (s.check == check && s.length == key.size() &&
          sameBytes(shard.keys.data() + s.offset, key.data(), key.size())) {
        const std::size_t carrier = s.pagePlusOne - 1;
        const bool valid = invalidThrough == SIZE_MAX || carrier > invalidThrough;
        if (valid && carrier <= page) return carrier;
        // A later page's result carries it, or one that may not be registered:
        // this page carries it now.
        if (!valid || page < carrier) s.pagePlusOne = static_cast<std::uint32_t>(page + 1);
        return SIZE_MAX;
      }
    }
  }
  if (shard.size + 1 > kMaxTexts / kShards ||
      shard.keys.size() + key.size() > kMaxBytes / kShards) {
    return SIZE_MAX;  // full: sent without being held
  }
  if ((shard.size + 1) * 4 > shard.slots.size() * 3) {
    // The slots keep no whole hash: each key's is taken again to place it.
    std::vector<Slot> slots(shard.slots.empty() ? 64 : shard.slots.size() * 2);
    mask = slots.size() - 1;
    for (const Slot& old : shard.slots) {
      if (old.pagePlusOne == 0) continue;
      std::size_t to = first(keyHashOf(shard.keyOf(old)), mask);
      while (slots[to].pagePlusOne != 0) to = (to + 1) & mask;
      slots[to] = old;
    }
    shard.slots.swap(slots);
    at = first(hash, mask);
    while (shard.slots[at].pagePlusOne != 0) at = (at + 1) & mask;
  }
  Slot& slot = shard.slots[at];
  slot.check = check;
  slot.pagePlusOne = static_cast<std::uint32_t>(page + 1);
  slot.offset = static_cast<std::uint32_t>(shard.keys.size());
  slot.length = static_cast<std::uint32_t>(key.size());
  shard.keys.append(key);
  ++shard.size;
  return SIZE_MAX;
}

void PageReadAhead::work() {
  ScanScratch scratch;  // room kept from page to page
  for (;;) {
    // A run of pages in a row, so the workers meet at the lock once a run
    // instead of once a page.
    std::size_t first, end;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      waitForRoom(
          lock,
          [&] { return m_stop || m_next >= m_paths.size() || m_next < m_consumer + m_window; },
          m_waitingForRun);
      if (m_stop || m_next >= m_paths.size()) return;
      first = m_next;
      end = std::min(m_paths.size(), first + m_batch);
      m_next = end;
    }
    for (std::size_t index = first; index < end; ++index) {
      if (!workOn(index, index + 1 == end, scratch)) return;
      scratch.trim();
    }
  }
}

template <typename Ready>
void PageReadAhead::waitForRoom(std::unique_lock<std::mutex>& lock, Ready ready,
                                std::size_t& waiting) {
  if (ready()) return;
  // The consumer's page may wait for this worker's wake-up (see workOn).
  if (m_consumerWaits && m_results[m_consumer].has_value()) m_ready.notify_one();
  ++waiting;
  m_room.wait(lock, ready);
  --waiting;
}

bool PageReadAhead::roomMade() const {
  return m_waitingForBytes > 0 || (m_waitingForRun > 0 && m_next < m_consumer + m_window);
}

bool PageReadAhead::workOn(std::size_t index, bool runEnds, ScanScratch& scratch) {
  // The page is read once there is room for its size in the allowance; one
  // whose size cannot be told counts as the whole allowance.
  struct Admission {
    std::size_t index;
    std::uint64_t expected = 0;
    bool stopped = false;
  } admission{index};
  const std::function<bool(std::optional<std::uint64_t>)> admit =
      [this, &admission](std::optional<std::uint64_t> size) {
        const std::size_t page = admission.index;
        const std::uint64_t expected = size.value_or(m_maxBytes);
        std::unique_lock<std::mutex> lock(m_mutex);
        waitForRoom(
            lock,
            [&] {
              return m_stop || page < m_released || page == m_consumer ||
                     (m_bytesInFlight <= m_maxBytes && expected <= m_maxBytes - m_bytesInFlight);
            },
            m_waitingForBytes);
        admission.stopped = m_stop;
        // Not read when the consumer went past it (a missing page).
        if (m_stop || page < m_released) return false;
        m_bytes[page] = expected;
        m_bytesInFlight += expected;
        admission.expected = expected;
        return true;
      };
  Result result;
  try {
    std::optional<std::string> read = m_fs.readFileAdmitted(m_paths[index], admit);
    if (!read) return !admission.stopped;
    std::string& bytes = *read;
    const std::uint64_t expected = admission.expected;
    if (bytes.size() != expected) {  // the file changed since: count what was read
      std::lock_guard<std::mutex> lock(m_mutex);
      if (index >= m_released) {
        const bool less = bytes.size() < m_bytes[index];
        m_bytesInFlight = m_bytesInFlight - m_bytes[index] + bytes.size();
        m_bytes[index] = bytes.size();
        if (less) m_room.notify_all();
      }
    }
    // A text that an earlier page's result carries is left out; repeatsSince
    // is the earliest such page. Pages up to the last one not registered are
    // not relied on (one found so after a text was left out only makes the
    // consumer scan this page itself).
    SentFilter filter{m_sent, m_lastNotRegistered, index, scratch.order, index};
    result.links = scanBytes(bytes, m_marker, filter, scratch);
    const std::size_t since = filter.since;
    result.repeatsSince = since;
    result.ok = true;
  } catch (...) {
    result = Result{};  // the consumer reads the page again and reports what it finds
  }
  // A waiting consumer is woken once its page and the next few are ready, so
  // it takes them in one go rather than sleeping and waking once a page; and
  // at the latest when this worker ends its run or waits itself.
  constexpr std::size_t kReadyTogether = 8;
  bool wanted;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= m_released) m_results[index] = std::move(result);
    wanted = m_consumerWaits && m_results[m_consumer].has_value() &&
             (runEnds || index + 1 >= m_consumer + kReadyTogether);
  }
  if (wanted) m_ready.notify_one();
  return true;
}

void PageReadAhead::release(std::size_t end) {
  for (; m_released < end; ++m_released) {
    m_bytesInFlight -= m_bytes[m_released];
    m_bytes[m_released] = 0;
    m_results[m_released].reset();
  }
}

void PageReadAhead::pageNotRegistered(std::size_t index) {
  std::size_t last = m_lastNotRegistered.load();
  while ((last == SIZE_MAX || last < index) &&
         !m_lastNotRegistered.compare_exchange_weak(last, index)) {
  }
}

PageReadAhead::Result PageReadAhead::take(std::size_t index) {
  std::unique_lock<std::mutex> lock(m_mutex);
  release(index);  // pages the consumer skipped (found missing) are not taken
  m_consumer = index;
  if (!m_results[index].has_value()) {
    // The window moved on, and the page waited for may always be read.
    if (roomMade()) m_room.notify_all();
    m_consumerWaits = true;
    m_ready.wait(lock, [&] { return m_results[index].has_value(); });
    m_consumerWaits = false;
  }
  Result result = std::move(*m_results[index]);
  release(index + 1);
  const bool wake = roomMade();
  lock.unlock();
  if (wake) m_room.notify_all();
  return result;
}

}  // namespace sweepkit
