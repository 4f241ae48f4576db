/*
 * Sorts a site's files by path text alone, without opening them. One path through the code gives a
 * file's role, testing housekeeping names first, then the page mask, then the extension; another
 * gives the reason a file is kept whatever links to it, which a last function turns into a short
 * text code. Both compare whole names or extensions in lower case against fixed lists, and the
 * first match decides, so the order of the tests is part of the result. Nothing is stored between
 * calls.
 */
#include "site/file_role.h"

#include <algorithm>
#include <array>

#include "sweepkit/file_list.h"
#include "sweepkit/letter_case.h"

namespace sweepkit::site {
namespace {

using View = std::u16string_view;

// The comparison is exact, so `text` must already be folded to lower case, as the entries of the
// sets are.
template <std::size_t N>
bool oneOf(View text, const std::array<View, N>& set) {
  return std::find(set.begin(), set.end(), text) != set.end();
}

// Each of these also stands in kServerPages, so fileRole calls such a file a page too.
constexpr std::array<View, 3> kServerParsed{u"shtml", u"shtm", u"stm"};
constexpr std::array<View, 11> kServerPages{u"shtml", u"shtm", u"stm",  u"asp", u"aspx", u"php",
                                            u"php3",  u"php4", u"php5", u"jsp", u"cfm"};
constexpr std::array<View, 6> kPrograms{u"cgi", u"pl", u"py", u"rb", u"fcgi", u"pm"};
constexpr std::array<View, 3> kEditorFolders{u"_vti_cnf", u"_vti_pvt", u"_notes"};
constexpr std::array<View, 5> kEditorNames{u"ws_ftp.log", u"thumbs.db", u".ds_store",
                                           u"desktop.ini", u"ehthumbs.db"};

View nameOf(View path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == View::npos ? path : path.substr(slash + 1);
}

// Folder names count at any depth, but only when a slash follows: in "a/_vti_cnf/b.htm" the second
// part matches. What follows the last slash is compared with the file names instead.
bool isEditorPath(View path) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find(u'/', start);
    if (slash == View::npos) break;
    if (oneOf(lowerAscii(path.substr(start, slash - start)), kEditorFolders)) return true;
    start = slash + 1;
  }
  const std::u16string name = lowerAscii(path.substr(start));
  // The size test keeps a file named just ".lck" out; something must stand before the suffix.
  return oneOf(View(name), kEditorNames) ||
         (name.size() > 4 && View(name).substr(name.size() - 4) == u".lck");
}

bool errorPage(View name) {
  // Five characters at least, so the indexes 0 to 3 below are in range.
  if (name.size() < 5 || name[3] != u'.') return false;
  if (name[0] != u'4' && name[0] != u'5') return false;
  if (name[1] < u'0' || name[1] > u'9' || name[2] < u'0' || name[2] > u'9') return false;
  const std::u16string ext = extensionOf(name);
  return ext == u"html" || ext == u"htm" || oneOf(View(ext), kServerPages);
}

}  // namespace

std::u16string extensionOf(View name) {
  const std::size_t dot = name.rfind(u'.');
  // "page." has no extension, but a leading dot counts like any other: ".htaccess" gives
  // "htaccess".
  if (dot == View::npos || dot + 1 == name.size()) return {};
  return lowerAscii(name.substr(dot + 1));
}

FileRole fileRole(View path, const RoleRules& rules) {
  if (isEditorPath(path)) return FileRole::EditorFile;
  const View name = nameOf(path);
  if (matchesMask(name, rules.pageMask)) return FileRole::Page;
  const std::u16string ext = extensionOf(name);
  if (ext.empty()) return FileRole::Other;
  // Pages are tested before style sheets, scripts and programs, so a rule that lists "cgi" among
  // pageExtensions turns .cgi files into pages. The rules' entries are compared as they stand with
  // the lower-case extension.
  if (oneOf(View(ext), kServerPages) ||
      std::find(rules.pageExtensions.begin(), rules.pageExtensions.end(), ext) !=
          rules.pageExtensions.end()) {
    return FileRole::Page;
  }
  if (ext == u"css") return FileRole::StyleSheet;
  if (ext == u"js") return FileRole::Script;
  if (oneOf(View(ext), kPrograms) ||
      std::find(rules.programExtensions.begin(), rules.programExtensions.end(), ext) !=
          rules.programExtensions.end()) {
    return FileRole::ServerProgram;
  }
  return FileRole::Other;
}

bool isServerParsed(View name) { return oneOf(View(extensionOf(name)), kServerParsed); }

std::optional<KeptReason> keptByName(View path) {
  // Matched only at the start of the path, while the tests below look at the name in whatever
  // folder it lies: "blog/feed.xml" is kept as a feed.
  if (lowerAscii(path).starts_with(u".well-known/")) return KeptReason::WellKnown;
  const std::u16string name = lowerAscii(nameOf(path));
  const View n = name;
  if (n == u"robots.txt") return KeptReason::Robots;
  if (n == u"favicon.ico") return KeptReason::Favicon;
  if (n == u".htaccess") return KeptReason::ServerSettings;
  if (n == u"sitemap.xml" || n == u"sitemap.xml.gz" || n == u"sitemap_index.xml") {
    return KeptReason::Sitemap;
  }
  if (n == u"cname") return KeptReason::Cname;
  if (errorPage(n)) return KeptReason::ErrorPage;
  if (n == u"index.xml" || n == u"index.rdf" || n == u"atom.xml" || n == u"rss.xml" ||
      n == u"feed.xml") {
    return KeptReason::Feed;
  }
  if (n == u"manifest.json" || n == u"site.webmanifest") return KeptReason::Manifest;
  if (n.starts_with(u"apple-touch-icon") && n.ends_with(u".png")) return KeptReason::TouchIcon;
  if (n == u"browserconfig.xml") return KeptReason::BrowserConfig;
  if (n == u"ads.txt" || n == u"app-ads.txt") return KeptReason::AdsTxt;
  if (n == u"humans.txt") return KeptReason::HumansTxt;
  return std::nullopt;
}

// The views returned point at string literals, so they stay valid after the call. LikelyTarget and
// IncompleteSurvey have codes here though keptByName does not return them.
View keptReasonCode(KeptReason reason) {
  switch (reason) {
    case KeptReason::Robots:
      return u"robots";
    case KeptReason::Favicon:
      return u"favicon";
    case KeptReason::ServerSettings:
      return u"server-settings";
    case KeptReason::Sitemap:
      return u"sitemap";
    case KeptReason::Cname:
      return u"cname";
    case KeptReason::ErrorPage:
      return u"error-page";
    case KeptReason::Feed:
      return u"feed";
    case KeptReason::Manifest:
      return u"manifest";
    case KeptReason::TouchIcon:
      return u"touch-icon";
    case KeptReason::BrowserConfig:
      return u"browserconfig";
    case KeptReason::AdsTxt:
      return u"ads-txt";
    case KeptReason::HumansTxt:
      return u"humans-txt";
    case KeptReason::WellKnown:
      return u"well-known";
    case KeptReason::LikelyTarget:
      return u"likely-target";
    case KeptReason::IncompleteSurvey:
      return u"incomplete-survey";
  }
  return u"";
}

}  // namespace sweepkit::site
