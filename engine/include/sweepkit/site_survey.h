// The whole-site survey: every folder under a site's root at once, every
// reference of every page, style sheet and script resolved as a browser
// resolves it, and from that the broken links, the external links, the files
// nothing uses (garbage), the files only named somewhere (mentioned), the
// pages nothing links to, and the files kept for a stated reason.
//
// Garbage means safe to delete: no page, style sheet, script, server setting
// or include directive of the site reaches the file, its whole name stands in
// no text the site keeps, it is not fetched from outside by convention (feeds,
// icons, robots.txt ...), no broken link probably means it, and every part of
// the site could be read.
//
// Paths in the result are relative to the root, "/"-separated, with names
// exactly as the file system gives them (a name byte that is not UTF-8 stays a
// lone surrogate, see text.h). Every list is sorted by path without regard to
// letter case.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/file_system.h"
#include "sweepkit/linkcheck/link_status.h"
#include "sweepkit/site_reasons.h"
#include "sweepkit/text_pool.h"

namespace sweepkit::site {

struct SiteOptions {
  // Which files are pages (file_list.h's mask syntax).
  std::u16string pageMask = u"*.htm?";
  // URL prefixes that stand for the root, e.g. "http://www.example.com/~me":
  // a link that starts with one is checked as a local file.
  std::vector<std::u16string> siteUrls;
  // When no siteUrls are given: find the site's address from its CNAME file,
  // its pages' own addresses and its absolute links, and use it when the
  // evidence is clear (SiteResult::siteUrls says which and why).
  bool guessSiteUrl = true;
  // Worker threads; 0: one per core this process may run on (usableCores).
  unsigned threads = 0;
  // A text file longer than this that is no page, style sheet or script is
  // searched for names this many bytes at a time, so each worker holds about
  // seven times this much for it however long the file is.
  std::size_t textPartBytes = std::size_t{1} << 20;
};

// Why a reference is broken.
enum class BrokenReason : std::uint8_t {
  Missing,  // nothing of that name (or a folder without an index page)
  Anchor,   // the page exists but has no element with that id or name
  Case,     // only another letter case of the name exists
  Outside,  // the path climbs above the root
};

// "missing", "anchor", "case", "outside".
std::u16string_view reasonName(BrokenReason reason);

// A broken link as the result lists it. Its texts are views into the list it
// was read from (BrokenLinks) and live as long as that list.
struct BrokenLink {
  std::u16string_view page;    // the file that holds the reference
  std::u16string_view link;    // as written
  std::u16string_view target;  // the resolved path ("../" in front when it climbs out)
  BrokenReason reason = BrokenReason::Missing;
  // The file the link probably means (a path relative to the root), and how
  // the two differ; empty when there is no such file.
  std::u16string_view suggest;
  NearMissKind suggestKind = NearMissKind::LetterCase;

  bool operator==(const BrokenLink&) const = default;
};

// An external link as the result lists it; its texts are views into the list
// it was read from (ExternalLinks).
struct ExternalLink {
  std::u16string_view page;
  std::u16string_view link;
  // What the external-link check found (site_external.h); none when the link
  // was not checked.
  std::optional<links::LinkResult> check;
};

// A random-access iterator over entries made as they are read: the entry at
// place i of `source` is At(source, i), made anew each time it is read.
template <typename Source, typename Entry, Entry (*At)(const Source&, std::size_t)>
class MadeEntryIterator {
 public:
  using iterator_concept = std::random_access_iterator_tag;
  using iterator_category = std::input_iterator_tag;  // entries are made, not referred to
  using value_type = Entry;
  using difference_type = std::ptrdiff_t;
  using reference = Entry;
  MadeEntryIterator() = default;
  MadeEntryIterator(const Source* source, std::size_t at) : m_source(source), m_at(at) {}
  Entry operator*() const { return At(*m_source, m_at); }
  Entry operator[](difference_type n) const { return At(*m_source, m_at + n); }
  MadeEntryIterator& operator++() {
    ++m_at;
    return *this;
  }
  MadeEntryIterator operator++(int) {
    MadeEntryIterator before = *this;
    ++m_at;
    return before;
  }
  MadeEntryIterator& operator--() {
    --m_at;
    return *this;
  }
  MadeEntryIterator operator--(int) {
    MadeEntryIterator before = *this;
    --m_at;
    return before;
  }
  MadeEntryIterator& operator+=(difference_type n) {
    m_at += n;
    return *this;
  }
  MadeEntryIterator& operator-=(difference_type n) {
    m_at -= n;
    return *this;
  }
  friend MadeEntryIterator operator+(MadeEntryIterator it, difference_type n) { return it += n; }
  friend MadeEntryIterator operator+(difference_type n, MadeEntryIterator it) { return it += n; }
  friend MadeEntryIterator operator-(MadeEntryIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const MadeEntryIterator& a, const MadeEntryIterator& b) {
    return static_cast<difference_type>(a.m_at) - static_cast<difference_type>(b.m_at);
  }
  bool operator==(const MadeEntryIterator& other) const { return m_at == other.m_at; }
  auto operator<=>(const MadeEntryIterator& other) const { return m_at <=> other.m_at; }

