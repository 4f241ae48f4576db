/*
 * Checks fileRole, which sorts a site path into a FileRole, and keptByName, which gives the reason
 * a file is kept for its name alone or nullopt. The paths and expected results stand in tables
 * that one loop each walks, streaming the path so that a failed row can be told. A test between
 * them hands fileRole a RoleRules with extra extensions, to show that such rules extend the
 * built-in ones but do not outrank editor files.
 */
#include "site/file_role.h"

#include <gtest/gtest.h>

#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

TEST(FileRole, ByPath) {
  struct Case {
    const char16_t* path;
    FileRole role;
  };
  // docs/timetable.pl is a ServerProgram outside cgi-bin, so the extension is enough for that
  // role. Editor folders and names match whole and in any ASCII letter case: _VTI_PVT counts, but
  // my_notes is not _notes and ws_ftp.log.txt is not ws_ftp.log.
  const Case cases[] = {
      {u"index.html", FileRole::Page},
      {u"a/INDEX.HTM", FileRole::Page},
      {u"index.shtml", FileRole::Page},
      {u"articles/index.SHTM", FileRole::Page},
      {u"news.stm", FileRole::Page},
      {u"guest.asp", FileRole::Page},
      {u"guest.aspx", FileRole::Page},
      {u"form.php", FileRole::Page},
      {u"view.jsp", FileRole::Page},
      {u"list.cfm", FileRole::Page},
      {u"style.css", FileRole::StyleSheet},
      {u"swap.JS", FileRole::Script},
      {u"cgi-bin/count.cgi", FileRole::ServerProgram},
      {u"docs/timetable.pl", FileRole::ServerProgram},
      {u"bin/app.py", FileRole::ServerProgram},
      {u"bin/app.rb", FileRole::ServerProgram},
      // Housekeeping wins over the page mask and over every extension.
      {u"_vti_cnf/index.htm", FileRole::EditorFile},
      {u"sub/_VTI_PVT/service.cnf", FileRole::EditorFile},
      {u"_notes/dwsync.xml", FileRole::EditorFile},
      {u"page.html.LCK", FileRole::EditorFile},
      {u"WS_FTP.LOG", FileRole::EditorFile},
      {u"img/Thumbs.db", FileRole::EditorFile},
      {u".DS_Store", FileRole::EditorFile},
      {u"desktop.ini", FileRole::EditorFile},
      // Near names stay what they are.
      {u"my_notes/a.html", FileRole::Page},
      {u"ws_ftp.log.txt", FileRole::Other},
      {u"trans", FileRole::Other},
      {u"inc/header.inc", FileRole::Other},
      {u"photo.jpg", FileRole::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(fileRole(c.path), c.role) << utf16ToUtf8(c.path);
}

TEST(FileRole, ServerSettingsAddExtensions) {
  RoleRules rules;
  // Extensions are given in lower case without the dot, and run.EXE still matches exe. The table
  // above has inc/header.inc as Other under the default rules, so Page can only come from this
  // entry.
  rules.pageExtensions = {u"inc"};
  rules.programExtensions = {u"exe"};
  EXPECT_EQ(fileRole(u"inc/header.inc", rules), FileRole::Page);
  EXPECT_EQ(fileRole(u"run.EXE", rules), FileRole::ServerProgram);
  EXPECT_EQ(fileRole(u"_vti_cnf/x.inc", rules), FileRole::EditorFile);
}

TEST(FileRole, KeptByName) {
  struct Case {
    const char16_t* path;
    std::optional<KeptReason> reason;
  };
  // An error page needs both a whole error code as its stem and a page extension: 4040.html and
  // 200.html fail on the first, 404.jpg on the second. A folder in front does no harm, as
  // errors/500.shtml shows.
  const Case cases[] = {
      {u"robots.txt", KeptReason::Robots},
      {u"FAVICON.ICO", KeptReason::Favicon},
      {u"sitemap.xml", KeptReason::Sitemap},
      {u"CNAME", KeptReason::Cname},
      {u"404.html", KeptReason::ErrorPage},
      {u"errors/500.shtml", KeptReason::ErrorPage},
      {u"403.php", KeptReason::ErrorPage},
      {u"index.xml", KeptReason::Feed},
      {u"blog/index.rdf", KeptReason::Feed},
      {u"atom.xml", KeptReason::Feed},
      {u"rss.xml", KeptReason::Feed},
      {u"feed.xml", KeptReason::Feed},
      {u"manifest.json", KeptReason::Manifest},
      {u"site.webmanifest", KeptReason::Manifest},
      {u"apple-touch-icon.png", KeptReason::TouchIcon},
      {u"apple-touch-icon-152x152-precomposed.png", KeptReason::TouchIcon},
      {u"browserconfig.xml", KeptReason::BrowserConfig},
      {u"ads.txt", KeptReason::AdsTxt},
      {u"humans.txt", KeptReason::HumansTxt},
      {u".well-known/security.txt", KeptReason::WellKnown},
      {u"index.xml.bak", std::nullopt},
      {u"4040.html", std::nullopt},
      {u"200.html", std::nullopt},
      {u"404.jpg", std::nullopt},
      {u"apple-touch-icon.jpg", std::nullopt},
      {u"my-robots.txt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(keptByName(c.path), c.reason) << utf16ToUtf8(c.path);
}

}  // namespace
}  // namespace sweepkit::site
