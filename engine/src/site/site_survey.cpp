// The whole-site survey in four steps:
//  1. inventory: every folder under the root listed once, without following
//     links to folders, into flat arrays of files and folders and seeded hash
//     indexes by path (exact, letter case folded, and on demand by the name a
//     legacy-charset byte name reads as);
//  2. one pass over every file on all cores: each page, style sheet and script
//     read and decoded once, its references read and resolved against the
//     inventory at once (what they reach is marked), its anchors kept, and
//     every text file searched for the whole names of the site's files; then
//     the fragments that server-parsed pages include, read for their links
//     against the folder of each page that includes them;
//     and, when the site's own address is found only now, the pass once more
//     with it;
//  3. the fragment checks, which need the anchors of the pages they point at;
//  4. the lists: near misses first, then what stays (what the references and
//     the mentions of files that stay keep, counted only from files that are
//     not themselves garbage), then each file's place.
#include "sweepkit/site_survey.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#if defined(__GLIBC__)
#include <malloc.h>  // malloc_trim
#endif

#include "folder/page_scan.h"
#include "hash/text_map.h"
#include "site/file_role.h"
#include "site/markup_chars.h"
#include "site/near_miss.h"
#include "site/server_settings.h"
#include "site/site_address.h"
#include "site/ssi_directive.h"
#include "site/text_file_search.h"
#include "site/whole_name_finder.h"
#include "sweepkit/cores.h"
#include "sweepkit/error.h"
#include "sweepkit/expand.h"
#include "sweepkit/file_list.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/page_text.h"
#include "sweepkit/path_style.h"
#include "sweepkit/progress_throttle.h"
#include "sweepkit/side_task.h"
#include "sweepkit/site_markup.h"
#include "sweepkit/text.h"
#include "sweepkit/utf8.h"
#include "text/charset.h"
#include "text/find_unit.h"
#include "text/page_charset.h"

namespace sweepkit::site {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// A file with no NUL byte in this many first bytes is a text file.
constexpr std::size_t kTextProbe = 8192;

enum class FileKind : std::uint8_t {
  Page,
  StyleSheet,
  Script,
  Other,
  ServerProgram,  // searched for names like any text, never garbage
  Editor,         // never read: not a page, and not a source of mentions
  Settings,       // a server's .htaccess
};

struct FileRec {
  // Relative to the root; the text is the one the survey's map from paths to
  // files holds, so each path is stored once.
  View path;
  std::uint32_t folder = 0;
  std::uint32_t nameAt = 0;       // where the bare name starts in path
  std::uint32_t pattern = kNone;  // its folded name's number in the name finder
  FileKind kind = FileKind::Other;
  // A symbolic link to a file inside the root: never read, since its target
  // is read under the target's own path.
  bool link = false;
  View name() const { return View(path).substr(nameAt); }
};

struct FolderRec {
  std::u16string path;          // relative to the root; "" for the root
  std::uint32_t index = kNone;  // its index page
  std::uint32_t parent = kNone;
  // The names its server opens for a folder link, from the nearest .htaccess
  // up the tree that sets them; empty: the usual ones.
  std::vector<std::u16string> indexNames;
  bool hasPage = false;
};

// The texts of what a file's outcome holds (links as written, resolved paths,
// fragments) are numbers into the survey's pool of link texts, which stores
// each text once however many pages hold it.
struct PendingAnchor {
  std::uint32_t page;      // the file with the reference
  std::uint32_t target;    // the page it points at
  std::uint32_t link;      // as written
  std::uint32_t fragment;  // percent-decoded
  std::uint32_t raw;       // as written, when that differs; else kNone
  // The same link of a fragment read against several including folders: one
  // group, broken only when every member misses (then reported as its lead).
  std::uint32_t group = kNone;
  bool lead = false;
};

// A broken link as a file's outcome holds it until the result is built: the
// page is the file itself, and the file the link probably means a number, so
// the many links of a survey cost no copy of either path.
struct FoundBroken {
  std::uint32_t link = kNone;     // as written
  std::uint32_t target = kNone;   // the resolved path ("../" in front when it climbs out)
  std::uint32_t suggest = kNone;  // in m_folderRecs when suggestFolder, else m_fileRecs
  BrokenReason reason = BrokenReason::Missing;
  NearMissKind suggestKind = NearMissKind::LetterCase;
  bool suggestFolder = false;
};

// An external link as a file's outcome holds it: the page is the file.
struct FoundExternal {
  std::uint32_t link = kNone;
};

// What few files have, kept apart so that every file's outcome stays small.
struct RareOutcome {
  // Files its include directives name that are not pages: read for their
  // links afterwards, against the folder this file was read against.
  std::vector<std::uint32_t> includes;
  // For a broken link (by its place in `broken`) whose escapes hold bytes
  // outside ASCII: its path with those escapes read in other charsets.
  std::vector<std::pair<std::size_t, std::vector<std::u16string>>> otherDecodings;
  std::unique_ptr<PageAddresses> addresses;  // the page's own addresses, when it gives any
  std::u16string cname;                      // the text of the root's CNAME file
  std::u16string error;
};

struct FileOutcome {
  std::vector<FoundBroken> broken;
  std::vector<FoundExternal> external;
  std::vector<PendingAnchor> anchorsToCheck;
  // A page's anchors as numbers of link texts, sorted: a fragment is among
  // them when its own number is.
  std::vector<std::uint32_t> anchors;
  std::vector<std::uint32_t> mentions;  // numbers of the names its text holds
  // The files its references reach, for a file that may itself be garbage
  // (a style sheet, a script, any other file): they count only when it stays.
  std::vector<std::uint32_t> uses;
  std::unique_ptr<RareOutcome> rareOrNull;
  std::size_t references = 0;
  bool failed = false;
  bool text = false;

  // The rare part for writing, made on first use.
  RareOutcome& rareToWrite() {
    if (!rareOrNull) rareOrNull = std::make_unique<RareOutcome>();
    return *rareOrNull;
  }
  // The rare part for reading: an empty one when the file has none.
  const RareOutcome& rare() const {
    static const RareOutcome kNothing;
    return rareOrNull ? *rareOrNull : kNothing;
  }
};

// Each file's outcome, held only for a file that found something: most
// files of a site (pictures, sounds) find nothing, and cost one pointer here
// instead of an outcome of empty lists each.
class Outcomes {
 public:
  // Room for `files` files, none with an outcome.
  void reset(std::size_t files) { m_of = std::vector<std::unique_ptr<FileOutcome>>(files); }
  void clear() { m_of = std::vector<std::unique_ptr<FileOutcome>>(); }
  std::size_t size() const { return m_of.size(); }

  // File i's outcome for reading: an empty one when it has none.
  const FileOutcome& operator[](std::size_t i) const {
    static const FileOutcome kNothing;
    return m_of[i] ? *m_of[i] : kNothing;
  }
  // File i's outcome for writing, made on first use.
  FileOutcome& toWrite(std::size_t i) {
    if (!m_of[i]) m_of[i] = std::make_unique<FileOutcome>();
    return *m_of[i];
  }
  // File i's outcome, or null when it has none.
  FileOutcome* find(std::size_t i) { return m_of[i].get(); }
  // File i's outcome, taken from the list (null when it has none).
  std::unique_ptr<FileOutcome> take(std::size_t i) { return std::move(m_of[i]); }
  // File i's outcome moved into a new one made on this thread, or null.
  FileOutcome* renew(std::size_t i) {
    if (m_of[i]) m_of[i] = std::make_unique<FileOutcome>(std::move(*m_of[i]));
    return m_of[i].get();
  }
  // Keeps what file i found, unless it found nothing; safe from a worker for
  // its own file while no one else touches that file's outcome.
  void keep(std::size_t i, FileOutcome&& out) {
    if (!found(out)) return;
    m_of[i] = std::make_unique<FileOutcome>(std::move(out));
  }
  // Calls f(outcome) for each file that has one, in file order.
  template <typename F>
  void forEach(F f) {
    for (const std::unique_ptr<FileOutcome>& out : m_of) {
      if (out) f(*out);
    }
  }

 private:
  static bool found(const FileOutcome& out) {
    return !out.broken.empty() || !out.external.empty() || !out.anchorsToCheck.empty() ||
           !out.anchors.empty() || !out.mentions.empty() || !out.uses.empty() || out.rareOrNull ||
           out.references != 0 || out.failed;
  }
  std::vector<std::unique_ptr<FileOutcome>> m_of;
};

// Entries (files and folders) by their path with ASCII letters folded. A
// slot holds the folded path's keyed hash and the entry's number; a look-up
// compares the entry's own path, folded as it is read, so no folded copy of
// any path is kept. `pathOf(entry)` gives an entry's path; it must give the
// same text for as long as the index is used.
class FoldedPaths {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // The entries in the order given; of entries whose paths fold alike, the first stays.
  template <typename PathOf>
  void build(const std::vector<std::uint32_t>& entries, const PathOf& pathOf) {
    std::size_t capacity = 64;
    while (entries.size() * 4 > capacity * 3) capacity *= 2;
    m_slots.assign(capacity, Slot{});
    for (const std::uint32_t entry : entries) {
      const std::u16string folded = foldCase(pathOf(entry), CaseRule::Ascii);
      const std::uint32_t check = TextPool::hashOf(folded);
      Slot& slot = m_slots[slotOf(folded, check, pathOf)];
      if (slot.entryPlusOne == 0) slot = Slot{check, entry + 1};
    }
  }

  // The entry whose path folds to `folded`, or kNone.
  template <typename PathOf>
  std::uint32_t find(View folded, const PathOf& pathOf) const {
    if (m_slots.empty()) return kNone;
    const Slot& slot = m_slots[slotOf(folded, TextPool::hashOf(folded), pathOf)];
    return slot.entryPlusOne == 0 ? kNone : slot.entryPlusOne - 1;
  }

 private:
  struct Slot {
    std::uint32_t check = 0;
    std::uint32_t entryPlusOne = 0;  // 0: empty
  };
  template <typename PathOf>
  std::size_t slotOf(View folded, std::uint32_t check, const PathOf& pathOf) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = check & mask;; at = (at + 1) & mask) {
      const Slot& s = m_slots[at];
      if (s.entryPlusOne == 0) return at;
      if (s.check == check &&
          equalIgnoringCase(pathOf(s.entryPlusOne - 1), folded, CaseRule::Ascii)) {
        return at;
      }
    }
  }
  std::vector<Slot> m_slots;
};

// Hands the free pages of every thread's heap back to the system. Memory a
// worker thread's heap holds free is of no use to the thread that builds the
// result, yet it counts in the process's memory until handed back.
void returnUnusedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// What a worker found lately for texts it looked up, by the texts' hash: a
// small table with one entry a hash place, a new text taking the place of
// the one before. The texts a worker meets recur page after page (the same
// anchors, fragments, external links and missing files on every page), and
// what it remembers here it finds again without the survey's shared tables.
template <typename Value>
class RecentTexts {
 public:
  // The value remembered for `text` of hash `hash`, or nullptr.
  const Value* find(View text, std::uint32_t hash) const {
    const Entry& e = m_entries[hash % kEntries];
    return e.used && e.hash == hash && View(e.text) == text ? &e.value : nullptr;
  }

