// The page scan's pure part: from a page text to its marker result and its
// link values in registration order, and a read-ahead that does this for many
// pages on worker threads while the survey registers links in page order.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sweepkit/file_system.h"
#include "sweepkit/text_set.h"

namespace sweepkit {

struct PageLinks {
  bool markerFound = false;
  // Pass 1 values, then pass 2, 3 and 4, each in page order; a value met
  // again later in the same page is left out (registration would drop it;
  // a read-ahead result may keep a few once its SentTexts is full).
  std::vector<std::u16string> links;
  // TextSet::hashOf of each link; empty in a read-ahead result, whose links
  // are registered without a look-up by their texts.
  std::vector<std::uint64_t> hashes;
  bool repeatsLeftOut = false;  // some value was left out, being seen already
};

// Appends the values of the four extraction passes ("src=", "onmouseover=",
// "href=", "background=") over the expanded text `expanded`, in pass order.
void extractLinks(std::u16string_view expanded, std::vector<std::u16string>& out);

// Code units the range shorthands of one page may add in all (64 MiB of text):
// an ordinary page's few shorthands add a few hundred each.
inline constexpr std::size_t kMaxShorthandGrowth = 32u << 20;

// The error text for the file at `path` whose shorthands exceed kMaxShorthandGrowth.
std::u16string shorthandsTooLargeMessage(std::u16string_view path);

// The marker test of `pageText` and the distinct links of its range-expanded form.
// Throws ExpansionTooLarge (expand.h) when its shorthands exceed kMaxShorthandGrowth.
PageLinks scanPageText(std::u16string_view pageText, std::u16string_view marker);

// The same, leaving out every value already in `seen` (found in an earlier
// page scanned with it) and adding the others.
PageLinks scanPageText(std::u16string_view pageText, std::u16string_view marker, TextSet& seen);

// scanPageText(decodePageText(bytes), marker), the same to the last value, for
// the bytes of a page file; a page of well-formed UTF-8 is scanned as bytes,
// without decoding the whole page. Throws as scanPageText.
PageLinks scanPageFile(std::string_view bytes, std::u16string_view marker);
PageLinks scanPageFile(std::string_view bytes, std::u16string_view marker, TextSet& seen);

// A page's link values in pass order, before any is left out, each by its
// key: the value's bytes for a page scanned as bytes, the UTF-8 form of its
// text otherwise (a text with a lone surrogate: a 0xFF byte, never in UTF-8,
// and its code units). Equal keys stand for equal texts, so a value can be
// matched with one met before without being decoded or hashed as a text.
struct PageValues {
  struct Value {
    std::size_t offset;
    std::size_t length;
    std::uint64_t hash;  // keyHashOf(key)
  };
  std::string keys;
  std::vector<Value> values;

  void add(std::string_view key, std::uint64_t hash) {
    values.push_back(Value{keys.size(), key.size(), hash});
    keys.append(key);
  }
  void clear() {
    keys.clear();
    values.clear();
  }
  std::string_view key(std::size_t i) const {
    return std::string_view(keys).substr(values[i].offset, values[i].length);
  }
};

// The keyed hash of a value's key, under one key drawn at random for the run.
std::uint64_t keyHashOf(std::string_view key);

// What scanning one page works in, kept from page to page by a worker so its
// room is allocated once rather than once a page.
struct ScanScratch {
  std::array<std::vector<std::size_t>, 4> places;  // of each pass's keyword
  PageValues values;
  std::u16string texts;  // a decoded page's values, one after another
  std::vector<std::size_t> textEnds;
  std::string key;
  std::u16string link;
  std::vector<char> keep;
  std::vector<std::uint32_t> order;
  std::string expanded;  // the page's bytes with their shorthands expanded

  // Lets go of room past what ordinary pages need, so one huge page does not
  // keep its room for the rest of the survey.
  void trim() {
    if (values.keys.capacity() > (std::size_t{1} << 18) || values.values.capacity() > 8192 ||
        texts.capacity() > (std::size_t{1} << 18) ||
        places[0].capacity() + places[1].capacity() + places[2].capacity() + places[3].capacity() >
            32768 ||
        expanded.capacity() > (std::size_t{1} << 20)) {
      *this = ScanScratch{};
    }
  }
};

// The link texts the read-ahead's workers sent, by their keys (PageValues),
// each with the page whose result first carries it, shared by every worker: a
// text that a page before this one carries need not be sent again, whichever
// worker sent it. Each key's hash picks one of a few shards, each under its
// own lock. Holds at most kMaxTexts keys of kMaxBytes bytes in all; past
// that, texts not held are sent every time, and the registering thread,
// which holds every text sent anyway, looks each of them up again: the
// limits are set past the million distinct links of a site of 100,000 pages.
class SentTexts {
 public:
  static constexpr std::size_t kMaxTexts = std::size_t{1} << 22;
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 27;

  SentTexts();

  // Clears keep[i] for each value of page `page` that it need not send: one
  // that a page before it, after `invalidThrough` (pages up to it may not have
  // been registered from their results; SIZE_MAX for none), carries, or that
  // comes earlier in the page; `page` is noted as the carrier of the others.
  // Returns the earliest page relied on, or `page`. REQUIRES: keep.size() ==
  // values.values.size(). `order` is room to work in.
  std::size_t claimPage(const PageValues& values, std::size_t page, std::size_t invalidThrough,
                        std::vector<char>& keep, std::vector<std::uint32_t>& order);

