// The whole-site survey: every folder under a site's root at once, every
// reference of every page, style sheet and script resolved as a browser
// resolves it, and from that the broken links, the external links, the files
// nothing uses (garbage), the files only named somewhere (mentioned) and the
// pages nothing links to.
//
// Paths in the result are relative to the root, "/"-separated, with names
// exactly as the file system gives them (a name byte that is not UTF-8 stays a
// lone surrogate, see text.h). Every list is sorted by path without regard to
// letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/file_system.h"
#include "sweepkit/linkcheck/link_status.h"

namespace sweepkit::site {

struct SiteOptions {
  // Which files are pages (file_list.h's mask syntax).
  std::u16string pageMask = u"*.htm?";
  // URL prefixes that stand for the root, e.g. "http://www.example.com/~me":
  // a link that starts with one is checked as a local file.
  std::vector<std::u16string> siteUrls;
  // Worker threads; 0: one per core.
  unsigned threads = 0;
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

struct BrokenLink {
  std::u16string page;    // the file that holds the reference
  std::u16string link;    // as written
  std::u16string target;  // the resolved path ("../" in front when it climbs out)
  BrokenReason reason = BrokenReason::Missing;
};

struct ExternalLink {
  std::u16string page;
  std::u16string link;
  // What the external-link check found (site_external.h); none when the link
  // was not checked.
  std::optional<links::LinkResult> check;
};

struct Mention {
  std::u16string file;             // a file no reference reaches
  std::vector<std::u16string> in;  // the text files whose text names it
};

struct UnreadableEntry {
  std::u16string path;     // a file that could not be read or a folder that could not be listed
  std::u16string message;  // the error text
};

struct SiteResult {
  std::u16string base;                      // the root as a full path
  std::vector<std::u16string> pages;        // every page
  std::vector<BrokenLink> broken;           // sorted by page, then link
  std::vector<ExternalLink> external;       // sorted by page, then link
  std::vector<std::u16string> reached;      // every file some reference reaches
  std::vector<std::u16string> garbage;      // safe to delete
  std::vector<Mention> mentioned;           // unreached, but named in some text file
  std::vector<std::u16string> unreached;    // pages nothing links to (index pages aside)
  std::vector<std::u16string> kept;         // unreached files kept by convention (robots.txt, ...)
  std::vector<UnreadableEntry> unreadable;  // read or listing errors; the survey went on
  std::vector<std::u16string> linkedFolders;  // folder links found and not followed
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
// directory). Folders are walked without following symbolic links or
// junctions to folders, so no loop and nothing outside the root is read.
// Throws EngineError when the root itself cannot be listed; any other read
// failure is listed in SiteResult::unreadable.
SiteResult surveySite(FileSystem& fs, std::u16string_view root, const SiteOptions& options,
                      SiteProgress* progressOrNull);

// True for a name that is kept by convention whether anything links to it:
// robots.txt, favicon.ico, .htaccess, sitemap.xml, CNAME and error pages such
// as 404.html.
bool keptByConvention(std::u16string_view name);

// The names of a folder's index page, in the order a server tries them; a
// link to the folder opens the first that exists (any letter case).
inline constexpr std::u16string_view kIndexPageNames[] = {
    u"index.html", u"index.htm", u"index.shtml", u"default.htm", u"default.html"};

// True for an index page name: one of kIndexPageNames in any letter case.
bool isIndexPage(std::u16string_view name);

}  // namespace sweepkit::site
