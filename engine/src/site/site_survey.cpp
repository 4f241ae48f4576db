// The whole-site survey in four steps:
//  1. inventory: every folder under the root listed once, without following
//     links to folders, into flat arrays of files and folders and seeded hash
//     indexes by path (exact, letter case folded, and on demand by the name a
//     legacy-charset byte name reads as);
//  2. one pass over every file on all cores: each page, style sheet and script
//     read and decoded once, its references read and resolved against the
//     inventory at once (what they reach is marked), its anchors kept, and
//     every text file searched for the names of the site's files with one
//     Aho-Corasick automaton;
//  3. the fragment checks, which need the anchors of the pages they point at;
//  4. the lists.
#include "sweepkit/site_survey.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "folder/page_scan.h"
#include "hash/text_map.h"
#include "site/name_finder.h"
#include "sweepkit/error.h"
#include "sweepkit/expand.h"
#include "sweepkit/file_list.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/page_text.h"
#include "sweepkit/path_style.h"
#include "sweepkit/progress_throttle.h"
#include "sweepkit/site_markup.h"
#include "sweepkit/text.h"
#include "sweepkit/utf8.h"
#include "text/charset.h"
#include "text/page_charset.h"

namespace sweepkit::site {
namespace {

using View = std::u16string_view;
constexpr std::size_t npos = View::npos;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// A file with no NUL byte in this many first bytes is a text file.
constexpr std::size_t kTextProbe = 8192;

enum class FileKind : std::uint8_t { Page, StyleSheet, Script, Other };

struct FileRec {
  std::u16string path;  // relative to the root
  std::uint32_t folder = 0;
  std::uint32_t nameAt = 0;  // where the bare name starts in path
  FileKind kind = FileKind::Other;
  std::uint32_t pattern = kNone;  // its folded name's number in the name finder
  View name() const { return View(path).substr(nameAt); }
};

struct FolderRec {
  std::u16string path;          // relative to the root; "" for the root
  std::uint32_t index = kNone;  // its index page
};

struct PendingAnchor {
  std::uint32_t page;    // the file with the reference
  std::uint32_t target;  // the page it points at
  std::u16string link;
  std::u16string fragment;  // percent-decoded
  std::u16string raw;       // as written, when that differs; else empty
};

struct FileOutcome {
  std::vector<BrokenLink> broken;
  std::vector<ExternalLink> external;
  std::vector<PendingAnchor> anchorsToCheck;
  std::vector<std::u16string> anchors;  // of a page
  std::unique_ptr<TextMap> ownAnchors;  // the same, while its own "#x" links are checked
  std::vector<std::uint32_t> mentions;  // numbers of the names its text holds
  std::u16string error;
  bool failed = false;
  bool text = false;
  std::size_t references = 0;
};

bool endsWithFolded(View name, View suffix) {
  return endsWithIgnoringCase(name, suffix, CaseRule::Ascii);
}

class SiteSurvey {
 public:
  SiteSurvey(FileSystem& fs, View root, const SiteOptions& options, SiteProgress* progress)
      : m_fs(fs),
        m_options(options),
        m_progress(progress),
        m_hash(SeededHash::random()),
        m_files(m_hash),
        m_folders(m_hash),
        m_folded(m_hash),
        m_finder(m_hash) {
    m_root = resolvePath(fs.currentDirectory(), root, fs.style());
  }