 private:
  struct Slot {                     // 16 bytes: four to a cache line
    std::uint32_t check = 0;        // the hash's high half
    std::uint32_t pagePlusOne = 0;  // 0: empty
    std::uint32_t offset = 0;       // where the key starts in its shard's keys
    std::uint32_t length = 0;
  };
  struct alignas(64) Shard {  // a cache line of its own for its lock
    std::mutex mutex;
    std::vector<Slot> slots;
    std::string keys;  // the keys held, one after another
    std::size_t size = 0;

    std::string_view keyOf(const Slot& slot) const {
      return std::string_view(keys).substr(slot.offset, slot.length);
    }
  };
  static constexpr unsigned kShardBits = 3;
  static constexpr std::size_t kShards = std::size_t{1} << kShardBits;
  // The page carrying `key` that `page` may rely on, or SIZE_MAX when `page`
  // is to carry it (and is noted so). REQUIRES: shard.mutex held.
  static std::size_t claimIn(Shard& shard, std::string_view key, std::uint64_t hash,
                             std::size_t page, std::size_t invalidThrough);

  std::unique_ptr<Shard[]> m_shards;
};

// Reads and scans the pages at `paths` on worker threads, at most `window`
// pages ahead of the consumer. Besides the page the consumer waits for, the
// pages read and not yet taken hold at most `maxBytes` bytes of page files in
// all (by their sizes before reading, corrected once read); a page is read
// ahead only when it fits, and one larger than that only when the consumer
// waits for it. Scanning a page holds a small multiple of its bytes (its
// text and range-expanded text), so memory stays within a few times
// `maxBytes` plus the consumer's page, whatever the number of threads. Each
// worker takes `batch` pages in a row at a time and reads them in turn.
// REQUIRES: fs.concurrentReads().
class PageReadAhead {
 public:
  struct Result {
    bool ok = false;  // false: reading failed; the consumer reads again itself
    // Without the texts that the results of pages from `repeatsSince` to
    // this one carry: registering those pages listed them, or found their
    // paths listed or a page's, so registering them again would change nothing.
    // That holds only while every page from there to this one was registered
    // from its result (see pageNotRegistered); when one was not, and
    // links.repeatsLeftOut, the consumer scans the page itself.
    PageLinks links;
    std::size_t repeatsSince = 0;
  };

  PageReadAhead(FileSystem& fs, std::vector<std::u16string> paths, std::u16string marker,
                unsigned threads, std::size_t window, std::uint64_t maxBytes,
                std::size_t batch = 1);
  ~PageReadAhead();  // stops and joins the workers
  PageReadAhead(const PageReadAhead&) = delete;
  PageReadAhead& operator=(const PageReadAhead&) = delete;

  // The result for page `index`, waiting for it; pages before it that were not
  // taken are dropped. REQUIRES: indices taken in increasing order.
  Result take(std::size_t index);

  // Tells the workers that page `index` was not registered from its result
  // (found missing, unreadable, or scanned again by the consumer), so the
  // texts sent for it or an earlier page may not have been seen: no later page
  // leaves them out on their account.
  void pageNotRegistered(std::size_t index);

 private:
  void work();
  // Reads and scans page `index` for a worker; false when the read-ahead stops.
  // `runEnds`: the page is the last of the worker's run.
  bool workOn(std::size_t index, bool runEnds, ScanScratch& scratch);
  // Waits on m_room until ready(), counted in `waiting`, waking the consumer
  // first when its page is ready. REQUIRES: `lock` holds m_mutex.
  template <typename Ready>
  void waitForRoom(std::unique_lock<std::mutex>& lock, Ready ready, std::size_t& waiting);
  // Whether a worker waits for what the consumer's taking a page may have
  // made: room for bytes, or a run to claim. REQUIRES: m_mutex held.
  bool roomMade() const;
  // Drops what pages before `end` still hold. REQUIRES: m_mutex held.
  void release(std::size_t end);

  FileSystem& m_fs;
  const std::vector<std::u16string> m_paths;
  const std::u16string m_marker;
  const std::size_t m_window;
  const std::size_t m_batch;
  std::mutex m_mutex;
  std::condition_variable m_room;   // workers wait here for the window and the allowance
  std::condition_variable m_ready;  // the consumer waits here for its page
  bool m_consumerWaits = false;
  std::size_t m_waitingForRun = 0;    // workers waiting to claim a run
  std::size_t m_waitingForBytes = 0;  // workers waiting for room in the allowance
  std::vector<std::optional<Result>> m_results;
  // Bytes each page admitted for reading counts for until it is taken.
  std::vector<std::uint64_t> m_bytes;
  const std::uint64_t m_maxBytes;
  std::uint64_t m_bytesInFlight = 0;  // of pages admitted and not yet taken
  std::size_t m_released = 0;         // pages before this one are taken or skipped
  std::size_t m_next = 0;             // next page a worker claims
  std::size_t m_consumer = 0;         // page the consumer waits for
  bool m_stop = false;
  // The last page passed to pageNotRegistered, or SIZE_MAX for none.
  std::atomic<std::size_t> m_lastNotRegistered{SIZE_MAX};
  SentTexts m_sent;
  std::vector<std::thread> m_threads;
};

}  // namespace sweepkit
