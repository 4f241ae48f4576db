/*
 * Prints the lists that a finished folder survey left in the session's state, one entry per line
 * under headings with counts. Names, headings and marker texts pass through native, so a control
 * character in a file name cannot break a line. The site report uses the same native for its own
 * lines.
 */
#include "text_writer.h"

#include <ostream>

#include "sweepkit/text.h"
#include "sweepkit/texts.h"
#include "terminal_text.h"

namespace sweepkit::report {

std::string native(std::u16string_view text) { return terminalText(text); }

namespace {

void heading(std::ostream& out, std::u16string_view title, std::size_t count) {
  out << native(title) << " (" << count << ")\n";
}

}  // namespace

void writeText(const SurveySession& session, std::ostream& out) {
  const SurveyState& state = session.state();
  out << "基準フォルダ: " << native(state.KIJUNDIR) << "\n\n";

  // Each selected page with its marker result; a missing page has none.
  const std::vector<SurveySession::PageResult> pages = session.pageResults();
  out << native(kMarkerHeading) << " \"" << native(state.markerText) << "\" ("
      << state.pageList.items().selectedItems().size() << ")\n";
  for (const SurveySession::PageResult& result : pages) {
    out << "  " << native(result.page) << "\t";
    // `marker` is empty for a missing page, which gets its own name with the missing-page suffix
    // in the result column instead.
    if (result.marker) {
      out << native(*result.marker) << '\n';
    } else {
      out << native(result.page) << native(kMissingPageSuffix) << '\n';
    }
  }
  out << '\n';

  heading(out, kLinkedListHeading, state.linkedList.size());
  for (const std::u16string& link : state.linkedList.items()) out << "  " << native(link) << '\n';
  out << '\n';
  heading(out, kBrokenLinksHeading, state.brokenLinks.size());
  for (std::size_t i = 0; i < state.brokenLinks.size(); ++i) {
    // The two lists run in parallel: entry i of brokenLinkPages is the page that holds broken link
    // i, so they must keep the same length and order.
    out << "  " << native(state.brokenLinkPages.at(i)) << "\t" << native(state.brokenLinks.at(i))
        << '\n';
  }
  out << '\n';
  heading(out, kOrphansHeading, state.orphans.size());
  for (const std::u16string& name : state.orphans.items()) out << "  " << native(name) << '\n';
  out << '\n';
  heading(out, kFolderFilesHeading, state.folderFileList.items().size());
  for (const std::u16string& name : state.folderFileList.items().items()) {
    out << "  " << native(name) << '\n';
  }
}

}  // namespace sweepkit::report