  SiteResult run() {
    SiteResult result;
    result.base = m_root;
    if (!inventory(result)) return cancelledResult(std::move(result));
    prepare();
    if (!readAll()) return cancelledResult(std::move(result));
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
    std::vector<std::uint32_t> stack{0};
    bool first = true;
    ProgressThrottle throttle;
    while (!stack.empty()) {
      const std::uint32_t folder = stack.back();
      stack.pop_back();
      const std::u16string rel = m_folderRecs[folder].path;
      std::vector<DirEntry> entries;
      try {
        entries = m_fs.listFolder(fullPath(rel));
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
        if (entry.hidden || entry.system) continue;
        std::u16string path = rel.empty() ? entry.name : rel + u'/' + entry.name;
        if (entry.kind == DirEntry::Kind::Folder) {
          if (entry.link) {
            result.linkedFolders.push_back(std::move(path));
            continue;
          }
          const auto index = static_cast<std::uint32_t>(m_folderRecs.size());
          m_folders.insert(path, index);
          m_folded.insert(foldCase(path, CaseRule::Ascii), index | kFolderBit);
          m_folderRecs.push_back(FolderRec{std::move(path), kNone});
          stack.push_back(index);
        } else if (entry.kind == DirEntry::Kind::File) {
          FileRec file;
          file.folder = folder;
          file.nameAt = static_cast<std::uint32_t>(path.size() - entry.name.size());
          if (matchesMask(entry.name, m_options.pageMask)) {
            file.kind = FileKind::Page;
          } else if (endsWithFolded(entry.name, u".css")) {
            file.kind = FileKind::StyleSheet;
          } else if (endsWithFolded(entry.name, u".js")) {
            file.kind = FileKind::Script;
          }
          const auto index = static_cast<std::uint32_t>(m_fileRecs.size());
          m_files.insert(path, index);
          m_folded.insert(foldCase(path, CaseRule::Ascii), index);
          if (hasLoneSurrogate(path)) m_anyByteNames = true;
          file.path = std::move(path);
          if (file.kind == FileKind::Page && isIndexPage(entry.name) &&
              m_folderRecs[folder].index == kNone) {
            m_folderRecs[folder].index = index;
          }
          m_fileRecs.push_back(std::move(file));
        }
      }
      if (throttle.due() && m_progress) m_progress->progress(0, m_fileRecs.size());
      if (stopRequested()) return false;
    }
    // An index page by the first name in this order.
    for (FolderRec& folder : m_folderRecs) {
      for (View name : kIndexPageNames) {
        const std::u16string path =
            folder.path.empty() ? std::u16string(name) : folder.path + u'/' + std::u16string(name);
        std::uint32_t file = m_files.find(path);
        if (file == kNone) file = m_folded.find(foldCase(path, CaseRule::Ascii));
        if (file != kNone && !(file & kFolderBit)) {
          folder.index = file;
          break;
        }
      }
    }
    return true;
  }

  // The name finder over the folded names of every file that is not a page.
  void prepare() {
    for (FileRec& file : m_fileRecs) {
      if (file.kind != FileKind::Page) file.pattern = m_finder.add(file.name());
    }
    m_finder.finish();
    m_reached = std::make_unique<std::atomic<bool>[]>(m_fileRecs.size());
    for (std::size_t i = 0; i < m_fileRecs.size(); ++i) m_reached[i] = false;
    m_outcomes.resize(m_fileRecs.size());
  }