 private:
  const Source* m_source = nullptr;
  std::size_t m_at = 0;
};

// The broken links of a survey, in the order they were added. A site's many
// broken links name the same pages, links and targets over and over: the
// list stores each text once (TextPool) and each link as four numbers, 16
// bytes a link. Reads as a vector of BrokenLink.
class BrokenLinks {
  static BrokenLink entryAt(const BrokenLinks& list, std::size_t i) { return list[i]; }

 public:
  using value_type = BrokenLink;
  using const_iterator = MadeEntryIterator<BrokenLinks, BrokenLink, &BrokenLinks::entryAt>;
  using iterator = const_iterator;

  std::size_t size() const { return m_links.size(); }
  bool empty() const { return m_links.empty(); }
  // REQUIRES: i < size().
  BrokenLink operator[](std::size_t i) const {
    const Stored& e = m_links[i];
    const std::uint32_t suggest = e.suggestAndKinds & kSuggestMask;
    const auto reason = static_cast<BrokenReason>((e.suggestAndKinds >> kReasonShift) & 3u);
    const auto kind = static_cast<NearMissKind>(e.suggestAndKinds >> kKindShift);
    return BrokenLink{m_texts[e.page], m_texts[e.link],  m_texts[e.target],
                      reason,          m_texts[suggest], kind};
  }
  BrokenLink back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // A link as the list stores it: its texts as numbers from intern().
  struct Entry {
    std::uint32_t page = 0;
    std::uint32_t link = 0;
    std::uint32_t target = 0;
    std::uint32_t suggest = 0;
    BrokenReason reason = BrokenReason::Missing;
    NearMissKind suggestKind = NearMissKind::LetterCase;
  };

  // Appends a copy of `link`'s texts, each stored once however often it is
  // added. Views read from the list before the call may not outlive it.
  void push_back(const BrokenLink& link);
  // The number of `text` among the list's texts, stored first when new; for
  // a caller that adds many links naming the same texts without hashing
  // each text of each link again.
  std::uint32_t intern(std::u16string_view text) { return m_texts.intern(text); }
  // Appends a link whose texts are numbers intern() gave. Throws
  // std::length_error when the suggestion's number is past 2^27 (more texts
  // than a survey's memory could hold).
  void push_back(const Entry& entry);
  void clear() { *this = BrokenLinks(); }
  // Drops what only adding needs; reading is unchanged.
  void seal() { m_texts.seal(); }

  friend bool operator==(const BrokenLinks& a, const BrokenLinks& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // A link as the list keeps it: the suggestion's number shares its 32 bits
  // with the reason (2 bits) and the kind of near miss (3 bits).
  struct Stored {
    std::uint32_t page;
    std::uint32_t link;
    std::uint32_t target;
    std::uint32_t suggestAndKinds;
  };
  static constexpr unsigned kReasonShift = 27;
  static constexpr unsigned kKindShift = 29;
  static constexpr std::uint32_t kSuggestMask = (1u << kReasonShift) - 1;

  TextPool m_texts;
  // In blocks, so the list grows without copying itself or asking for one
  // block the size of a survey's every broken link.
  std::deque<Stored> m_links;
};

// The external links of a survey, in the order they were added, stored as
// BrokenLinks stores its links; what a check found is kept beside them once
// the links are checked. Reads as a vector of ExternalLink.
class ExternalLinks {
  static ExternalLink entryAt(const ExternalLinks& list, std::size_t i) { return list[i]; }

