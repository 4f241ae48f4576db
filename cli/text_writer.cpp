#include "text_writer.h"

#include <algorithm>
#include <ostream>

#include "sweepkit/text.h"
#include "sweepkit/texts.h"

namespace sweepkit::report {
namespace {

// Texts go out as native bytes: UTF-8, with a name byte that was not UTF-8 written as itself.
std::string native(std::u16string_view text) { return toNativeName(text); }

void heading(std::ostream& out, std::u16string_view title, std::size_t count) {
  out << native(title) << " (" << count << ")\n";
}

}  // namespace

void writeText(const SurveyState& state, const std::vector<std::u16string>& missing,
               std::ostream& out) {
  out << "基準フォルダ: " << native(state.KIJUNDIR) << "\n\n";

  // Each selected page with its marker result. The marker column holds one
  // entry per page found, in page order; a missing page has none.
  const std::vector<std::u16string> selected = state.pageList.items().selectedItems();
  out << native(kMarkerHeading) << " \"" << native(state.markerText) << "\" (" << selected.size()
      << ")\n";
  std::size_t marker = 0;
  std::vector<std::u16string> stillMissing = missing;
  for (const std::u16string& page : selected) {
    const auto gone = std::find(stillMissing.begin(), stillMissing.end(), page);
    if (gone != stillMissing.end()) {
      stillMissing.erase(gone);
      out << "  " << native(page) << "\t" << native(page) << native(kMissingPageSuffix) << '\n';
    } else if (marker < state.markerColumn.size()) {
      out << "  " << native(page) << "\t" << native(state.markerColumn.at(marker++)) << '\n';
    }
  }
  out << '\n';

  heading(out, kLinkedListHeading, state.linkedList.size());
  for (const std::u16string& link : state.linkedList.items()) out << "  " << native(link) << '\n';
  out << '\n';
  heading(out, kBrokenLinksHeading, state.brokenLinks.size());
  for (std::size_t i = 0; i < state.brokenLinks.size(); ++i) {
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