  // Step 2 on all cores (or on this thread when the file system reads one file at a time).
  bool readAll() {
    const std::size_t total = m_fileRecs.size();
    unsigned threads = m_options.threads ? m_options.threads : std::thread::hardware_concurrency();
    if (threads == 0) threads = 1;
    if (!m_fs.concurrentReads()) threads = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    auto work = [&] {
      std::vector<std::uint32_t> stamps(m_finder.nodes(), 0);
      for (;;) {
        if (m_stop) return;
        const std::size_t i = next++;
        if (i >= total) return;
        processFile(static_cast<std::uint32_t>(i), stamps);
        if (++done == total) {
          std::lock_guard<std::mutex> lock(mutex);
          finished.notify_all();
        }
      }
    };
    if (threads == 0) {
      std::vector<std::uint32_t> stamps(m_finder.nodes(), 0);
      ProgressThrottle throttle;
      for (std::size_t i = 0; i < total; ++i) {
        processFile(static_cast<std::uint32_t>(i), stamps);
        if (throttle.due() && m_progress) m_progress->progress(i + 1, total);
        if (stopRequested()) return false;
      }
    } else {
      std::vector<std::thread> workers;
      for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
      {
        std::unique_lock<std::mutex> lock(mutex);
        while (done < total && !m_stop) {
          finished.wait_for(lock, ProgressThrottle::kInterval);
          lock.unlock();
          if (m_progress) m_progress->progress(done, total);
          stopRequested();
          lock.lock();
        }
      }
      for (std::thread& worker : workers) worker.join();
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

  void processFile(std::uint32_t index, std::vector<std::uint32_t>& stamps) {
    const FileRec& file = m_fileRecs[index];
    FileOutcome& out = m_outcomes[index];
    std::string bytes;
    try {
      if (file.kind == FileKind::Other) {
        bytes = m_fs.readFilePrefix(fullPath(file.path), kTextProbe);
        if (bytes.find('\0') != std::string::npos) return;
        if (bytes.size() == kTextProbe) bytes = m_fs.readFile(fullPath(file.path));
      } else {
        bytes = m_fs.readFile(fullPath(file.path));
      }
    } catch (const EngineError& e) {
      out.failed = true;
      out.error = e.message();
      return;
    }
    out.text = std::string_view(bytes).substr(0, kTextProbe).find('\0') == std::string::npos;
    const PageCharset charset = choosePageCharset(bytes);
    const std::string converter = charset.isLegacy() ? charset.converter : std::string();
    const std::u16string text = decodePageText(bytes);
    bytes = std::string();
    const auto legacy = legacyDecoder(converter);
    const View folder = m_folderRecs[file.folder].path;

    MarkupScan scan;
    if (file.kind == FileKind::Page) {
      scanHtml(text, scan);
      out.anchors = std::move(scan.anchors);
    } else if (file.kind == FileKind::StyleSheet) {
      scanCss(text, -1, scan.refs);
    } else if (file.kind == FileKind::Script) {
      scanScript(text, -1, scan.refs);
    }
    if (!scan.refs.empty()) resolveAll(index, scan, folder, converter, legacy, out);
    out.ownAnchors.reset();
    // Only pages that other pages point into need their anchors kept; which
    // those are is known only at the end, so all pages keep theirs, compactly.
    out.anchors.shrink_to_fit();

    if (out.text) {
      const std::uint32_t stamp = index + 1;
      auto found = [&](std::uint32_t name) { out.mentions.push_back(name); };
      m_finder.search(text, stamps, stamp, found);
      if (text.find(u'%') != npos)
        m_finder.search(percentDecode(text, legacy), stamps, stamp, found);
    }
  }

  // What a resolved path names in the inventory.
  struct Target {
    enum class Kind { None, File, Folder, CaseFile, CaseFolder } kind = Kind::None;
    std::uint32_t index = kNone;
  };

  Target lookup(const std::u16string& path, bool folderOnly, const std::string& converter) {
    Target t;
    if (!folderOnly) {
      if (const std::uint32_t f = m_files.find(path); f != kNone) return {Target::Kind::File, f};
    }
    if (const std::uint32_t d = m_folders.find(path); d != kNone) return {Target::Kind::Folder, d};
    if (path.empty()) return {Target::Kind::Folder, 0};
    if (m_anyByteNames && !converter.empty()) {
      const std::uint32_t a = aliases(converter).find(path);
      if (a != kNone) {
        if (a & kFolderBit) return {Target::Kind::Folder, a & ~kFolderBit};
        if (!folderOnly) return {Target::Kind::File, a};
      }
    }
    const std::uint32_t c = m_folded.find(foldCase(path, CaseRule::Ascii));
    if (c != kNone) {
      if (c & kFolderBit) return {Target::Kind::CaseFolder, c & ~kFolderBit};
      if (!folderOnly) return {Target::Kind::CaseFile, c};
    }
    return t;
  }

  // Paths whose names hold bytes that are not UTF-8, by what they read as in
  // `converter`: built on first use, once per converter.
  const TextMap& aliases(const std::string& converter) {
    std::lock_guard<std::mutex> lock(m_aliasMutex);
    auto& index = m_aliases[converter];
    if (!index) {
      index = std::make_unique<TextMap>(m_hash);
      auto read = [&](const std::u16string& path) {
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

  void resolveAll(std::uint32_t index, const MarkupScan& scan, View folder,
                  const std::string& converter,
                  const std::function<std::u16string(std::string_view)>& legacy, FileOutcome& out) {
    const FileRec& file = m_fileRecs[index];
    // The document's base: its own folder, or the folder its <base href> names;
    // a base on another site makes every relative reference external.
    std::u16string docBase(folder);
    bool externalBase = false;
    if (scan.hasDocumentBase &&
        !resolveBase(scan.documentBase, folder, m_options.siteUrls, &docBase)) {
      externalBase = true;
    }
    std::vector<std::u16string> bases;
    std::vector<bool> baseOk;
    for (const std::u16string& cb : scan.bases) {
      std::u16string b;
      baseOk.push_back(resolveBase(cb, docBase, m_options.siteUrls, &b));
      bases.push_back(std::move(b));
    }
    // A reference written again in the same file resolves as it did the first
    // time: it is counted again, and nothing else.
    TextMap seen(m_hash);
    std::u16string key;
    auto once = [&](const RawRef& ref) {
      key.assign(ref.value);
      key.push_back(u'\0');
      key.push_back(static_cast<char16_t>(ref.kind));
      key.push_back(static_cast<char16_t>(ref.base + 1));
      const std::size_t before = out.references;
      const std::uint32_t counted = seen.find(key);
      if (counted != kNone) {
        out.references += counted;
        return;
      }
      resolveOne(index, file, ref, docBase, externalBase, bases, baseOk, converter, legacy, out);
      seen.insert(key, static_cast<std::uint32_t>(out.references - before));
    };
    std::vector<std::u16string> expanded;
    for (const RawRef& ref : scan.refs) {
      if (ref.expands && (ref.value.find(u"&&&") != npos || ref.value.find(u".wav") != npos)) {
        expanded.clear();
        extractLinks(KAKUTYO(u"href=\"" + ref.value + u"\""), expanded);
        for (std::u16string& value : expanded) {
          once(RawRef{std::move(value), ref.kind, ref.base, false});
        }
        continue;
      }
      once(ref);
    }
  }

  void resolveOne(std::uint32_t index, const FileRec& file, const RawRef& ref, View docBase,
                  bool externalBase, const std::vector<std::u16string>& bases,
                  const std::vector<bool>& baseOk, const std::string& converter,
                  const std::function<std::u16string(std::string_view)>& legacy, FileOutcome& out) {
    const bool soft = ref.kind == RefKind::Soft;
    View base = docBase;
    bool external = externalBase;
    if (ref.base >= 0 && static_cast<std::size_t>(ref.base) < bases.size()) {
      base = bases[ref.base];
      external = external || !baseOk[ref.base];
    }
    Resolved r = resolveReference(ref.value, base, m_options.siteUrls, legacy);
    if (external && (r.kind == Resolved::Kind::Local || r.kind == Resolved::Kind::Outside)) {
      // Relative to a base on another site, unless it starts at this site's root.
      const Resolved rooted = resolveReference(ref.value, u"", m_options.siteUrls, legacy);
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
        const Resolved fromRoot = resolveReference(ref.value, u"", m_options.siteUrls, legacy);
        if (fromRoot.kind == Resolved::Kind::Local && !fromRoot.path.empty()) {
          t = lookup(fromRoot.path, fromRoot.folder, converter);
        }
      }
      if (t.kind == Target::Kind::None) return;
      ++out.references;
      reach(t);
      return;
    }
    ++out.references;
    switch (r.kind) {
      case Resolved::Kind::External:
        out.external.push_back(ExternalLink{file.path, ref.value, std::nullopt});
        return;
      case Resolved::Kind::Empty:
        if (file.kind == FileKind::Page && r.hasFragment) {
          checkFragment(index, index, ref.value, r.fragment, legacy, out);
        }
        return;
      case Resolved::Kind::Outside:
        out.broken.push_back(BrokenLink{file.path, ref.value, r.path, BrokenReason::Outside});
        return;
      case Resolved::Kind::Local:
        break;
    }
    const Target t = lookup(r.path, r.folder, converter);
    reach(t);
    switch (t.kind) {
      case Target::Kind::File:
        if (r.hasFragment && m_fileRecs[t.index].kind == FileKind::Page) {
          checkFragment(index, t.index, ref.value, r.fragment, legacy, out);
        }
        return;
      case Target::Kind::Folder:
        if (m_folderRecs[t.index].index == kNone) {
          out.broken.push_back(BrokenLink{file.path, ref.value, r.path, BrokenReason::Missing});
        }
        return;
      case Target::Kind::CaseFile:
      case Target::Kind::CaseFolder:
        out.broken.push_back(BrokenLink{file.path, ref.value, r.path, BrokenReason::Case});
        return;
      case Target::Kind::None:
        out.broken.push_back(BrokenLink{file.path, ref.value, r.path, BrokenReason::Missing});
        return;
    }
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
      if (!out.ownAnchors) {
        out.ownAnchors = std::make_unique<TextMap>(m_hash);
        for (const std::u16string& a : out.anchors) out.ownAnchors->insert(a, 0);
      }
      if (out.ownAnchors->find(decoded) == kNone && out.ownAnchors->find(fragment) == kNone) {
        out.broken.push_back(BrokenLink{m_fileRecs[page].path, link,
                                        m_fileRecs[page].path + u'#' + fragment,
                                        BrokenReason::Anchor});
      }
      return;
    }
    std::u16string raw = decoded == fragment ? std::u16string() : fragment;
    out.anchorsToCheck.push_back(
        PendingAnchor{page, target, link, std::move(decoded), std::move(raw)});
  }

  void reach(const Target& t) {
    switch (t.kind) {
      case Target::Kind::File:
      case Target::Kind::CaseFile:
        m_reached[t.index] = true;
        return;
      case Target::Kind::Folder:
      case Target::Kind::CaseFolder:
        if (m_folderRecs[t.index].index != kNone) m_reached[m_folderRecs[t.index].index] = true;
        return;
      case Target::Kind::None:
        return;
    }
  }

  // An applet's class loads the other classes it uses from its own folder by
  // names that stand only inside the class files: a folder where one class is
  // reached keeps all of its classes.
  void reachClassesOfApplets() {
    std::vector<bool> folderUsed(m_folderRecs.size(), false);
    for (std::uint32_t i = 0; i < m_fileRecs.size(); ++i) {
      if (m_reached[i] && endsWithFolded(m_fileRecs[i].name(), u".class")) {
        folderUsed[m_fileRecs[i].folder] = true;
      }
    }
    for (std::uint32_t i = 0; i < m_fileRecs.size(); ++i) {
      if (folderUsed[m_fileRecs[i].folder] && endsWithFolded(m_fileRecs[i].name(), u".class")) {
        m_reached[i] = true;
      }
    }
  }

  // Steps 3 and 4.
  void collect(SiteResult& result) {
    // Fragments, grouped by the page they point at, so each page's anchors go
    // into one index once.
    std::vector<PendingAnchor*> pending;
    for (FileOutcome& out : m_outcomes) {
      for (PendingAnchor& p : out.anchorsToCheck) pending.push_back(&p);
    }
    std::sort(pending.begin(), pending.end(),
              [](const PendingAnchor* a, const PendingAnchor* b) { return a->target < b->target; });
    for (std::size_t i = 0; i < pending.size();) {
      const std::uint32_t target = pending[i]->target;
      TextMap anchors(m_hash);
      for (const std::u16string& a : m_outcomes[target].anchors) anchors.insert(a, 0);
      for (; i < pending.size() && pending[i]->target == target; ++i) {
        PendingAnchor& p = *pending[i];
        const bool found =
            anchors.find(p.fragment) != kNone || (!p.raw.empty() && anchors.find(p.raw) != kNone);
        if (!found) {
          m_outcomes[p.page].broken.push_back(
              BrokenLink{m_fileRecs[p.page].path, p.link,
                         m_fileRecs[target].path + u'#' + (p.raw.empty() ? p.fragment : p.raw),
                         BrokenReason::Anchor});
        }
      }
    }

    reachClassesOfApplets();

    // Where each name of an unreached file stands.
    std::vector<bool> wanted(m_finder.names(), false);
    for (std::uint32_t i = 0; i < m_fileRecs.size(); ++i) {
      if (!m_reached[i] && m_fileRecs[i].kind != FileKind::Page)
        wanted[m_fileRecs[i].pattern] = true;
    }
    // Files in path order, so every list comes out sorted.
    auto byPath = [](View a, View b) { return lessByNameIgnoringCase(a, b); };
    std::vector<std::uint32_t> order(m_fileRecs.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return byPath(m_fileRecs[a].path, m_fileRecs[b].path);
    });
    std::vector<std::vector<std::uint32_t>> where(m_finder.names());
    for (std::uint32_t i : order) {
      for (std::uint32_t name : m_outcomes[i].mentions) {
        if (wanted[name]) where[name].push_back(i);
      }
    }

    result.files = m_fileRecs.size();
    for (std::uint32_t i : order) {
      const FileRec& file = m_fileRecs[i];
      FileOutcome& out = m_outcomes[i];
      result.references += out.references;
      if (out.failed) result.unreadable.push_back(UnreadableEntry{file.path, out.error});
      appendSorted(out.broken, result.broken);
      appendSorted(out.external, result.external);
      if (m_reached[i]) result.reached.push_back(file.path);
      if (file.kind == FileKind::Page) {
        result.pages.push_back(file.path);
        if (m_reached[i] || isIndexPage(file.name())) continue;
        if (keptByConvention(file.name())) {
          result.kept.push_back(file.path);
        } else {
          result.unreached.push_back(file.path);
        }
        continue;
      }
      if (m_reached[i]) continue;
      if (keptByConvention(file.name())) {
        result.kept.push_back(file.path);
        continue;
      }
      Mention mention{file.path, {}};
      for (std::uint32_t t : where[file.pattern]) {
        if (t != i) mention.in.push_back(m_fileRecs[t].path);
      }
      if (mention.in.empty()) {
        result.garbage.push_back(file.path);
      } else {
        result.mentioned.push_back(std::move(mention));
      }
    }
    m_outcomes.clear();
    std::sort(result.linkedFolders.begin(), result.linkedFolders.end(), byPath);
    std::sort(
        result.unreadable.begin(), result.unreadable.end(),
        [&](const UnreadableEntry& a, const UnreadableEntry& b) { return byPath(a.path, b.path); });
  }

  // One file's links sorted by link, each written twice listed once, after `into`.
  template <typename Link>
  static void appendSorted(std::vector<Link>& links, std::vector<Link>& into) {
    std::sort(links.begin(), links.end(),
              [](const Link& a, const Link& b) { return lessByNameIgnoringCase(a.link, b.link); });
    const std::size_t start = into.size();
    for (Link& link : links) {
      if (into.size() > start && sameLink(into.back(), link)) continue;
      into.push_back(std::move(link));
    }
  }
  static bool sameLink(const BrokenLink& a, const BrokenLink& b) {
    return a.link == b.link && a.target == b.target && a.reason == b.reason;
  }
  static bool sameLink(const ExternalLink& a, const ExternalLink& b) { return a.link == b.link; }

  static constexpr std::uint32_t kFolderBit = 0x80000000u;

  FileSystem& m_fs;
  const SiteOptions& m_options;
  SiteProgress* m_progress;
  SeededHash m_hash;
  std::u16string m_root;
  std::vector<FileRec> m_fileRecs;
  std::vector<FolderRec> m_folderRecs;
  TextMap m_files;    // path -> file
  TextMap m_folders;  // path -> folder
  TextMap m_folded;   // folded path -> file, or folder | kFolderBit
  bool m_anyByteNames = false;
  std::mutex m_aliasMutex;
  std::map<std::string, std::unique_ptr<TextMap>> m_aliases;
  NameFinder m_finder;
  std::unique_ptr<std::atomic<bool>[]> m_reached;
  std::vector<FileOutcome> m_outcomes;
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
