#include "folder/page_scan.h"

#include "sweepkit/error.h"
#include "sweepkit/expand.h"
#include "sweepkit/page_text.h"
#include "sweepkit/text_set.h"

namespace sweepkit {
namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// Finds a needle at or after positions that only ever grow, remembering the
// last answer, so a pass over a text costs time linear in the text even when
// the needle is missing from the rest of it.
class ForwardFinder {
 public:
  ForwardFinder(std::u16string_view text, std::u16string_view needle)
      : m_text(text), m_needle(needle) {}

  // The first occurrence at or after `from`, or npos. REQUIRES: `from` never decreases.
  std::size_t find(std::size_t from) {
    if (m_exhausted) return npos;
    if (m_last != npos && m_last >= from) return m_last;
    m_last = m_text.find(m_needle, from);
    if (m_last == npos) m_exhausted = true;
    return m_last;
  }

 private:
  std::u16string_view m_text;
  std::u16string_view m_needle;
  std::size_t m_last = npos;
  bool m_exhausted = false;
};

// One extraction pass: after each `keyword`, cut through the next double quote
// and take the text up to the following one; the handler pass instead cuts
// through the next double quote, ",", and single quote, and takes the text up
// to the next single quote (which stays for the next search).
template <typename Sink>
void extractPass(std::u16string_view text, std::u16string_view keyword, bool handler, Sink& out) {
  ForwardFinder keywords(text, keyword);
  ForwardFinder dquote(text, u"\"");
  ForwardFinder comma(text, u",");
  ForwardFinder squote(text, u"'");
  auto cutThrough = [](ForwardFinder& finder, std::size_t& pos) {
    const std::size_t at = finder.find(pos);
    if (at != npos) pos = at + 1;
  };
  std::size_t pos = 0;
  for (std::size_t at = keywords.find(pos); at != npos; at = keywords.find(pos)) {
    pos = at + keyword.size();
    cutThrough(dquote, pos);
    if (handler) {
      cutThrough(comma, pos);
      cutThrough(squote, pos);
      const std::size_t end = squote.find(pos);
      out(end == npos ? std::u16string_view() : text.substr(pos, end - pos));
    } else {
      const std::size_t end = dquote.find(pos);
      out(end == npos ? std::u16string_view() : text.substr(pos, end - pos));
      if (end != npos) pos = end + 1;
    }
  }
}

template <typename Sink>
void extractAll(std::u16string_view expanded, Sink& out) {
  extractPass(expanded, u"src=", false, out);
  extractPass(expanded, u"onmouseover=", true, out);
  extractPass(expanded, u"href=", false, out);
  extractPass(expanded, u"background=", false, out);
}

}  // namespace

std::u16string shorthandsTooLargeMessage(std::u16string_view path) {
  return u"ファイル " + std::u16string(path) + u" は範囲の略記が多すぎて調べられません。";
}

void extractLinks(std::u16string_view expanded, std::vector<std::u16string>& out) {
  auto sink = [&](std::u16string_view link) { out.emplace_back(link); };
  extractAll(expanded, sink);
}

PageLinks scanPageText(std::u16string_view pageText, std::u16string_view marker) {
  PageLinks result;
  result.markerFound = containsMarker(pageText, marker);
  // A text met again in the same page is always dropped by registration (its
  // first occurrence listed it, or found it listed or a page), so only the
  // first occurrence of each goes on, taken as the passes produce it; this
  // keeps the registration, which runs in turn, to the page's distinct links,
  // and memory to them rather than to every value of the expanded text.
  TextSet seen;
  auto sink = [&](std::u16string_view link) {
    if (seen.insert(link)) result.links.emplace_back(link);
  };
  extractAll(KAKUTYO(pageText, kMaxShorthandGrowth), sink);
  return result;
}

PageReadAhead::PageReadAhead(FileSystem& fs, std::vector<std::u16string> paths,
                             std::u16string marker, unsigned threads, std::size_t window,
                             std::uint64_t maxBytes)
    : m_fs(fs),
      m_paths(std::move(paths)),
      m_marker(std::move(marker)),
      m_window(window == 0 ? 1 : window),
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
  m_changed.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

void PageReadAhead::work() {
  for (;;) {
    std::size_t index;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [&] {
        return m_stop || m_next >= m_paths.size() || m_next < m_consumer + m_window;
      });
      if (m_stop || m_next >= m_paths.size()) return;
      index = m_next++;
    }
    // A page whose size cannot be told counts as the whole allowance.
    const std::uint64_t expected = m_fs.fileSize(m_paths[index]).value_or(m_maxBytes);
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_changed.wait(lock, [&] {
        return m_stop || index < m_released || index == m_consumer ||
               (m_bytesInFlight <= m_maxBytes && expected <= m_maxBytes - m_bytesInFlight);
      });
      if (m_stop) return;
      if (index < m_released) continue;  // the consumer went past it (a missing page)
      m_bytes[index] = expected;
      m_bytesInFlight += expected;
    }
    Result result;
    try {
      std::string bytes = m_fs.readFile(m_paths[index]);
      if (bytes.size() != expected) {  // the file changed since: count what was read
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index >= m_released) {
          m_bytesInFlight = m_bytesInFlight - m_bytes[index] + bytes.size();
          m_bytes[index] = bytes.size();
        }
      }
      std::u16string text = decodePageText(bytes);
      std::string().swap(bytes);
      result.links = scanPageText(text, m_marker);
      result.ok = true;
    } catch (...) {
      result = Result{};  // the consumer reads the page again and reports what it finds
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (index >= m_released) m_results[index] = std::move(result);
    }
    m_changed.notify_all();
  }
}

void PageReadAhead::release(std::size_t end) {
  for (; m_released < end; ++m_released) {
    m_bytesInFlight -= m_bytes[m_released];
    m_bytes[m_released] = 0;
    m_results[m_released].reset();
  }
}

PageReadAhead::Result PageReadAhead::take(std::size_t index) {
  std::unique_lock<std::mutex> lock(m_mutex);
  release(index);  // pages the consumer skipped (found missing) are not taken
  m_consumer = index;
  m_changed.notify_all();
  m_changed.wait(lock, [&] { return m_results[index].has_value(); });
  Result result = std::move(*m_results[index]);
  release(index + 1);
  m_changed.notify_all();
  return result;
}

}  // namespace sweepkit
