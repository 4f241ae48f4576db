#include "site_report.h"

#include <ostream>

#include "external_report.h"
#include "json_writer.h"
#include "progress_bar.h"
#include "report.h"
#include "sweepkit/error.h"
#include "sweepkit/site_external.h"
#include "sweepkit/site_survey.h"
#include "sweepkit/text.h"
#include "text_writer.h"

namespace sweepkit::report {
namespace {

void writeJson(const site::SiteResult& r, std::ostream& out) {
  out << "{\n";
  out << "  \"base\": " << jsonString(r.base) << ",\n";
  out << "  \"pages\": " << jsonArray(r.pages) << ",\n";
  out << "  \"broken\": [";
  for (std::size_t i = 0; i < r.broken.size(); ++i) {
    const site::BrokenLink& b = r.broken[i];
    out << (i ? ",\n    " : "\n    ") << "{\"page\": " << jsonString(b.page)
        << ", \"link\": " << jsonString(b.link) << ", \"target\": " << jsonString(b.target)
        << ", \"reason\": " << jsonString(site::reasonName(b.reason)) << "}";
  }
  out << (r.broken.empty() ? "],\n" : "\n  ],\n");
  out << "  \"external\": ";
  writeExternalJson(r.external, out);
  out << ",\n";
  out << "  \"garbage\": " << jsonArray(r.garbage) << ",\n";
  out << "  \"mentioned\": [";
  for (std::size_t i = 0; i < r.mentioned.size(); ++i) {
    out << (i ? ",\n    " : "\n    ") << "{\"file\": " << jsonString(r.mentioned[i].file)
        << ", \"in\": " << jsonArray(r.mentioned[i].in) << "}";
  }
  out << (r.mentioned.empty() ? "],\n" : "\n  ],\n");
  out << "  \"unreached\": " << jsonArray(r.unreached) << ",\n";
  // Symbolic links the survey did not follow: to folders, and to files outside the root.
  std::vector<std::u16string> notFollowed = r.linkedFolders;
  notFollowed.insert(notFollowed.end(), r.linkedFiles.begin(), r.linkedFiles.end());
  out << "  \"not_followed\": " << jsonArray(notFollowed) << ",\n";
  out << "  \"counts\": {\"pages\": " << r.pages.size() << ", \"files\": " << r.files
      << ", \"references\": " << r.references << ", \"broken\": " << r.broken.size()
      << ", \"external\": " << r.external.size() << ", \"garbage\": " << r.garbage.size()
      << ", \"mentioned\": " << r.mentioned.size() << ", \"unreached\": " << r.unreached.size()
      << "}\n";
  out << "}\n";
}

void writeText(const site::SiteResult& r, bool externalChecked, std::ostream& out) {
  auto heading = [&](const char* title, std::size_t count) {
    out << title << " (" << count << ")\n";
  };
  out << "サイトのルート: " << native(r.base) << "\n";
  out << "ページ " << r.pages.size() << "、ファイル " << r.files << "、参照 " << r.references
      << "\n\n";
  heading("リンク切れ", r.broken.size());
  for (const site::BrokenLink& b : r.broken) {
    out << "  " << native(b.page) << "\t" << native(b.link) << "\t" << native(b.target) << "\t"
        << native(site::reasonName(b.reason)) << '\n';
  }
  out << '\n';
  writeExternalText(r.external, externalChecked, out);
  out << '\n';
  heading("ゴミファイル (どこからも使われていない)", r.garbage.size());
  for (const std::u16string& g : r.garbage) out << "  " << native(g) << '\n';
  out << '\n';
  heading("名前だけ書かれているファイル", r.mentioned.size());
  for (const site::Mention& m : r.mentioned) {
    out << "  " << native(m.file) << "\t";
    for (std::size_t i = 0; i < m.in.size(); ++i) out << (i ? ", " : "") << native(m.in[i]);
    out << '\n';
  }
  out << '\n';
  heading("どこからもリンクされていないページ", r.unreached.size());
  for (const std::u16string& p : r.unreached) out << "  " << native(p) << '\n';
  if (!r.kept.empty()) {
    out << '\n';
    heading("慣例で残すファイル", r.kept.size());
    for (const std::u16string& k : r.kept) out << "  " << native(k) << '\n';
  }
  if (!r.linkedFolders.empty()) {
    out << '\n';
    heading("たどらなかったリンクのフォルダ", r.linkedFolders.size());
    for (const std::u16string& f : r.linkedFolders) out << "  " << native(f) << '\n';
  }
  if (!r.linkedFiles.empty()) {
    out << '\n';
    heading("たどらなかったリンクのファイル（サイトの外）", r.linkedFiles.size());
    for (const std::u16string& f : r.linkedFiles) out << "  " << native(f) << '\n';
  }
}

}  // namespace

int runSite(const Options& options, FileSystem& fs, std::ostream& out, std::ostream& err,
            bool progressBar, links::HttpTransport* transport) {
  SiteBar progress(err, progressBar);
  site::SiteOptions siteOptions;
  siteOptions.siteUrls = options.siteUrls;
  site::SiteResult result;
  try {
    result = site::surveySite(fs, options.folder, siteOptions, &progress);
  } catch (const EngineError& e) {
    progress.clearBar();
    err << native(e.message()) << '\n';
    return kExitFailed;
  }
  progress.clearBar();
  for (const site::UnreadableEntry& u : result.unreadable) {
    err << native(u.path) << ": " << native(u.message) << '\n';
  }
  if (options.checkExternal) checkExternal(options, result, err, progressBar, transport);
  if (options.json) {
    writeJson(result, out);
  } else {
    writeText(result, options.checkExternal, out);
  }
  const bool broken =
      !result.broken.empty() ||
      (options.checkExternal && site::externalBroken(result, options.externalFailuresOk));
  return finishOutput(out, err, broken ? kExitBrokenLinks : kExitClean);
}

}  // namespace sweepkit::report
