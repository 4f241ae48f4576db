#include "site_report.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "external_report.h"
#include "json_writer.h"
#include "progress_bar.h"
#include "report.h"
#include "sweepkit/error.h"
#include "sweepkit/site_external.h"
#include "sweepkit/site_rows.h"
#include "sweepkit/site_survey.h"
#include "sweepkit/survey_session.h"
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
  out << "  \"counts\": {\"pages\": " << r.pages.size() << ", \"files\": " << r.files
      << ", \"references\": " << r.references << ", \"broken\": " << r.broken.size()
      << ", \"external\": " << r.external.size() << ", \"garbage\": " << r.garbage.size()
      << ", \"mentioned\": " << r.mentioned.size() << ", \"unreached\": " << r.unreached.size()
      << "}\n";
  out << "}\n";
}

// The text report: the summary from the result, then every row under its
// kind's heading, each kind's rows worded here and nowhere else (the external
// links, with their check results, by the external-link writer).
void writeText(const site::SiteResult& r, const std::vector<SiteRow>& rows, bool externalChecked,
               std::ostream& out) {
  out << "サイトのルート: " << native(r.base) << "\n";
  out << "ページ " << r.pages.size() << "、ファイル " << r.files << "、参照 " << r.references
      << "\n";
  struct Section {
    SiteRowKind kind;
    const char* heading;
    bool always;  // shown with its count even when empty
  };
  static constexpr Section kSections[] = {
      {SiteRowKind::Broken, "リンク切れ", true},
      {SiteRowKind::External, "外部リンク", true},
      {SiteRowKind::Garbage, "ゴミファイル (どこからも使われていない)", true},
      {SiteRowKind::Mentioned, "名前だけ書かれているファイル", true},
      {SiteRowKind::Unreached, "どこからもリンクされていないページ", true},
      {SiteRowKind::Kept, "慣例で残すファイル", false},
      {SiteRowKind::NotFollowed, "たどらなかったリンクのフォルダ", false},
  };
  for (const Section& section : kSections) {
    const auto count = static_cast<std::size_t>(std::count_if(
        rows.begin(), rows.end(), [&](const SiteRow& row) { return row.kind == section.kind; }));
    if (count == 0 && !section.always) continue;
    if (section.kind == SiteRowKind::External) {
      // The same links as the External rows, in their order, with what the check found.
      out << '\n';
      writeExternalText(r.external, externalChecked, out);
      continue;
    }
    out << '\n' << section.heading << " (" << count << ")\n";
    for (const SiteRow& row : rows) {
      if (row.kind != section.kind) continue;
      out << "  ";
      switch (row.kind) {
        case SiteRowKind::Broken:
          out << native(row.where.empty() ? std::u16string() : row.where.front()) << "\t"
              << native(row.detail) << "\t" << native(row.path) << "\t"
              << native(site::reasonName(row.reason));
          break;
        case SiteRowKind::Mentioned:
          out << native(row.path) << "\t";
          for (std::size_t i = 0; i < row.where.size(); ++i) {
            out << (i ? ", " : "") << native(row.where[i]);
          }
          break;
        default:
          out << native(row.path);
          break;
      }
      out << '\n';
    }
  }
}

}  // namespace

void surveySite(const Options& options, SurveySession& session) {
  FileSystem& fs = session.fileSystem();
  session.openFolder(resolvePath(fs.currentDirectory(), options.folder, fs.style()));
  SurveySession::SiteSurveyOptions siteOptions;
  siteOptions.siteUrls = options.siteUrls;
  session.siteSurveyCommand(siteOptions);
}

int runSite(const Options& options, FileSystem& fs, std::ostream& out, std::ostream& err,
            bool progressBar, links::HttpTransport* transport) {
  SiteBar host(err, progressBar);
  SurveySession session(fs, host);
  try {
    surveySite(options, session);
  } catch (const EngineError& e) {
    host.clearBar();
    err << native(e.message()) << '\n';
    return kExitFailed;
  }
  host.clearBar();
  // A copy: the external-link check writes its findings into it.
  site::SiteResult result = *session.siteResult();
  const std::vector<SiteRow>& rows = session.siteRows();
  for (const SiteRow& row : rows) {
    if (row.kind == SiteRowKind::Unreadable) {
      err << native(row.path) << ": " << native(row.detail) << '\n';
    }
  }
  if (options.checkExternal) checkExternal(options, result, err, progressBar, transport);
  if (options.json) {
    writeJson(result, out);
  } else {
    writeText(result, rows, options.checkExternal, out);
  }
  const bool broken =
      std::any_of(rows.begin(), rows.end(),
                  [](const SiteRow& row) { return row.kind == SiteRowKind::Broken; }) ||
      (options.checkExternal && site::externalBroken(result, options.externalFailuresOk));
  return finishOutput(out, err, broken ? kExitBrokenLinks : kExitClean);
}

}  // namespace sweepkit::report
