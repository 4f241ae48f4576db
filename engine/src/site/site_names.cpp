// The names a web server opens for a folder link (file_role.h says which other
// files a server or a browser asks for by name).
#include "sweepkit/letter_case.h"
#include "sweepkit/site_survey.h"

namespace sweepkit::site {

bool isIndexPage(std::u16string_view name) {
  for (std::u16string_view index : kIndexPageNames) {
    if (equalIgnoringCase(name, index, CaseRule::Ascii)) return true;
  }
  return false;
}

}  // namespace sweepkit::site