  // Remembers `value` for `text`, in place of the text that shared its entry.
  void remember(View text, std::uint32_t hash, const Value& value) {
    if (text.size() > kLongest) return;  // long texts seldom recur; they would only hold memory
    Entry& e = m_entries[hash % kEntries];
    e.used = true;
    e.hash = hash;
    e.value = value;
    e.text.assign(text);
  }

 private:
  static constexpr std::size_t kEntries = 1024;
  static constexpr std::size_t kLongest = 200;
  struct Entry {
    bool used = false;
    std::uint32_t hash = 0;
    Value value{};
    std::u16string text;
  };
  std::vector<Entry> m_entries = std::vector<Entry>(kEntries);
};

bool endsWithFolded(View name, View suffix) {
  return endsWithIgnoringCase(name, suffix, CaseRule::Ascii);
}

class SiteSurvey {
 public:
  SiteSurvey(FileSystem& fs, View root, const SiteOptions& options, SiteProgress* progress)
      : m_fs(fs), m_options(options), m_progress(progress) {
    m_root = resolvePath(fs.currentDirectory(), root, fs.style());
  }

  SiteResult run() {
    SiteResult result;
    result.base = m_root;
    m_siteUrls = m_options.siteUrls;
    for (const std::u16string& url : m_siteUrls) {
      result.siteUrls.push_back(SiteUrl{url, AddressSource::Given});
    }
    if (!inventory(result)) return cancelledResult(std::move(result));
    prepare();
    if (!readAll() || !readIncludes()) return cancelledResult(std::move(result));
    if (m_siteUrls.empty() && m_options.guessSiteUrl) {
      const std::vector<SiteAddress> guessed = guessSiteUrls();
      for (const SiteAddress& address : guessed) {
        m_siteUrls.push_back(address.url);
        result.siteUrls.push_back(SiteUrl{address.url, address.source});
      }
      // Links to the site's own address were read as external: read again.
      if (!guessed.empty() && selfLinksWritten()) {
        resetPass();
        if (!readAll() || !readIncludes()) return cancelledResult(std::move(result));
      }
    }
    collect(result);
    return result;
  }

 private:
  static SiteResult cancelledResult(SiteResult result) {
    SiteResult empty;
    empty.base = std::move(result.base);
    empty.cancelled = true;
    return empty;
  }

  bool stopRequested() {
    if (m_progress && m_progress->cancelled()) m_stop = true;
    return m_stop;
  }

  std::u16string fullPath(View rel) const { return joinRelative(m_root, rel, m_fs.style()); }

