// Names that mean something to a web server whatever links to them: a
// folder's index page, and the files a server or a browser asks for by name.
#include "sweepkit/letter_case.h"
#include "sweepkit/site_survey.h"

namespace sweepkit::site {

bool isIndexPage(std::u16string_view name) {
  for (std::u16string_view index : kIndexPageNames) {
    if (equalIgnoringCase(name, index, CaseRule::Ascii)) return true;
  }
  return false;
}

bool keptByConvention(std::u16string_view name) {
  for (std::u16string_view kept :
       {u"robots.txt", u"favicon.ico", u".htaccess", u"sitemap.xml", u"cname"}) {
    if (equalIgnoringCase(name, kept, CaseRule::Ascii)) return true;
  }
  // Error pages: three digits, then a page extension (404.html, 500.htm, 403.shtml, 404.php).
  if (name.size() > 4 && name[0] >= u'4' && name[0] <= u'5' && name[1] >= u'0' && name[1] <= u'9' &&
      name[2] >= u'0' && name[2] <= u'9' && name[3] == u'.') {
    const std::u16string_view ext = name.substr(4);
    for (std::u16string_view page : {u"html", u"htm", u"shtml", u"php"}) {
      if (equalIgnoringCase(ext, page, CaseRule::Ascii)) return true;
    }
  }
  return false;
}

}  // namespace sweepkit::site