 public:
  using value_type = ExternalLink;
  using const_iterator = MadeEntryIterator<ExternalLinks, ExternalLink, &ExternalLinks::entryAt>;
  using iterator = const_iterator;

  std::size_t size() const { return m_links.size(); }
  bool empty() const { return m_links.empty(); }
  // REQUIRES: i < size().
  ExternalLink operator[](std::size_t i) const {
    const Entry& e = m_links[i];
    return ExternalLink{m_texts[e.page], m_texts[e.link],
                        i < m_checks.size() ? m_checks[i] : std::nullopt};
  }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // A link as the list stores it: its texts as numbers from intern().
  struct Entry {
    std::uint32_t page = 0;
    std::uint32_t link = 0;
  };

  // Appends a copy of `link`'s texts and what its check found.
  void push_back(const ExternalLink& link);
  // The number of `text` among the list's texts, stored first when new; for
  // a caller that adds many links naming the same texts without hashing
  // each text of each link again.
  std::uint32_t intern(std::u16string_view text) { return m_texts.intern(text); }
  // Appends an unchecked link whose texts are numbers intern() gave.
  void push_back(const Entry& entry);
  // Records what the check of link `i` found. REQUIRES: i < size().
  void setCheck(std::size_t i, std::optional<links::LinkResult> check);
  void reserve(std::size_t count) { m_links.reserve(count); }
  void clear() { *this = ExternalLinks(); }
  void seal() { m_texts.seal(); }

 private:
  TextPool m_texts;
  std::vector<Entry> m_links;
  // One per link once any link is checked; empty until then.
  std::vector<std::optional<links::LinkResult>> m_checks;
};

// The text files that name a mentioned file, in path order, never the file
// itself. Files of the same name share one list of every file naming that
// name, each leaving itself out as it is read, so K same-named files cost K
// entries rather than K x K. Reads as a vector of paths.
class MentionSources {
 public:
  using value_type = std::u16string;
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::u16string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::u16string*;
    using reference = const std::u16string&;
    const_iterator() = default;
    reference operator*() const { return (*m_all)[m_at]; }
    pointer operator->() const { return &(*m_all)[m_at]; }
    const_iterator& operator++() {
      ++m_at;
      if (m_at == m_skip) ++m_at;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

   private:
    friend class MentionSources;
    const_iterator(const std::vector<std::u16string>* all, std::size_t at, std::size_t skip)
        : m_all(all), m_at(at == skip ? at + 1 : at), m_skip(skip) {}
    const std::vector<std::u16string>* m_all = nullptr;
    std::size_t m_at = 0;
    std::size_t m_skip = SIZE_MAX;
  };
  using iterator = const_iterator;

  MentionSources() = default;
  // Every path of `all` but the one at `self` (SIZE_MAX: none left out).
  MentionSources(std::shared_ptr<const std::vector<std::u16string>> all, std::size_t self)
      : m_all(std::move(all)), m_self(m_all && self < m_all->size() ? self : SIZE_MAX) {}

  std::size_t size() const { return m_all ? m_all->size() - (m_self != SIZE_MAX) : 0; }
  bool empty() const { return size() == 0; }
  const std::u16string& operator[](std::size_t i) const {
    return (*m_all)[m_self != SIZE_MAX && i >= m_self ? i + 1 : i];
  }
  const_iterator begin() const { return m_all ? const_iterator(m_all.get(), 0, m_self) : end(); }
  const_iterator end() const {
    return m_all ? const_iterator(m_all.get(), m_all->size(), SIZE_MAX) : const_iterator();
  }
  operator std::vector<std::u16string>() const {  // NOLINT(google-explicit-constructor)
    return std::vector<std::u16string>(begin(), end());
  }
  friend bool operator==(const MentionSources& a, const std::vector<std::u16string>& b) {
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
  }