  // Step 1: the folders one by one from a stack, so a deep tree needs no deep recursion.
  bool inventory(SiteResult& result) {
    m_folderRecs.push_back(FolderRec{});
    std::vector<std::uint32_t> pathPlaces;  // each file's path in m_files
    std::vector<std::uint32_t> listed;      // files, and folders | kFolderBit, as listed
    std::vector<std::uint32_t> stack{0};
    bool first = true;
    ProgressThrottle throttle;
    while (!stack.empty()) {
      const std::uint32_t folder = stack.back();
      stack.pop_back();
      const std::u16string rel = m_folderRecs[folder].path;
      std::vector<DirEntry> entries;
      try {
        // From the root one folder at a time, never through a link: a folder
        // swapped for one since it was listed is refused, not followed.
        entries = m_fs.listFolderBelow(m_root, rel);
      } catch (const EngineError& e) {
        if (first) throw;
        result.unreadable.push_back(UnreadableEntry{rel, e.message()});
        continue;
      }
      first = false;
      std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        return lessByNameIgnoringCase(a.name, b.name);
      });
      for (DirEntry& entry : entries) {
        const bool settings = entry.kind == DirEntry::Kind::File && !entry.link &&
                              equalIgnoringCase(entry.name, u".htaccess", CaseRule::Ascii);
        if ((entry.hidden || entry.system) && !settings) continue;
        std::u16string path = rel.empty() ? entry.name : rel + u'/' + entry.name;
        if (entry.kind == DirEntry::Kind::Folder) {
          if (entry.link) {
            result.linkedFolders.push_back(std::move(path));
            continue;
          }
          const auto index = static_cast<std::uint32_t>(m_folderRecs.size());
          m_folders.insert(path, index);
          listed.push_back(index | kFolderBit);
          FolderRec rec;
          rec.path = std::move(path);
          rec.parent = folder;
          m_folderRecs.push_back(std::move(rec));
          stack.push_back(index);
        } else if (entry.kind == DirEntry::Kind::File) {
          FileRec file;
          if (entry.link) {
            // A link to a file outside the root is never read nor listed as a file.
            std::optional<std::u16string> target = m_fs.linkTargetBelow(m_root, path);
            if (!target) {
              result.linkedFiles.push_back(std::move(path));
              continue;
            }
            file.link = true;
            m_linkTargets.emplace_back(static_cast<std::uint32_t>(m_fileRecs.size()),
                                       std::move(*target));
          }
          file.folder = folder;
          file.nameAt = static_cast<std::uint32_t>(path.size() - entry.name.size());
          file.kind = settings ? FileKind::Settings : FileKind::Other;
          const auto index = static_cast<std::uint32_t>(m_fileRecs.size());
          m_files.insert(path, index);
          listed.push_back(index);
          if (hasLoneSurrogate(path)) m_anyByteNames = true;
          pathPlaces.push_back(m_files.placeOf(path));
          m_fileRecs.push_back(file);
        }
      }
      if (throttle.due() && m_progress) m_progress->progress(0, m_fileRecs.size());
      if (stopRequested()) return false;
    }
    // Every path is in the map now, so its texts stay where they are.
    m_fileRecs.shrink_to_fit();
    for (std::uint32_t i = 0; i < m_fileRecs.size(); ++i) {
      m_fileRecs[i].path = m_files.text(pathPlaces[i]);
    }
    m_folded.build(listed, [this](std::uint32_t entry) { return pathOfEntry(entry); });
    readSettings();
    assignKinds();
    findIndexPages();
    return true;
  }

  // The server settings of each folder: read before any page, since they say
  // which files are pages and which names open for a folder link.
  void readSettings() {
    for (std::uint32_t i = 0; i < m_fileRecs.size(); ++i) {
      FileRec& file = m_fileRecs[i];
      if (file.kind != FileKind::Settings) continue;
      ServerSettings settings;
      try {
        settings = readServerSettings(decodePageText(m_fs.readFileBelow(m_root, file.path)));
      } catch (const EngineError&) {
        continue;  // listed as unreadable when the pass reads it again
      }
      if (!settings.indexNames.empty()) m_folderRecs[file.folder].indexNames = settings.indexNames;
      auto merge = [](const std::vector<std::u16string>& from, std::vector<std::u16string>& into) {
        for (const std::u16string& ext : from) {
          if (std::find(into.begin(), into.end(), ext) == into.end()) into.push_back(ext);
        }
      };
      merge(settings.pageExtensions, m_rules.pageExtensions);
      merge(settings.programExtensions, m_rules.programExtensions);
    }
  }

  // Each file's kind by its role; a program counts as the server's only in a
  // folder that holds pages or in a cgi-bin folder.
  void assignKinds() {
    m_rules.pageMask = m_options.pageMask;
    for (FileRec& file : m_fileRecs) {
      if (file.kind == FileKind::Settings) continue;
      switch (fileRole(file.path, m_rules)) {
        case FileRole::Page:
          file.kind = FileKind::Page;
          m_folderRecs[file.folder].hasPage = true;
          break;
        case FileRole::StyleSheet:
          file.kind = FileKind::StyleSheet;
          break;
        case FileRole::Script:
          file.kind = FileKind::Script;
          break;
        case FileRole::ServerProgram:
          file.kind = FileKind::ServerProgram;
          break;
        case FileRole::EditorFile:
          file.kind = FileKind::Editor;
          break;
        case FileRole::Other:
          file.kind = FileKind::Other;
          break;
      }
    }
    for (FileRec& file : m_fileRecs) {
      if (file.kind != FileKind::ServerProgram) continue;
      const View folder = View(file.path).substr(0, file.nameAt);
      const bool cgiBin =
          (u"/" + foldCase(folder, CaseRule::Ascii)).find(u"/CGI-BIN/") != std::u16string::npos;
      if (!m_folderRecs[file.folder].hasPage && !cgiBin) file.kind = FileKind::Other;
    }
  }

  // A folder's index page: the first of its server's names that exists (in
  // that letter case, else in another).
  void findIndexPages() {
    for (std::uint32_t f = 0; f < m_folderRecs.size(); ++f) {
      FolderRec& folder = m_folderRecs[f];
      // Folders come after their parents, so the parent's names are settled.
      if (folder.indexNames.empty() && folder.parent != kNone) {
        folder.indexNames = m_folderRecs[folder.parent].indexNames;
      }
      std::vector<View> names(folder.indexNames.begin(), folder.indexNames.end());
      if (names.empty()) names.assign(std::begin(kIndexPageNames), std::end(kIndexPageNames));
      for (View name : names) {
        const std::u16string path =
            folder.path.empty() ? std::u16string(name) : folder.path + u'/' + std::u16string(name);
        std::uint32_t file = m_files.find(path);
        if (file == kNone) file = findFolded(path);
        if (file != kNone && !(file & kFolderBit) && m_fileRecs[file].kind != FileKind::Settings &&
            m_fileRecs[file].kind != FileKind::Editor) {
          folder.index = file;
          break;
        }
      }
    }
  }

  // Files below this many are not worth a second thread for sorting them.
  static constexpr std::size_t kFilesWorthAThread = 4096;

  // True when the survey may use more than one core.
  bool spareCore() const { return (m_options.threads ? m_options.threads : usableCores()) > 1; }

  // The name finder over the names of every file that is not a page.
  void prepare() {
    for (FileRec& file : m_fileRecs) {
      if (file.kind != FileKind::Page) file.pattern = m_finder->add(file.name());
    }
    m_reached = std::make_unique<std::atomic<bool>[]>(m_fileRecs.size());
    resetPass();
  }

  void resetPass() {
    for (std::size_t i = 0; i < m_fileRecs.size(); ++i) m_reached[i] = false;
    m_outcomes.reset(m_fileRecs.size());
    m_fragmentFolders.clear();
    m_fragmentReads.clear();
    m_anchorGroups = 0;
  }

  // The fragments that include directives name, each read as a page against
  // the folder of every page that includes it (a fragment a fragment includes
  // against the folders that one is read against), until no new pair turns
  // up; then each fragment's readings merged into its outcome.
  bool readIncludes() {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fresh;  // fragment, folder
    auto want = [&](std::uint32_t fragment, std::uint32_t folder) {
      if (m_fileRecs[fragment].kind == FileKind::Page) return;
      if (m_fragmentFolders.insert({fragment, folder}).second) fresh.emplace_back(fragment, folder);
    };
    for (std::uint32_t i = 0; i < m_outcomes.size(); ++i) {
      for (std::uint32_t target : m_outcomes[i].rare().includes) {
        want(target, m_fileRecs[i].folder);
      }
    }
    while (!fresh.empty()) {
      std::vector<std::pair<std::uint32_t, std::uint32_t>> batch;
      batch.swap(fresh);
      for (const auto& [fragment, folder] : batch) {
        FragmentRead read{fragment, {}};
        readFragment(fragment, m_folderRecs[folder].path, read.out);
        for (std::uint32_t target : read.out.rare().includes) want(target, folder);
        if (read.out.rareOrNull) read.out.rareOrNull->includes = std::vector<std::uint32_t>();
        m_fragmentReads.push_back(std::move(read));
        if (stopRequested()) return false;
      }
    }
    mergeFragmentReads();
    return true;
  }

  void readFragment(std::uint32_t index, View folder, FileOutcome& out) {
    const FileRec& file = m_fileRecs[index];
    std::string bytes;
    try {
      bytes = m_fs.readFileBelow(m_root, file.path);
    } catch (const EngineError& e) {
      out.failed = true;
      out.rareToWrite().error = e.message();
      return;
    }
    PageCharset charset;
    const std::u16string text = decodePageText(bytes, &charset);
    const std::string converter = charset.isLegacy() ? charset.converter : std::string();
    const auto legacy = legacyDecoder(converter);
    MarkupScan scan;
    scanHtml(text, scan);
    if (!scan.refs.empty()) resolveAll(index, scan, folder, converter, legacy, out);
    if (text.find(u"<!--#") != npos) resolveDirectives(index, text, folder, converter, legacy, out);
  }

  // Each fragment's readings into its outcome. Read against one folder, all
  // it found stands. Read against several, a link is broken only when it is
  // broken from every one (as the first reading found it), and a link into
  // another page's anchors only when no reading's target holds the anchor;
  // its references count once, and each external link once.
  void mergeFragmentReads() {
    std::map<std::uint32_t, std::vector<FileOutcome*>> byFragment;
    for (FragmentRead& read : m_fragmentReads) byFragment[read.fragment].push_back(&read.out);
    // Named, not bound, so the lambdas below may capture them on every compiler.
    for (auto& entry : byFragment) {
      const std::uint32_t fragment = entry.first;
      std::vector<FileOutcome*>& reads = entry.second;
      FileOutcome& out = m_outcomes.toWrite(fragment);
      FileOutcome& first = *reads.front();
      if (first.failed) {
        out.failed = true;
        out.rareToWrite().error = first.rare().error;
        continue;
      }
      out.references += first.references;
      for (const FileOutcome* read : reads) {
        out.uses.insert(out.uses.end(), read->uses.begin(), read->uses.end());
      }
      auto keepBroken = [&](FoundBroken&& broken, const std::vector<std::u16string>* others) {
        out.broken.push_back(std::move(broken));
        if (others) out.rareToWrite().otherDecodings.emplace_back(out.broken.size() - 1, *others);
      };
      auto othersOf = [](const FileOutcome& read, std::size_t b) {
        for (const auto& [at, others] : read.rare().otherDecodings) {
          if (at == b) return &others;
        }
        return static_cast<const std::vector<std::u16string>*>(nullptr);
      };
      if (reads.size() == 1) {
        for (std::size_t b = 0; b < first.broken.size(); ++b) {
          keepBroken(std::move(first.broken[b]), othersOf(first, b));
        }
        for (FoundExternal& link : first.external) out.external.push_back(std::move(link));
        for (PendingAnchor& p : first.anchorsToCheck) out.anchorsToCheck.push_back(std::move(p));
        continue;
      }
      // The links each reading finds fault with, outright or pending an anchor.
      std::vector<std::set<std::uint32_t>> outright(reads.size()), pending(reads.size());
      for (std::size_t j = 0; j < reads.size(); ++j) {
        for (const FoundBroken& b : reads[j]->broken) outright[j].insert(b.link);
        for (const PendingAnchor& p : reads[j]->anchorsToCheck) pending[j].insert(p.link);
      }
      auto everywhere = [&](std::uint32_t link, bool orPending) {
        for (std::size_t j = 0; j < reads.size(); ++j) {
          if (!outright[j].count(link) && !(orPending && pending[j].count(link))) return false;
        }
        return true;
      };
      for (std::size_t b = 0; b < first.broken.size(); ++b) {
        if (everywhere(first.broken[b].link, false)) {
          keepBroken(FoundBroken(first.broken[b]), othersOf(first, b));
        }
      }
      std::map<std::uint32_t, std::uint32_t> groups;
      for (std::size_t j = 0; j < reads.size(); ++j) {
        for (const PendingAnchor& p : reads[j]->anchorsToCheck) {
          if (!everywhere(p.link, true) || everywhere(p.link, false)) continue;
          const auto [group, fresh] = groups.emplace(p.link, m_anchorGroups);
          PendingAnchor member = p;
          if (fresh) ++m_anchorGroups;
          member.group = group->second;
          member.lead = fresh;
          out.anchorsToCheck.push_back(std::move(member));
        }
      }
      std::set<std::uint32_t> external;
      for (FileOutcome* read : reads) {
        for (const FoundExternal& link : read->external) {
          if (external.insert(link.link).second) out.external.push_back(link);
        }
      }
    }
    m_fragmentReads.clear();
  }

  // The include and exec directives of a page, resolved by the server against
  // the page's own folder whatever its <base> says. Called only for a text that
  // holds "<!--#".
  void resolveDirectives(std::uint32_t index, View text, View folder, const std::string& converter,
                         const std::function<std::u16string(std::string_view)>& legacy,
                         FileOutcome& out) {
    MarkupScan directives;
    for (SsiReference& ref : scanSsiDirectives(text)) {
      if (ref.kind != SsiReference::Kind::Cgi) {
        const Resolved r = resolveReference(ref.value, folder, m_siteUrls, legacy);
        if (r.kind == Resolved::Kind::Local) {
          const Target t = lookup(r.path, r.folder, converter);
          if (t.kind == Target::Kind::File || t.kind == Target::Kind::CaseFile) {
            out.rareToWrite().includes.push_back(t.index);
          }
        }
      }
      directives.refs.push_back(RawRef{std::move(ref.value), RefKind::Link, -1, false});
    }
    if (!directives.refs.empty()) resolveAll(index, directives, folder, converter, legacy, out);
  }

  // The site's own address from its CNAME file, its pages' own addresses and
  // its absolute links.
  std::vector<SiteAddress> guessSiteUrls() {
    SiteAddressGuess guess;
    // Each external link text once, with how many times the pages hold it
    // (the same few stand on page after page): their numbers sorted, each
    // run of one number one text. The guess weighs sums, in any order.
    std::vector<std::uint32_t> external;
    for (std::uint32_t i = 0; i < m_outcomes.size(); ++i) {
      const FileOutcome& out = m_outcomes[i];
      const RareOutcome& rare = out.rare();
      if (!rare.cname.empty()) guess.addCname(rare.cname);
      if (rare.addresses) guess.addPage(m_fileRecs[i].path, *rare.addresses);
      for (const FoundExternal& link : out.external) external.push_back(link.link);
    }
    std::sort(external.begin(), external.end());
    for (std::size_t at = 0; at < external.size();) {
      std::size_t end = at + 1;
      while (end < external.size() && external[end] == external[at]) ++end;
      guess.addLink(m_linkTexts[external[at]], end - at);
      at = end;
    }
    return guess.guess([&](View path) {
      const Target t = lookup(std::u16string(path), false, std::string());
      return t.kind == Target::Kind::File || t.kind == Target::Kind::Folder;
    });
  }

  // True when some link or some page's base starts with one of m_siteUrls, or
  // some link from the server's root starts with the path of one.
  bool selfLinksWritten() const {
    auto underSite = [&](View link) {
      const Resolved r = resolveReference(link, u"", m_siteUrls);
      return r.kind != Resolved::Kind::External;
    };
    for (std::uint32_t i = 0; i < m_outcomes.size(); ++i) {
      const FileOutcome& out = m_outcomes[i];
      const std::unique_ptr<PageAddresses>& addresses = out.rare().addresses;
      if (addresses && !addresses->base.empty() && underSite(addresses->base)) {
        return true;
      }
      for (const FoundExternal& link : out.external) {
        const View text = m_linkTexts[link.link];
        if (hasScheme(text) && underSite(text)) return true;
      }
      // A link from the server's root into the address's path reads otherwise now.
      for (const FoundBroken& broken : out.broken) {
        const View text = m_linkTexts[broken.link];
        if (text.empty() || text.front() != u'/') continue;
        if (resolveReference(text, u"", m_siteUrls).path != resolveReference(text, u"", {}).path) {
          return true;
        }
      }
    }
    return false;
  }

  static bool hasScheme(View link) {
    const std::size_t colon = link.find(u':');
    return colon != npos && colon > 1 && link.substr(0, colon).find(u'/') == npos;
  }

  // Files read by the workers and not yet settled that wake this thread to
  // settle them: what the workers found waits in their own heaps only so long.
  static constexpr std::size_t kSettleBatch = 256;

  // Step 2 on all cores (or on this thread when the file system reads one file at a time).
  bool readAll() {
    const std::size_t total = m_fileRecs.size();
    unsigned threads = m_options.threads ? m_options.threads : usableCores();
    if (threads == 0) threads = 1;
    if (!m_fs.concurrentReads()) threads = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::uint32_t> toSettle;  // read by a worker, not yet settled; under `mutex`
    // The first exception of any worker (an error that ends the survey, or
    // memory running out) stops the others and is thrown on this thread.
    std::exception_ptr failure;
    auto work = [&] {
      try {
        std::vector<std::uint32_t> stamps(m_finder->names(), 0);
        WorkerRecall recall(this);
        for (;;) {
          if (m_stop) return;
          const std::size_t i = next++;
          if (i >= total) return;
          processFile(static_cast<std::uint32_t>(i), stamps);
          std::lock_guard<std::mutex> lock(mutex);
          toSettle.push_back(static_cast<std::uint32_t>(i));
          if (++done == total || toSettle.size() == kSettleBatch) finished.notify_all();
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        m_stop = true;
        finished.notify_all();
      }
    };
    // A worker that cannot be started (no memory for its stack) leaves the
    // work to those that could; with none, this thread reads every file.
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      try {
        workers.emplace_back(work);
      } catch (const std::system_error&) {
        break;
      }
    }
    if (workers.empty()) {
      std::vector<std::uint32_t> stamps(m_finder->names(), 0);
      WorkerRecall recall(this);
      ProgressThrottle throttle;
      for (std::size_t i = 0; i < total; ++i) {
        processFile(static_cast<std::uint32_t>(i), stamps);
        settle({static_cast<std::uint32_t>(i)});
        if (throttle.due() && m_progress) m_progress->progress(i + 1, total);
        if (stopRequested()) return false;
      }
    } else {
      {
        std::unique_lock<std::mutex> lock(mutex);
        std::vector<std::uint32_t> batch;
        ProgressThrottle throttle;
        while (done < total && !m_stop) {
          finished.wait_for(lock, ProgressThrottle::kInterval);
          batch.swap(toSettle);
          lock.unlock();
          settle(batch);
          batch.clear();
          if (m_progress && throttle.due()) m_progress->progress(done, total);
          stopRequested();
          lock.lock();
        }
      }
      for (std::thread& worker : workers) worker.join();
      if (failure) std::rethrow_exception(failure);
      settle(toSettle);
      if (m_stop) return false;
    }
    if (m_progress) m_progress->progress(total, total);
    return !stopRequested();
  }

  std::function<std::u16string(std::string_view)> legacyDecoder(const std::string& converter) {
    if (converter.empty()) return {};
    return [converter](std::string_view bytes) {
      return decodeWithConverter(bytes, converter.c_str());
    };
  }

  // Reads file `index` into its outcome, kept only when it found something.
  void processFile(std::uint32_t index, std::vector<std::uint32_t>& stamps) {
    FileOutcome out;
    readFile(index, stamps, out);
    m_outcomes.keep(index, std::move(out));
  }

  void readFile(std::uint32_t index, std::vector<std::uint32_t>& stamps, FileOutcome& out) {
    const FileRec& file = m_fileRecs[index];
    // Housekeeping files are never read: their names for other files are no
    // sign that anything uses those. A link inside the root is read once, under
    // its target's own path.
    if (file.kind == FileKind::Editor || file.link) return;
    std::string bytes;
    try {
      if (file.kind == FileKind::Other || file.kind == FileKind::ServerProgram) {
        bytes = m_fs.readFileBelow(m_root, file.path, 0, kTextProbe);
        if (!isText(bytes)) return;
        if (bytes.size() == kTextProbe) {
          const std::size_t part = std::max(m_options.textPartBytes, kTextProbe);
          bytes = m_fs.readFileBelow(m_root, file.path, 0, part);
          // A long text is only searched for names: in parts, never held whole.
          if (bytes.size() == part && !equalIgnoringCase(file.path, u"CNAME", CaseRule::Ascii)) {
            bytes = std::string();
            out.text = true;
            searchTextFileInParts(
                m_fs, m_root, file.path, *m_finder, stamps, index + 1,
                [&](std::uint32_t name) { out.mentions.push_back(name); }, part);
            return;
          }
          if (bytes.size() == part) bytes = m_fs.readFileBelow(m_root, file.path);
        }
      } else {
        bytes = m_fs.readFileBelow(m_root, file.path);
      }
    } catch (const EngineError& e) {
      out.failed = true;
      out.rareToWrite().error = e.message();
      return;
    }
    out.text = isText(std::string_view(bytes).substr(0, kTextProbe));
    PageCharset charset;
    const std::u16string text = decodePageText(bytes, &charset);
    const std::string converter = charset.isLegacy() ? charset.converter : std::string();
    // Cheap tests for rare markup, on the bytes when they are UTF-8 (where an
    // ASCII text in the page text is the same ASCII in the bytes; bytes after
    // a NUL can only add a false hit, which the full reading then drops).
    const bool utf8 = charset.converter == kUtf8Converter;
    const bool mayHoldDirectives =
        utf8 ? holds(std::string_view(bytes), "<!--#") : holds(View(text), "<!--#");
    const bool wantAddresses =
        file.kind == FileKind::Page && m_siteUrls.empty() && m_options.guessSiteUrl &&
        (utf8 ? mayGiveOwnAddress(std::string_view(bytes)) : mayGiveOwnAddress(View(text)));
    bytes = std::string();
    const auto legacy = legacyDecoder(converter);
    const View folder = m_folderRecs[file.folder].path;

    MarkupScan scan;
    if (file.kind == FileKind::Page) {
      scanHtml(text, scan);
      out.anchors = anchorNumbers(scan.anchors);
      if (wantAddresses) {
        out.rareToWrite().addresses = std::make_unique<PageAddresses>(readPageAddresses(text));
      }
    } else if (file.kind == FileKind::StyleSheet) {
      scanCss(text, -1, scan.refs);
    } else if (file.kind == FileKind::Script) {
      scanScript(text, -1, scan.refs);
    } else if (file.kind == FileKind::Settings) {
      for (std::u16string& target : readServerSettings(text).targets) {
        scan.refs.push_back(RawRef{std::move(target), RefKind::Link, -1, false});
      }
    } else if (equalIgnoringCase(file.path, u"CNAME", CaseRule::Ascii)) {
      out.rareToWrite().cname = text;
    }
    if (!scan.refs.empty()) resolveAll(index, scan, folder, converter, legacy, out);
    if (file.kind == FileKind::Page && mayHoldDirectives) {
      resolveDirectives(index, text, folder, converter, legacy, out);
    }
    // Only pages that other pages point into need their anchors kept; which
    // those are is known only at the end, so all pages keep theirs, as numbers.

    if (out.text) {
      m_finder->searchWithDecodedForms(text, legacy, stamps, index + 1,
                                       [&](std::uint32_t name) { out.mentions.push_back(name); });
    }
  }

  // What files found is kept until every file is read: copied here without
  // the room each list grew into. Called on the thread that builds the
  // result, so what it keeps is memory that thread may reuse once it lets
  // the lists go (a worker's own heap would keep it apart). The files of a
  // batch are copied one kind of list at a time: lists let go together (the
  // anchors once the fragments are checked, the mentions once counted) then
  // stand side by side and leave one free stretch, not a hole between every
  // two lists that stay, which only allocations as small could reuse.
  void settle(const std::vector<std::uint32_t>& batch) {
    std::vector<FileOutcome*> kept;
    kept.reserve(batch.size());
    for (const std::uint32_t i : batch) {
      if (FileOutcome* out = m_outcomes.renew(i)) kept.push_back(out);
    }
    auto copy = [&](auto member) {
      for (FileOutcome* out : kept) {
        auto& list = out->*member;
        if (list.capacity() == 0) continue;
        using List = std::remove_reference_t<decltype(list)>;
        list = List(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
      }
    };
    // In the order they are let go, the last first.
    copy(&FileOutcome::broken);
    copy(&FileOutcome::external);
    copy(&FileOutcome::mentions);
    copy(&FileOutcome::uses);
    copy(&FileOutcome::anchorsToCheck);
    copy(&FileOutcome::anchors);
  }

  // No NUL byte in the first bytes, or a UTF-16 byte order mark.
  static bool isText(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return true;
    return bytes.substr(0, kTextProbe).find('\0') == std::string_view::npos;
  }

  // A cheap test before the page is read for its own address, on its text or
  // on its bytes.
  template <typename Text>
  static bool mayGiveOwnAddress(Text text) {
    static constexpr const char* kHints[] = {"anonical", "ANONICAL", "og:url",
                                             "<base",    "<BASE",    "<Base"};
    for (const char* hint : kHints) {
      if (holds(text, hint)) return true;
    }
    return false;
  }

  // True when `text` (bytes or UTF-16) holds the ASCII `needle`. The text is
  // scanned for the needle's rarest character in pages, not its first, and
  // each place it stands is compared: these needles begin with "<" or with
  // common letters, where a first-character scan stops every few bytes.
  template <typename Text>
  static bool holds(Text text, std::string_view needle) {
    const std::size_t anchor = rarestInPages(needle);
    const auto key = static_cast<typename Text::value_type>(needle[anchor]);
    for (std::size_t at = findUnit(text, key, anchor); at != Text::npos;
         at = findUnit(text, key, at + 1)) {
      const std::size_t start = at - anchor;
      if (text.size() - start < needle.size()) return false;
      if (std::equal(needle.begin(), needle.end(), text.begin() + start,
                     [](char a, auto b) { return static_cast<decltype(b)>(a) == b; })) {
        return true;
      }
    }
    return false;
  }
  // Where `needle` has its character least common in pages: capitals and
  // "!", "#", ":" first, then rare small letters, then the other small
  // letters, then markup such as "<" and "-".
  static std::size_t rarestInPages(std::string_view needle) {
    auto rank = [](char c) {
      if ((c >= 'A' && c <= 'Z') || c == '!' || c == '#' || c == ':') return 0;
      if (c >= 'a' && c <= 'z') {
        return std::string_view("bcgjkqvwxyz").find(c) != std::string_view::npos ? 1 : 2;
      }
      return 3;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < needle.size(); ++i) {
      if (rank(needle[i]) < rank(needle[best])) best = i;
    }
    return best;
  }

  // What a resolved path names in the inventory.
  struct Target {
    enum class Kind { None, File, Folder, CaseFile, CaseFolder } kind = Kind::None;
    std::uint32_t index = kNone;
  };

  // What a worker on this thread remembers while it reads files, for the
  // survey it works for.
  class WorkerRecall {
   public:
    explicit WorkerRecall(const SiteSurvey* survey) : m_survey(survey), m_outer(t_recall) {
      t_recall = this;
    }
    ~WorkerRecall() { t_recall = m_outer; }
    WorkerRecall(const WorkerRecall&) = delete;
    WorkerRecall& operator=(const WorkerRecall&) = delete;

    // The recall of the worker on this thread when it works for `survey`, else nullptr.
    static WorkerRecall* of(const SiteSurvey* survey) {
      return t_recall && t_recall->m_survey == survey ? t_recall : nullptr;
    }

    // Link texts by their number in the pool of link texts.
    RecentTexts<std::uint32_t> linkTexts;
    // Resolved paths that name no file as written, by what they name (the
    // hash told apart for a folder's look-up, which gives another answer).
    RecentTexts<Target> notFiles;

   private:
    const SiteSurvey* m_survey;
    WorkerRecall* m_outer;
    inline static thread_local WorkerRecall* t_recall = nullptr;
  };

  Target lookup(const std::u16string& path, bool folderOnly, const std::string& converter) {
    const std::uint32_t hash = TextPool::hashOf(path);
    if (!folderOnly) {
      if (const std::uint32_t f = m_files.find(path, hash); f != kNone) {
        return {Target::Kind::File, f};
      }
    }
    // The rest asks up to three more tables; a worker remembers the answer
    // for the paths it met lately (a file missing from every page's folder),
    // but for the names only a legacy charset reads, which depend on it.
    WorkerRecall* const recall =
        m_anyByteNames && !converter.empty() ? nullptr : WorkerRecall::of(this);
    const std::uint32_t key = folderOnly ? hash ^ 1u : hash;
    if (recall) {
      if (const Target* known = recall->notFiles.find(path, key)) return *known;
    }
    const Target t = lookupNotFile(path, hash, folderOnly, converter);
    if (recall) recall->notFiles.remember(path, key, t);
    return t;
  }

  // lookup() past the map of files, with the path's hash taken.
  Target lookupNotFile(const std::u16string& path, std::uint32_t hash, bool folderOnly,
                       const std::string& converter) {
    Target t;
    if (const std::uint32_t d = m_folders.find(path, hash); d != kNone) {
      return {Target::Kind::Folder, d};
    }
    if (path.empty()) return {Target::Kind::Folder, 0};
    if (m_anyByteNames && !converter.empty()) {
      const std::uint32_t a = aliases(converter).find(path);
      if (a != kNone) {
        if (a & kFolderBit) return {Target::Kind::Folder, a & ~kFolderBit};
        if (!folderOnly) return {Target::Kind::File, a};
      }
    }
    const std::uint32_t c = findFolded(path);
    if (c != kNone) {
      if (c & kFolderBit) return {Target::Kind::CaseFolder, c & ~kFolderBit};
      if (!folderOnly) return {Target::Kind::CaseFile, c};
    }
    return t;
  }

  // A file's or a folder's path: `entry` is a file's number, or a folder's with kFolderBit.
  View pathOfEntry(std::uint32_t entry) const {
    return entry & kFolderBit ? View(m_folderRecs[entry & ~kFolderBit].path)
                              : m_fileRecs[entry].path;
  }

  // The file, or folder | kFolderBit, whose path is `path` in another letter case; else kNone.
  std::uint32_t findFolded(View path) const {
    return m_folded.find(foldCase(path, CaseRule::Ascii),
                         [this](std::uint32_t entry) { return pathOfEntry(entry); });
  }

  // Paths whose names hold bytes that are not UTF-8, by what they read as in
  // `converter`: built on first use, once per converter.
  const TextMap& aliases(const std::string& converter) {
    std::lock_guard<std::mutex> lock(m_aliasMutex);
    auto& index = m_aliases[converter];
    if (!index) {
      index = std::make_unique<TextMap>();
      auto read = [&](View path) {
        return decodeWithConverter(toNativeName(path), converter.c_str());
      };
      for (std::uint32_t i = 0; i < m_fileRecs.size(); ++i) {
        if (hasLoneSurrogate(m_fileRecs[i].path)) index->insert(read(m_fileRecs[i].path), i);
      }
      for (std::uint32_t i = 0; i < m_folderRecs.size(); ++i) {
        if (hasLoneSurrogate(m_folderRecs[i].path)) {
          index->insert(read(m_folderRecs[i].path), i | kFolderBit);
        }
      }
    }
    return *index;
  }

  // What the references of one file are read against, and where their outcome goes.
  struct RefContext {
    std::uint32_t index;  // the file's number
    const FileRec& file;
    // The document's base: its own folder, or the folder its <base href> names;
    // a base on another site makes every relative reference external.
    std::u16string docBase;
    bool externalBase = false;
    // Each applet or object codebase (MarkupScan::bases) as a folder, and
    // false where it is external or climbs out.
    std::vector<std::pair<std::u16string, bool>> bases;
    const std::string& converter;
    const std::function<std::u16string(std::string_view)>& legacy;
    FileOutcome& out;
  };

  void resolveAll(std::uint32_t index, const MarkupScan& scan, View folder,
                  const std::string& converter,
                  const std::function<std::u16string(std::string_view)>& legacy, FileOutcome& out) {
    const FileRec& file = m_fileRecs[index];
    RefContext ctx{index, file, std::u16string(folder), false, {}, converter, legacy, out};
    if (scan.hasDocumentBase && !resolveBase(scan.documentBase, folder, m_siteUrls, &ctx.docBase)) {
      ctx.externalBase = true;
    }
    for (const std::u16string& cb : scan.bases) {
      std::u16string b;
      const bool ok = resolveBase(cb, ctx.docBase, m_siteUrls, &b);
      ctx.bases.emplace_back(std::move(b), ok);
    }
    // A reference written again in the same file resolves as it did the first
    // time: it is counted again, and nothing else. `seen` gives each distinct
    // reference a number, `counts` what it counted.
    TextMap seen;
    seen.reserve(scan.refs.size());
    std::vector<std::uint32_t> counts;
    std::u16string key;
    auto once = [&](const RawRef& ref) {
      key.assign(ref.value);
      key.push_back(u'\0');
      key.push_back(static_cast<char16_t>(ref.kind));
      key.push_back(static_cast<char16_t>(ref.base + 1));
      const auto fresh = static_cast<std::uint32_t>(counts.size());
      const std::uint32_t number = seen.insert(key, fresh);
      if (number != fresh) {
        out.references += counts[number];
        return;
      }
      counts.push_back(0);
      const std::size_t before = out.references;
      resolveOne(ctx, ref);
      counts[number] = static_cast<std::uint32_t>(out.references - before);
    };
    std::vector<std::u16string> expanded;
    // The shorthands of one file may add kMaxShorthandGrowth code units in all.
    std::size_t growthLeft = kMaxShorthandGrowth;
    // A value written again expands as it did the first time. Its expansion
    // is reused while the budget left is at least the expanded text's length,
    // which bounds what its shorthands add: there the expansion cannot fail.
    struct Expansion {
      std::vector<std::u16string> links;
      std::size_t size = 0;    // of the expanded text
      std::size_t growth = 0;  // what it counts against the budget
      // Once its links were read with a kind and a base, each was seen: a
      // reading again with those adds to the count what the first one added.
      struct Reading {
        RefKind kind;
        int base;
        std::size_t counted;
      };
      std::vector<Reading> readings;
    };
    std::vector<Expansion> expansions;
    TextMap expansionOf;
    // Reads the links of expansions[number] as written with `ref`'s kind and base.
    auto readExpansion = [&](std::uint32_t number, const RawRef& ref) {
      for (const Expansion::Reading& reading : expansions[number].readings) {
        if (reading.kind == ref.kind && reading.base == ref.base) {
          out.references += reading.counted;
          return;
        }
      }
      const std::size_t before = out.references;
      for (const std::u16string& value : expansions[number].links) {
        once(RawRef{value, ref.kind, ref.base, false});
      }
      expansions[number].readings.push_back(
          Expansion::Reading{ref.kind, ref.base, out.references - before});
    };
    for (const RawRef& ref : scan.refs) {
      if (ref.expands && (ref.value.find(u"&&&") != npos || ref.value.find(u".wav") != npos)) {
        const std::uint32_t known = expansionOf.find(ref.value);
        if (known != kNone && expansions[known].size <= growthLeft) {
          growthLeft -= std::min(growthLeft, expansions[known].growth);
          readExpansion(known, ref);
          continue;
        }
        expanded.clear();
        const std::u16string written = u"href=\"" + ref.value + u"\"";
        std::u16string text;
        try {
          text = KAKUTYO(written, growthLeft);
        } catch (const ExpansionTooLarge&) {
          throw EngineError(shorthandsTooLargeMessage(fullPath(file.path)));
        }
        const std::size_t growth = text.size() - std::min(text.size(), written.size());
        growthLeft -= std::min(growthLeft, growth);
        extractLinks(text, expanded);
        if (known == kNone) {
          const auto number = static_cast<std::uint32_t>(expansions.size());
          expansionOf.insert(ref.value, number);
          expansions.push_back(Expansion{std::move(expanded), text.size(), growth, {}});
          readExpansion(number, ref);
          continue;
        }
        for (std::u16string& value : expanded) {
          once(RawRef{std::move(value), ref.kind, ref.base, false});
        }
        continue;
      }
      once(ref);
    }
  }

  void resolveOne(const RefContext& ctx, const RawRef& ref) {
    const std::uint32_t index = ctx.index;
    const FileRec& file = ctx.file;
    const View docBase = ctx.docBase;
    const std::string& converter = ctx.converter;
    const auto& legacy = ctx.legacy;
    FileOutcome& out = ctx.out;
    const bool soft = ref.kind == RefKind::Soft;
    View base = docBase;
    bool external = ctx.externalBase;
    if (ref.base >= 0 && static_cast<std::size_t>(ref.base) < ctx.bases.size()) {
      base = ctx.bases[ref.base].first;
      external = external || !ctx.bases[ref.base].second;
    }
    Resolved r = resolveReference(ref.value, base, m_siteUrls, legacy);
    if (external && (r.kind == Resolved::Kind::Local || r.kind == Resolved::Kind::Outside)) {
      // Relative to a base on another site, unless it starts at this site's root.
      const Resolved rooted = resolveReference(ref.value, u"", m_siteUrls, legacy);
      const bool fromRoot =
          !ref.value.empty() && (ref.value.front() == u'/' || ref.value.front() == u'\\');
      if (!fromRoot || rooted.kind != Resolved::Kind::Local) r.kind = Resolved::Kind::External;
    }
    if (soft) {
      // A script literal counts only when it names something that exists,
      // read from the file's folder or else from the root.
      if (r.kind != Resolved::Kind::Local || r.path.empty()) return;
      Target t = lookup(r.path, r.folder, converter);
      if (t.kind == Target::Kind::None && file.kind == FileKind::Script && !docBase.empty()) {
        const Resolved fromRoot = resolveReference(ref.value, u"", m_siteUrls, legacy);
        if (fromRoot.kind == Resolved::Kind::Local && !fromRoot.path.empty()) {
          t = lookup(fromRoot.path, fromRoot.folder, converter);
        }
      }
      if (t.kind == Target::Kind::None) return;
      ++out.references;
      reach(t, file, out);
      return;
    }
    ++out.references;
    switch (r.kind) {
      case Resolved::Kind::External:
        out.external.push_back(FoundExternal{linkText(ref.value)});
        return;
      case Resolved::Kind::Empty:
        if (file.kind == FileKind::Page && r.hasFragment) {
          checkFragment(index, index, ref.value, r.fragment, legacy, out);
        }
        return;
      case Resolved::Kind::Outside: {
        const auto [link, target] = linkTexts(ref.value, r.path);
        out.broken.push_back(FoundBroken{link, target, kNone, BrokenReason::Outside});
        return;
      }
      case Resolved::Kind::Local:
        break;
    }
    const Target t = lookup(r.path, r.folder, converter);
    reach(t, file, out);
    switch (t.kind) {
      case Target::Kind::File:
        if (r.hasFragment && m_fileRecs[t.index].kind == FileKind::Page) {
          checkFragment(index, t.index, ref.value, r.fragment, legacy, out);
        }
        return;
      case Target::Kind::Folder:
        if (m_folderRecs[t.index].index == kNone) {
          const auto [link, target] = linkTexts(ref.value, r.path);
          out.broken.push_back(FoundBroken{link, target, kNone, BrokenReason::Missing});
        }
        return;
      case Target::Kind::CaseFile:
      case Target::Kind::CaseFolder: {
        const auto [link, target] = linkTexts(ref.value, r.path);
        FoundBroken broken{link, target, t.index, BrokenReason::Case};
        broken.suggestFolder = t.kind == Target::Kind::CaseFolder;
        broken.suggestKind = NearMissKind::LetterCase;
        out.broken.push_back(std::move(broken));
        return;
      }
      case Target::Kind::None: {
        const auto [link, target] = linkTexts(ref.value, r.path);
        out.broken.push_back(FoundBroken{link, target, kNone, BrokenReason::Missing});
        keepOtherDecodings(ref.value, base, out);
        return;
      }
    }
  }

  // For the broken link just added: its path with escapes of bytes outside
  // ASCII read in the other charsets a near miss may have been written in.
  void keepOtherDecodings(View link, View base, FileOutcome& out) {
    bool high = false;
    for (std::size_t at = link.find(u'%'); at != npos && !high; at = link.find(u'%', at + 1)) {
      high = at + 2 < link.size() && markup::hexValue(link[at + 1]) >= 8;
    }
    if (!high) return;
    std::vector<std::u16string> others;
    for (const char* charset : nearMissCharsets()) {
      const std::u16string decoded = decodeEscapesAs(link, charset);
      if (decoded.empty() || decoded.find(u'%') != npos) continue;
      const Resolved r = resolveReference(decoded, base, m_siteUrls);
      if (r.kind == Resolved::Kind::Local) others.push_back(r.path);
    }
    out.rareToWrite().otherDecodings.emplace_back(out.broken.size() - 1, std::move(others));
  }

  // A link into a page's own anchors is checked at once; one into another
  // page's waits until every page has been read.
  void checkFragment(std::uint32_t page, std::uint32_t target, const std::u16string& link,
                     const std::u16string& fragment,
                     const std::function<std::u16string(std::string_view)>& legacy,
                     FileOutcome& out) {
    if (fragment.empty() || equalIgnoringCase(fragment, u"top", CaseRule::Ascii)) return;
    std::u16string decoded = percentDecode(fragment, legacy);
    if (page == target) {
      if (hasAnchor(out.anchors, linkText(decoded)) || hasAnchor(out.anchors, linkText(fragment))) {
        return;
      }
      const auto [linkNumber, targetNumber] =
          linkTexts(link, std::u16string(m_fileRecs[page].path) + u'#' + fragment);
      out.broken.push_back(FoundBroken{linkNumber, targetNumber, kNone, BrokenReason::Anchor});
      return;
    }
    if (decoded == fragment) {
      const auto [linkNumber, decodedNumber] = linkTexts(link, decoded);
      out.anchorsToCheck.push_back(PendingAnchor{page, target, linkNumber, decodedNumber, kNone});
    } else {
      const auto [linkNumber, decodedNumber, rawNumber] = linkTexts(link, decoded, fragment);
      out.anchorsToCheck.push_back(
          PendingAnchor{page, target, linkNumber, decodedNumber, rawNumber});
    }
  }

  // The number of a link text in m_linkTexts; safe from any worker.
  std::uint32_t linkText(View text) { return linkTexts(text)[0]; }

  // The numbers of link texts in m_linkTexts, in the order given; safe from any worker.
  template <typename... Texts>
  std::array<std::uint32_t, sizeof...(Texts)> linkTexts(const Texts&... texts) {
    const std::array<View, sizeof...(Texts)> views{View(texts)...};
    std::array<std::uint32_t, sizeof...(Texts)> numbers{};
    std::array<std::uint32_t, sizeof...(Texts)> hashes{};
    numberLinkTexts(views.data(), numbers.data(), hashes.data(), views.size());
    return numbers;
  }

  // numbers[i] for texts[i], the count of them, with hashes[i] room for
  // their hashes: those the worker on this thread remembers from its own,
  // the rest under one hold of the pool's lock, their hashes taken before it.
  template <typename Text>
  void numberLinkTexts(const Text* texts, std::uint32_t* numbers, std::uint32_t* hashes,
                       std::size_t count) {
    WorkerRecall* const recall = WorkerRecall::of(this);
    RecentTexts<std::uint32_t>* const recent = recall ? &recall->linkTexts : nullptr;
    bool missing = false;
    for (std::size_t i = 0; i < count; ++i) {
      hashes[i] = TextPool::hashOf(texts[i]);
      const std::uint32_t* known = recent ? recent->find(texts[i], hashes[i]) : nullptr;
      numbers[i] = known ? *known : kNone;
      missing = missing || !known;
    }
    if (!missing) return;
    {
      const std::lock_guard<std::mutex> lock(m_linkTextsMutex);
      for (std::size_t i = 0; i < count; ++i) {
        if (numbers[i] == kNone) numbers[i] = m_linkTexts.intern(texts[i], hashes[i]);
      }
    }
    if (!recent) return;
    for (std::size_t i = 0; i < count; ++i) {
      if (!recent->find(texts[i], hashes[i])) recent->remember(texts[i], hashes[i], numbers[i]);
    }
  }

  // A page's anchors as sorted numbers of link texts, each once; safe from any worker.
  std::vector<std::uint32_t> anchorNumbers(const std::vector<std::u16string>& anchors) {
    std::vector<std::uint32_t> numbers;
    if (anchors.empty()) return numbers;
    numbers.resize(anchors.size());
    std::vector<std::uint32_t> hashes(anchors.size());
    numberLinkTexts(anchors.data(), numbers.data(), hashes.data(), anchors.size());
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;  // trimmed to its size when the page's findings are settled
  }

  static bool hasAnchor(const std::vector<std::uint32_t>& anchors, std::uint32_t text) {
    return std::binary_search(anchors.begin(), anchors.end(), text);
  }

  // What a reference reaches: at once from a file that stays whatever links
  // it (a page, a server program, server settings), else noted as one of the
  // file's uses, which count once the file itself is known to stay.
  void reach(const Target& t, const FileRec& from, FileOutcome& out) {
    std::uint32_t file = kNone;
    switch (t.kind) {
      case Target::Kind::File:
      case Target::Kind::CaseFile:
        file = t.index;
        break;
      case Target::Kind::Folder:
      case Target::Kind::CaseFolder:
        file = m_folderRecs[t.index].index;
        break;
      case Target::Kind::None:
        break;
    }
    if (file == kNone) return;
    if (alwaysStays(from.kind)) {
      // Read first, so the many links to a common file leave its line shared
      // between the workers; only the threads' end orders these marks before
      // they are read, so no stronger order is needed.
      if (!m_reached[file].load(std::memory_order_relaxed)) {
        m_reached[file].store(true, std::memory_order_relaxed);
      }
    } else {
      out.uses.push_back(file);
    }
  }

  static bool alwaysStays(FileKind kind) {
    return kind == FileKind::Page || kind == FileKind::ServerProgram || kind == FileKind::Settings;
  }

  // Steps 3 and 4.
  void collect(SiteResult& result) {
    // Files in path order, so every list comes out sorted: sorted on a second
    // thread while this one checks the fragments and settles what stays,
    // which need no order of paths (and change no path).
    auto byPath = [](View a, View b) { return lessByNameIgnoringCase(a, b); };
    std::vector<std::uint32_t> order(m_fileRecs.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    auto sortByPath = [&] {
      std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return byPath(m_fileRecs[a].path, m_fileRecs[b].path);
      });
    };
    SideTask sorter(sortByPath);  // finished before `order` is read
    if (spareCore() && order.size() >= kFilesWorthAThread) sorter.start();
    // Fragments, grouped by the page they point at, so each page's anchors go
    // into one index once.
    std::vector<PendingAnchor*> pending;
    m_outcomes.forEach([&](FileOutcome& out) {
      for (PendingAnchor& p : out.anchorsToCheck) pending.push_back(&p);
    });
    std::sort(pending.begin(), pending.end(),
              [](const PendingAnchor* a, const PendingAnchor* b) { return a->target < b->target; });
    // Found first and added to each page's list at once afterwards, so a list
    // kept at its size grows once, not by doubling.
    std::vector<std::pair<std::uint32_t, FoundBroken>> brokenAnchors;
    auto brokenAnchor = [&](const PendingAnchor& p) {
      const std::u16string path = std::u16string(m_fileRecs[p.target].path) + u'#' +
                                  std::u16string(m_linkTexts[p.raw == kNone ? p.fragment : p.raw]);
      brokenAnchors.emplace_back(p.page,
                                 FoundBroken{p.link, linkText(path), kNone, BrokenReason::Anchor});
    };
    std::vector<bool> groupFound(m_anchorGroups, false);
    std::vector<const PendingAnchor*> groupLead(m_anchorGroups, nullptr);
    for (std::size_t i = 0; i < pending.size();) {
      const std::uint32_t target = pending[i]->target;
      const std::vector<std::uint32_t>& anchors = m_outcomes[target].anchors;
      for (; i < pending.size() && pending[i]->target == target; ++i) {
        PendingAnchor& p = *pending[i];
        const bool found =
            hasAnchor(anchors, p.fragment) || (p.raw != kNone && hasAnchor(anchors, p.raw));
        if (p.group != kNone) {
          if (found) groupFound[p.group] = true;
          if (p.lead) groupLead[p.group] = &p;
        } else if (!found) {
          brokenAnchor(p);
        }
      }
    }
    for (std::uint32_t g = 0; g < m_anchorGroups; ++g) {
      if (!groupFound[g] && groupLead[g]) brokenAnchor(*groupLead[g]);
    }
    // Every fragment is checked: the anchors and the fragments go before the
    // result is built beside the outcomes.
    pending = std::vector<PendingAnchor*>();
    m_outcomes.forEach([](FileOutcome& out) {
      out.anchorsToCheck = std::vector<PendingAnchor>();
      out.anchors = std::vector<std::uint32_t>();
    });
    std::stable_sort(brokenAnchors.begin(), brokenAnchors.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < brokenAnchors.size();) {
      const std::uint32_t page = brokenAnchors[i].first;
      std::size_t end = i;
      while (end < brokenAnchors.size() && brokenAnchors[end].first == page) ++end;
      std::vector<FoundBroken>& broken = m_outcomes.toWrite(page).broken;
      broken.reserve(broken.size() + (end - i));
      for (; i < end; ++i) broken.push_back(brokenAnchors[i].second);
    }
    brokenAnchors = decltype(brokenAnchors)();
    // No link text is added from here on: the pool's look-up table can go.
    m_linkTexts.seal();
    // The pool grew on the workers, so what it let go is in their heaps,
    // where this thread cannot reuse it.
    returnUnusedMemory();

    // What stays: pages, server programs and settings, and files kept for a
    // reason; then what the references and the mentions of those keep, until
    // nothing changes; then the likely targets of broken links among the
    // files that are still unreached, and what those keep. A reference or a name counts only from a
    // file that stays, so what only garbage uses is garbage too. An editor's record is kept by no
    // mention: its name is the name of the file it describes, which is what a text that names it
    // means.
    const std::size_t n = m_fileRecs.size();
    std::vector<std::optional<KeptReason>> kept(n);
    std::vector<bool> alive(n, false), reached(n, false);
    std::vector<std::vector<std::uint32_t>> byName(m_finder->names());
    std::vector<std::uint32_t> queue;
    auto wake = [&](std::uint32_t f) {
      if (alive[f]) return;
      alive[f] = true;
      queue.push_back(f);
    };
    for (std::uint32_t i = 0; i < n; ++i) {
      const FileRec& file = m_fileRecs[i];
      // A file a page reaches stays whatever its name says or names it.
      if (!m_reached[i]) kept[i] = keptByName(file.path);
      if (kept[i] || alwaysStays(file.kind)) {
        wake(i);
      } else if (file.kind != FileKind::Editor && !m_reached[i]) {
        byName[file.pattern].push_back(i);
      }
    }
    // A reached file stays. A link inside the root serves its target's
    // content, so its target is reached too; and an applet's class loads the
    // other classes it uses from its own folder by names that stand only
    // inside the class files, so a folder where one class is reached keeps
    // all of its classes.
    std::vector<std::uint32_t> linkTarget(n, kNone);
    for (const auto& [link, target] : m_linkTargets) linkTarget[link] = m_files.find(target);
    std::vector<std::vector<std::uint32_t>> classesOf;  // by folder, made on first use
    std::vector<std::uint32_t> toReach;
    auto reachFile = [&](std::uint32_t first) {
      toReach.push_back(first);
      while (!toReach.empty()) {
        const std::uint32_t f = toReach.back();
        toReach.pop_back();
        if (reached[f]) continue;
        reached[f] = true;
        wake(f);
        if (linkTarget[f] != kNone) toReach.push_back(linkTarget[f]);
        if (!endsWithFolded(m_fileRecs[f].name(), u".class")) continue;
        if (classesOf.empty()) {
          classesOf.resize(m_folderRecs.size());
          for (std::uint32_t c = 0; c < n; ++c) {
            if (endsWithFolded(m_fileRecs[c].name(), u".class")) {
              classesOf[m_fileRecs[c].folder].push_back(c);
            }
          }
        }
        toReach.insert(toReach.end(), classesOf[m_fileRecs[f].folder].begin(),
                       classesOf[m_fileRecs[f].folder].end());
      }
    };
    for (std::uint32_t i = 0; i < n; ++i) {
      if (m_reached[i]) reachFile(i);
    }
    // A name's files are all woken by its first source but that source
    // itself, which only a second source wakes; after that the name is done,
    // so each name's files are walked once however many texts name it.
    std::vector<std::uint32_t> firstSource(m_finder->names(), kNone);
    std::vector<bool> nameDone(m_finder->names(), false);
    std::size_t q = 0;
    auto keepWhatStays = [&] {
      for (; q < queue.size(); ++q) {
        const std::uint32_t t = queue[q];
        for (std::size_t u = 0; u < m_outcomes[t].uses.size(); ++u) {
          reachFile(m_outcomes[t].uses[u]);
        }
        if (!mentionSource(t)) continue;
        for (std::uint32_t name : m_outcomes[t].mentions) {
          if (nameDone[name] || firstSource[name] == t) continue;
          if (firstSource[name] == kNone) {
            firstSource[name] = t;
            for (std::uint32_t f : byName[name]) {
              if (f != t) wake(f);
            }
          } else {
            nameDone[name] = true;
          }
        }
      }
    };
    keepWhatStays();
    const std::vector<bool> likely = nearMisses(reached);
    for (std::uint32_t i = 0; i < n; ++i) {
      if (likely[i] && !kept[i]) {
        kept[i] = KeptReason::LikelyTarget;
        wake(i);
      }
    }
    keepWhatStays();
    // What stays is settled: what found it goes before the result is built.
    m_outcomes.forEach([](FileOutcome& out) { out.uses = std::vector<std::uint32_t>(); });
    byName = decltype(byName)();
    queue = decltype(queue)();
    linkTarget = decltype(linkTarget)();
    classesOf = decltype(classesOf)();
    firstSource = decltype(firstSource)();
    nameDone = decltype(nameDone)();
    // A file that may be garbage and is not: kept only by a mention.
    std::vector<bool> candidate(n, false), mentionedName(m_finder->names(), false);
    for (std::uint32_t i = 0; i < n; ++i) {
      const FileRec& file = m_fileRecs[i];
      candidate[i] = !reached[i] && !kept[i] && !alwaysStays(file.kind);
      if (candidate[i] && alive[i]) mentionedName[file.pattern] = true;
    }
    sorter.finish();
    // Where each name of a mentioned file stands, in path order: one list per
    // name, shared by its files, and each file's own place in it.
    std::vector<std::vector<std::uint32_t>> where(m_finder->names());
    std::vector<std::size_t> selfAt(n, SIZE_MAX);
    for (std::uint32_t i : order) {
      if (!alive[i] || !mentionSource(i)) continue;
      for (std::uint32_t name : m_outcomes[i].mentions) {
        if (!mentionedName[name]) continue;
        if (name == m_fileRecs[i].pattern) selfAt[i] = where[name].size();
        where[name].push_back(i);
      }
    }
    // The mentions have said all they can: their room goes to the result.
    m_outcomes.forEach([](FileOutcome& out) { out.mentions = std::vector<std::uint32_t>(); });
    std::vector<std::shared_ptr<const std::vector<std::u16string>>> sources(m_finder->names());
    m_finder.reset();  // every name is counted: the result needs none of the finder
    auto sourcesOf = [&](std::uint32_t name) {
      if (!sources[name]) {
        auto paths = std::make_shared<std::vector<std::u16string>>();
        paths->reserve(where[name].size());
        for (std::uint32_t t : where[name]) paths->emplace_back(m_fileRecs[t].path);
        sources[name] = std::move(paths);
      }
      return sources[name];
    };

    result.files = m_fileRecs.size();
    // The longest lists made at their size, so none is held twice as it grows.
    std::size_t reachedCount = 0, pageCount = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      reachedCount += reached[i];
      pageCount += m_fileRecs[i].kind == FileKind::Page;
    }
    result.reached.reserve(reachedCount);
    result.pages.reserve(pageCount);
    // The links move from each file's outcome into the result's lists, and
    // each file's own list is let go as it is emptied. The broken links' list
    // grows in blocks, so it is never held twice; its texts are numbered once
    // each, not hashed again for every link that names them.
    std::size_t externalCount = 0;
    m_outcomes.forEach([&](const FileOutcome& out) { externalCount += out.external.size(); });
    result.external.reserve(externalCount);
    std::size_t rankedTexts = 0;
    const std::vector<std::uint32_t> linkRanks = rankLinkTexts(rankedTexts);
    std::vector<std::uint32_t> linkNumbers(m_linkTexts.size(), kNone);
    std::vector<std::uint32_t> fileNumbers(m_fileRecs.size(), kNone);
    std::vector<std::uint32_t> folderNumbers(m_folderRecs.size(), kNone);
    auto numberOf = [&](std::vector<std::uint32_t>& numbers, std::uint32_t at, View text) {
      if (numbers[at] == kNone) numbers[at] = result.broken.intern(text);
      return numbers[at];
    };
    // The same for the external list's own texts: link texts numbered there
    // once each, kept by their places from rankLinkTexts (the few texts links
    // are written as, not every link text), made only when some file has an
    // external link.
    std::vector<std::uint32_t> externalNumbers;
    if (externalCount) externalNumbers.assign(rankedTexts, kNone);
    auto externalNumberOf = [&](std::uint32_t link) {
      std::uint32_t& number = externalNumbers[linkRanks[link]];
      if (number == kNone) number = result.external.intern(m_linkTexts[link]);
      return number;
    };
    const std::uint32_t noSuggestion = result.broken.intern(View());
    for (std::uint32_t i : order) {
      const FileRec& file = m_fileRecs[i];
      // Each file's outcome goes once its links are in the result.
      const std::unique_ptr<FileOutcome> taken = m_outcomes.take(i);
      FileOutcome nothing;
      FileOutcome& out = taken ? *taken : nothing;
      result.references += out.references;
      if (out.failed) {
        result.unreadable.push_back(UnreadableEntry{std::u16string(file.path), out.rare().error});
      }
      appendSorted(out.broken, linkRanks, result.broken, [&](const FoundBroken& found) {
        BrokenLinks::Entry entry;
        entry.page = numberOf(fileNumbers, i, file.path);
        entry.link = numberOf(linkNumbers, found.link, m_linkTexts[found.link]);
        entry.target = numberOf(linkNumbers, found.target, m_linkTexts[found.target]);
        entry.suggest = noSuggestion;
        if (found.suggest != kNone) {
          entry.suggest =
              found.suggestFolder
                  ? numberOf(folderNumbers, found.suggest, m_folderRecs[found.suggest].path)
                  : numberOf(fileNumbers, found.suggest, m_fileRecs[found.suggest].path);
        }
        entry.reason = found.reason;
        entry.suggestKind = found.suggestKind;
        return entry;
      });
      std::uint32_t externalPage = kNone;  // the file's number in the external list, once asked
      appendSorted(out.external, linkRanks, result.external, [&](const FoundExternal& found) {
        if (externalPage == kNone) externalPage = result.external.intern(file.path);
        return ExternalLinks::Entry{externalPage, externalNumberOf(found.link)};
      });
      out.broken = std::vector<FoundBroken>();
      out.external = std::vector<FoundExternal>();
      if (out.rareOrNull) out.rareOrNull->otherDecodings = decltype(RareOutcome::otherDecodings)();
      if (reached[i]) result.reached.emplace_back(file.path);
      if (file.kind == FileKind::ServerProgram) {
        result.serverPrograms.push_back(ServerProgram{std::u16string(file.path), reached[i]});
      }
      if (file.kind == FileKind::Page) result.pages.emplace_back(file.path);
      if (reached[i]) continue;
      if (kept[i]) {
        result.kept.push_back(KeptFile{std::u16string(file.path), *kept[i]});
        continue;
      }
      if (file.kind == FileKind::Page) {
        if (!isIndexPage(file.name()) && m_folderRecs[file.folder].index != i) {
          result.unreached.emplace_back(file.path);
        }
        continue;
      }
      if (!candidate[i]) continue;
      if (alive[i]) {
        result.mentioned.push_back(
            Mention{std::u16string(file.path), MentionSources(sourcesOf(file.pattern), selfAt[i])});
        continue;
      }
      result.garbage.emplace_back(file.path);
      if (file.kind == FileKind::Editor) result.editorFiles.emplace_back(file.path);
    }
    m_outcomes.clear();
    result.broken.seal();
    result.external.seal();
    // With any part unread, what looks unused may be used by that part.
    if (!result.unreadable.empty() && !result.garbage.empty()) {
      for (std::u16string& path : result.garbage) {
        result.kept.push_back(KeptFile{std::move(path), KeptReason::IncompleteSurvey});
      }
      result.garbage.clear();
      result.editorFiles.clear();
      std::sort(result.kept.begin(), result.kept.end(),
                [&](const KeptFile& a, const KeptFile& b) { return byPath(a.path, b.path); });
    }
    std::sort(result.linkedFolders.begin(), result.linkedFolders.end(), byPath);
    std::sort(result.linkedFiles.begin(), result.linkedFiles.end(), byPath);
    std::sort(
        result.unreadable.begin(), result.unreadable.end(),
        [&](const UnreadableEntry& a, const UnreadableEntry& b) { return byPath(a.path, b.path); });
  }

  // True for a file whose text counts as a mention when it stays: read, and
  // not an editor's housekeeping.
  bool mentionSource(std::uint32_t i) const {
    return m_fileRecs[i].kind != FileKind::Editor && !m_outcomes[i].failed;
  }

  // Each broken link's likely target: the link carries it as `suggest`. A
  // file nothing reaches comes first, and is then kept as the likely target;
  // else any file of the site, by the same rules, is only suggested. Links
  // of one target and no other decodings share one answer, so each such
  // target is matched once however many links name it; and each index is
  // told its targets first, so it keeps only the files they can match.
  std::vector<bool> nearMisses(const std::vector<bool>& reached) {
    std::vector<bool> likely(m_fileRecs.size(), false);
    static const std::vector<std::u16string> kNoDecodings;
    // Calls `ask` with each broken link that wants a suggestion and its other decodings.
    auto forEachAsk = [&](auto ask) {
      m_outcomes.forEach([&](FileOutcome& out) {
        const auto& otherDecodings = out.rare().otherDecodings;
        std::size_t next = 0;  // into otherDecodings, which is in the order of `broken`
        for (std::size_t b = 0; b < out.broken.size(); ++b) {
          FoundBroken& broken = out.broken[b];
          const std::vector<std::u16string>* others = &kNoDecodings;
          while (next < otherDecodings.size() && otherDecodings[next].first < b) ++next;
          if (next < otherDecodings.size() && otherDecodings[next].first == b) {
            others = &otherDecodings[next].second;
          }
          if (broken.reason != BrokenReason::Missing || broken.suggest != kNone) continue;
          ask(broken, *others);
        }
      });
    };
    // What is asked: each target once (by its number among the link texts)
    // for the links with no other decodings, and each link with some on its own.
    struct Question {
      View target;
      const std::vector<std::u16string>* others;
      std::optional<NearMiss> unreachedHit, anyHit;
    };
    std::vector<Question> questions;
    std::unordered_map<std::uint32_t, std::uint32_t> questionOfTarget;
    std::vector<std::uint32_t> questionOfLink;  // for the links with other decodings, in order
    forEachAsk([&](FoundBroken& broken, const std::vector<std::u16string>& others) {
      const auto fresh = static_cast<std::uint32_t>(questions.size());
      if (others.empty()) {
        if (!questionOfTarget.emplace(broken.target, fresh).second) return;
      } else {
        questionOfLink.push_back(fresh);
      }
      questions.push_back(Question{m_linkTexts[broken.target], &others, {}, {}});
    });
    if (questions.empty()) return likely;
    bool anyMissed = false;
    {
      NearMissIndex unreached;
      for (const Question& q : questions) unreached.want(q.target, *q.others);
      for (std::uint32_t i = 0; i < m_fileRecs.size(); ++i) {
        if (!reached[i] && nearMissCandidate(i)) unreached.add(m_fileRecs[i].path, i);
      }
      for (Question& q : questions) {
        q.unreachedHit = unreached.match(q.target, *q.others);
        if (!q.unreachedHit) anyMissed = true;
      }
    }  // let it go before the index of every file is built
    if (anyMissed) {
      // Among every file, those that may match one of the missed targets:
      // in a folder of the same key as the target's (or one of its
      // decodings'), or of its exact name. Each key such a target looks up
      // holds the same files as it would with every file added, so the
      // matches are the same.
      auto folderOf = [](View path) {
        const std::size_t slash = path.rfind(u'/');
        return slash == npos ? View() : path.substr(0, slash);
      };
      std::set<std::u16string> folderKeys;
      std::set<View> names;
      NearMissIndex all;
      for (const Question& q : questions) {
        if (q.unreachedHit) continue;
        all.want(q.target, *q.others);
        folderKeys.insert(nearMissFolderKey(folderOf(q.target)));
        names.insert(q.target.substr(q.target.rfind(u'/') + 1));
        for (const std::u16string& other : *q.others) {
          folderKeys.insert(nearMissFolderKey(folderOf(other)));
        }
      }
      std::vector<bool> folderWanted(m_folderRecs.size(), false);
      for (std::uint32_t f = 0; f < m_folderRecs.size(); ++f) {
        folderWanted[f] = folderKeys.count(nearMissFolderKey(m_folderRecs[f].path)) != 0;
      }
      for (std::uint32_t i = 0; i < m_fileRecs.size(); ++i) {
        const FileRec& file = m_fileRecs[i];
        if (nearMissCandidate(i) && (folderWanted[file.folder] || names.count(file.name()))) {
          all.add(file.path, i);
        }
      }
      // A file that is reached, since one nothing reaches would have matched first.
      for (Question& q : questions) {
        if (!q.unreachedHit) q.anyHit = all.match(q.target, *q.others);
      }
    }
    std::size_t nextLink = 0;
    forEachAsk([&](FoundBroken& broken, const std::vector<std::u16string>& others) {
      const Question& q = questions[others.empty() ? questionOfTarget.at(broken.target)
                                                   : questionOfLink[nextLink++]];
      if (q.unreachedHit) {
        likely[q.unreachedHit->file] = true;
        suggest(broken, *q.unreachedHit);
      } else if (q.anyHit) {
        suggest(broken, *q.anyHit);
      }
    });
    return likely;
  }

  bool nearMissCandidate(std::uint32_t i) const {
    const FileKind kind = m_fileRecs[i].kind;
    return kind != FileKind::Editor && kind != FileKind::Settings;
  }

  static void suggest(FoundBroken& broken, const NearMiss& hit) {
    broken.suggest = hit.file;
    broken.suggestFolder = false;
    broken.suggestKind = hit.kind;
  }

  // For each link text that a broken or an external link is written as, its
  // place among all such texts in lessByNameIgnoringCase order (kNone for
  // the other texts). The same few texts stand on page after page, so they
  // are compared once here, and each file's links then sort by their places:
  // a pair compares as its texts do, so the sort orders them as it would.
  // `ranked` is set to the count of such texts.
  std::vector<std::uint32_t> rankLinkTexts(std::size_t& ranked) {
    std::vector<std::uint32_t> ranks(m_linkTexts.size(), kNone);
    std::vector<std::uint32_t> written;
    auto note = [&](std::uint32_t link) {
      if (ranks[link] != kNone) return;
      ranks[link] = 0;
      written.push_back(link);
    };
    m_outcomes.forEach([&](const FileOutcome& out) {
      for (const FoundBroken& b : out.broken) note(b.link);
      for (const FoundExternal& e : out.external) note(e.link);
    });
    std::sort(written.begin(), written.end(), [&](std::uint32_t a, std::uint32_t b) {
      return lessByNameIgnoringCase(m_linkTexts[a], m_linkTexts[b]);
    });
    for (std::uint32_t at = 0; at < written.size(); ++at) ranks[written[at]] = at;
    ranked = written.size();
    return ranks;
  }

  // One file's links sorted by link (`ranks` from rankLinkTexts), each
  // written twice listed once, after `into`, each made by `make` from what
  // the file found.
  template <typename Found, typename Links, typename Make>
  void appendSorted(std::vector<Found>& found, const std::vector<std::uint32_t>& ranks, Links& into,
                    Make make) const {
    std::sort(found.begin(), found.end(),
              [&](const Found& a, const Found& b) { return ranks[a.link] < ranks[b.link]; });
    const Found* last = nullptr;
    for (const Found& link : found) {
      if (last && sameLink(*last, link)) continue;
      into.push_back(make(link));
      last = &link;
    }
  }
  static bool sameLink(const FoundBroken& a, const FoundBroken& b) {
    return a.link == b.link && a.target == b.target && a.reason == b.reason;
  }
  static bool sameLink(const FoundExternal& a, const FoundExternal& b) { return a.link == b.link; }

  static constexpr std::uint32_t kFolderBit = 0x80000000u;

  FileSystem& m_fs;
  const SiteOptions& m_options;
  SiteProgress* m_progress;
  std::u16string m_root;
  std::vector<FileRec> m_fileRecs;
  // Each file link inside the root: its file and the path below the root it leads to.
  std::vector<std::pair<std::uint32_t, std::u16string>> m_linkTargets;
  std::vector<FolderRec> m_folderRecs;
  TextMap m_files;       // path -> file
  TextMap m_folders;     // path -> folder
  FoldedPaths m_folded;  // folded path -> file, or folder | kFolderBit
  bool m_anyByteNames = false;
  std::mutex m_aliasMutex;
  // The texts of the links the files' outcomes hold, added to by the workers
  // under the mutex and read once every worker is done.
  TextPool m_linkTexts;
  std::mutex m_linkTextsMutex;
  std::map<std::string, std::unique_ptr<TextMap>> m_aliases;
  // Let go once the mentions are counted, before the result is built.
  std::optional<WholeNameFinder> m_finder{std::in_place};
  std::vector<std::u16string> m_siteUrls;  // given, or guessed after the first pass
  RoleRules m_rules;                       // the page and program extensions the settings add
  // An included fragment read against one including folder.
  struct FragmentRead {
    std::uint32_t fragment;
    FileOutcome out;
  };
  // Each (fragment, folder) read as a page, and the readings until merged.
  std::set<std::pair<std::uint32_t, std::uint32_t>> m_fragmentFolders;
  std::vector<FragmentRead> m_fragmentReads;
  std::uint32_t m_anchorGroups = 0;  // groups of fragment anchor links so far
  std::unique_ptr<std::atomic<bool>[]> m_reached;
  Outcomes m_outcomes;
  std::atomic<bool> m_stop{false};
};

}  // namespace

std::u16string_view reasonName(BrokenReason reason) {
  switch (reason) {
    case BrokenReason::Missing:
      return u"missing";
    case BrokenReason::Anchor:
      return u"anchor";
    case BrokenReason::Case:
      return u"case";
    case BrokenReason::Outside:
      return u"outside";
  }
  return u"missing";
}

SiteResult surveySite(FileSystem& fs, std::u16string_view root, const SiteOptions& options,
                      SiteProgress* progressOrNull) {
  return SiteSurvey(fs, root, options, progressOrNull).run();
}

}  // namespace sweepkit::site