 private:
  std::shared_ptr<const std::vector<std::u16string>> m_all;
  std::size_t m_self = SIZE_MAX;
};

struct Mention {
  std::u16string file;  // a file no reference reaches
  MentionSources in;    // the text files whose text names it
};

struct KeptFile {
  std::u16string path;
  KeptReason reason = KeptReason::Robots;
};

// A program the server runs (.cgi, .pl ...): never garbage.
struct ServerProgram {
  std::u16string path;
  bool reached = false;  // some reference reaches it
};

struct SiteUrl {
  std::u16string url;  // a prefix that stands for the root
  AddressSource source = AddressSource::Given;
};

struct UnreadableEntry {
  std::u16string path;     // a file that could not be read or a folder that could not be listed
  std::u16string message;  // the error text
};

struct SiteResult {
  std::u16string base;                      // the root as a full path
  std::vector<std::u16string> pages;        // every page
  BrokenLinks broken;                       // sorted by page, then link
  ExternalLinks external;                   // sorted by page, then link
  std::vector<std::u16string> reached;      // every file some reference reaches
  std::vector<std::u16string> garbage;      // safe to delete
  std::vector<std::u16string> editorFiles;  // those of the garbage that are editor housekeeping
  std::vector<Mention> mentioned;           // unreached, but named in some text file
  std::vector<std::u16string> unreached;    // pages nothing links to (index pages aside)
  std::vector<KeptFile> kept;               // unreached files kept for a reason
  std::vector<ServerProgram> serverPrograms;
  // Read or listing errors; the survey went on, but with any of them nothing
  // is garbage (what would have been is kept as IncompleteSurvey).
  std::vector<UnreadableEntry> unreadable;
  std::vector<std::u16string> linkedFolders;  // folder links found and not followed
  std::vector<SiteUrl> siteUrls;              // the site's own addresses used, given or guessed
  std::vector<std::u16string> linkedFiles;    // file links leading outside the root: never read
  std::size_t files = 0;                      // every file of the inventory, pages included
  std::size_t references = 0;  // references read (each occurrence, external ones included)
  bool cancelled = false;      // stopped by SiteProgress::cancelled(); the lists are then empty
};

// The caller's view of a running survey. Both calls come from the thread that
// called surveySite: progress a few times a second at most and once at each
// phase's end; cancelled after each folder listed and each file read (or
// between waits while other threads read), so it must be cheap, such as the
// load of an atomic flag another thread sets.
class SiteProgress {
 public:
  virtual ~SiteProgress() = default;
  // `done` of `total` pages and files read so far.
  virtual void progress(std::size_t done, std::size_t total) = 0;
  // True to stop: the survey returns soon after with SiteResult::cancelled set.
  virtual bool cancelled() { return false; }
};

// Surveys the site under `root` (a full path, or relative to fs's current
// directory). Folders are listed and files read from the root one folder at a
// time without following symbolic links or junctions (FileSystem::
// listFolderBelow), so no loop and nothing outside the root is read, even when
// a folder is swapped for a link during the survey. A link to a file inside
// the root is listed as a file but not read (its target is read under its own
// path); one to a file outside is listed in linkedFiles and never read.
// Throws EngineError when the root itself cannot be listed; any other read
// failure is listed in SiteResult::unreadable.
SiteResult surveySite(FileSystem& fs, std::u16string_view root, const SiteOptions& options,
                      SiteProgress* progressOrNull);

// The names of a folder's index page, in the order a server tries them when
// no server setting names others; a link to the folder opens the first that
// exists (any letter case).
inline constexpr std::u16string_view kIndexPageNames[] = {
    u"index.html", u"index.htm", u"index.shtml", u"default.htm", u"default.html", u"index.shtm",
    u"index.stm",  u"index.php", u"index.asp",   u"index.aspx",  u"index.jsp",    u"index.cfm",
    u"index.cgi",  u"index.pl",  u"default.asp", u"default.aspx"};

// True for an index page name: one of kIndexPageNames in any letter case.
bool isIndexPage(std::u16string_view name);

}  // namespace sweepkit::site
