#include "site_report.h"

#include <ostream>
#include <vector>

#include "external_report.h"
#include "json_writer.h"
#include "progress_bar.h"
#include "report.h"
#include "sweepkit/error.h"
#include "sweepkit/site_external.h"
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
  std::string entry;  // one entry at a time, written at once
  for (std::size_t i = 0; i < r.broken.size(); ++i) {
    const site::BrokenLink& b = r.broken[i];
    entry.assign(i ? ",\n    " : "\n    ");
    entry += "{\"page\": ";
    appendJsonString(entry, b.page);
    entry += ", \"link\": ";
    appendJsonString(entry, b.link);
    entry += ", \"target\": ";
    appendJsonString(entry, b.target);
    entry += ", \"reason\": ";
    appendJsonString(entry, site::reasonName(b.reason));
    if (!b.suggest.empty()) {
      entry += ", \"suggest\": ";
      appendJsonString(entry, b.suggest);
      entry += ", \"suggest_kind\": ";
      appendJsonString(entry, site::nearMissCode(b.suggestKind));
    }
    entry += '}';
    out << entry;
  }
  out << (r.broken.empty() ? "],\n" : "\n  ],\n");
  out << "  \"external\": ";
  writeExternalJson(r.external, out);
  out << ",\n";
  out << "  \"garbage\": " << jsonArray(r.garbage) << ",\n";
  out << "  \"mentioned\": [";
  for (std::size_t i = 0; i < r.mentioned.size(); ++i) {
    out << (i ? ",\n    " : "\n    ") << "{\"file\": " << jsonString(r.mentioned[i].file)
        << ", \"in\": [";
    // Written name by name: same-named files share their list, and a copy per
    // file would cost as much memory as the whole output.
    bool first = true;
    for (const std::u16string& in : r.mentioned[i].in) {
      out << (first ? "" : ", ") << jsonString(in);
      first = false;
    }
    out << "]}";
  }
  out << (r.mentioned.empty() ? "],\n" : "\n  ],\n");
  out << "  \"unreached\": " << jsonArray(r.unreached) << ",\n";
  out << "  \"editor_files\": " << jsonArray(r.editorFiles) << ",\n";
  out << "  \"kept\": [";
  for (std::size_t i = 0; i < r.kept.size(); ++i) {
    out << (i ? ",\n    " : "\n    ") << "{\"file\": " << jsonString(r.kept[i].path)
        << ", \"reason\": " << jsonString(site::keptReasonCode(r.kept[i].reason)) << "}";
  }
  out << (r.kept.empty() ? "],\n" : "\n  ],\n");
  out << "  \"server_programs\": [";
  for (std::size_t i = 0; i < r.serverPrograms.size(); ++i) {
    out << (i ? ",\n    " : "\n    ") << "{\"file\": " << jsonString(r.serverPrograms[i].path)
        << ", \"reached\": " << (r.serverPrograms[i].reached ? "true" : "false") << "}";
  }
  out << (r.serverPrograms.empty() ? "],\n" : "\n  ],\n");
  out << "  \"unreadable\": [";
  for (std::size_t i = 0; i < r.unreadable.size(); ++i) {
    out << (i ? ",\n    " : "\n    ") << "{\"path\": " << jsonString(r.unreadable[i].path)
        << ", \"reason\": " << jsonString(r.unreadable[i].message) << "}";
  }
  out << (r.unreadable.empty() ? "],\n" : "\n  ],\n");
  // Symbolic links the survey did not follow: to folders, and to files outside the root.
  std::vector<std::u16string> notFollowed = r.linkedFolders;
  notFollowed.insert(notFollowed.end(), r.linkedFiles.begin(), r.linkedFiles.end());
  out << "  \"not_followed\": " << jsonArray(notFollowed) << ",\n";
  out << "  \"site_urls\": [";
  for (std::size_t i = 0; i < r.siteUrls.size(); ++i) {
    out << (i ? ", " : "") << "{\"url\": " << jsonString(r.siteUrls[i].url)
        << ", \"source\": " << jsonString(site::addressSourceCode(r.siteUrls[i].source)) << "}";
  }
  out << "],\n";
  out << "  \"counts\": {\"pages\": " << r.pages.size() << ", \"files\": " << r.files
      << ", \"references\": " << r.references << ", \"broken\": " << r.broken.size()
      << ", \"external\": " << r.external.size() << ", \"garbage\": " << r.garbage.size()
      << ", \"mentioned\": " << r.mentioned.size() << ", \"unreached\": " << r.unreached.size()
      << ", \"kept\": " << r.kept.size() << ", \"server_programs\": " << r.serverPrograms.size()
      << ", \"unreadable\": " << r.unreadable.size() << ", \"not_followed\": " << notFollowed.size()
      << "}\n";
  out << "}\n";
}

// Why a file stays, as the text report says it.
const char* keptReasonText(site::KeptReason reason) {
  switch (reason) {
    case site::KeptReason::Robots:
      return "検索ロボット向けの指示";
    case site::KeptReason::Favicon:
      return "サイトのアイコン";
    case site::KeptReason::ServerSettings:
      return "サーバーの設定";
    case site::KeptReason::Sitemap:
      return "サイトマップ";
    case site::KeptReason::Cname:
      return "サイトのアドレス (CNAME)";
    case site::KeptReason::ErrorPage:
      return "エラーページ";
    case site::KeptReason::Feed:
      return "フィード";
    case site::KeptReason::Manifest:
      return "ウェブアプリのマニフェスト";
    case site::KeptReason::TouchIcon:
      return "スマートフォン用アイコン";
    case site::KeptReason::BrowserConfig:
      return "ブラウザの設定";
    case site::KeptReason::AdsTxt:
      return "広告の販売者一覧";
    case site::KeptReason::HumansTxt:
      return "制作者の一覧";
    case site::KeptReason::WellKnown:
      return "外部から決まった場所で読まれるファイル";
    case site::KeptReason::LikelyTarget:
      return "リンク切れの元らしいファイル";
    case site::KeptReason::IncompleteSurvey:
      return "調査が不完全なため保留";
  }
  return "";
}

void writeText(const site::SiteResult& r, bool externalChecked, std::ostream& out) {
  auto heading = [&](const char* title, std::size_t count) {
    out << title << " (" << count << ")\n";
  };
  out << "サイトのルート: " << native(r.base) << "\n";
  out << "ページ " << r.pages.size() << "、ファイル " << r.files << "、参照 " << r.references
      << "\n";
  if (!r.siteUrls.empty()) {
    out << "サイトのアドレス:";
    for (const site::SiteUrl& u : r.siteUrls) {
      out << " " << native(u.url) << " (" << native(site::addressSourceCode(u.source)) << ")";
    }
    out << "\n";
  }
  if (!r.unreadable.empty()) {
    out << "読めないものがあるため、ゴミファイルは挙げていません。\n";
  }
  out << "\n";
  heading("リンク切れ", r.broken.size());
  for (const site::BrokenLink& b : r.broken) {
    out << "  " << native(b.page) << "\t" << native(b.link) << "\t" << native(b.target) << "\t"
        << native(site::reasonName(b.reason));
    if (!b.suggest.empty()) out << "\t→ " << native(b.suggest);
    out << '\n';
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
    heading("残すファイル", r.kept.size());
    for (const site::KeptFile& k : r.kept) {
      out << "  " << native(k.path) << "\t" << keptReasonText(k.reason) << '\n';
    }
  }
  if (!r.serverPrograms.empty()) {
    out << '\n';
    heading("サーバーのプログラム", r.serverPrograms.size());
    for (const site::ServerProgram& p : r.serverPrograms) {
      out << "  " << native(p.path) << (p.reached ? "" : "\tリンク無し") << '\n';
    }
  }
  if (!r.editorFiles.empty()) {
    out << '\n';
    heading("ゴミファイルのうちエディタなどの管理ファイル", r.editorFiles.size());
    for (const std::u16string& f : r.editorFiles) out << "  " << native(f) << '\n';
  }
  if (!r.unreadable.empty()) {
    out << '\n';
    heading("読めないもの", r.unreadable.size());
    for (const site::UnreadableEntry& u : r.unreadable) {
      out << "  " << native(u.path) << "\t" << native(u.message) << '\n';
    }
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

void surveySite(const Options& options, SurveySession& session, links::HttpTransport* transport) {
  FileSystem& fs = session.fileSystem();
  // The folder becomes the session's as at the window's start; its lists are
  // not read (the survey lists the whole site itself) and the current
  // directory stays as it is.
  const std::u16string folder = resolvePath(fs.currentDirectory(), options.folder, fs.style());
  session.startIn(folder);
  session.takeStartFolder(folder);
  SurveySession::SiteSurveyOptions siteOptions;
  siteOptions.siteUrls = options.siteUrls;
  siteOptions.guessSiteUrl = options.guessSiteUrl;
  siteOptions.checkExternal = options.checkExternal;
  siteOptions.external = options.external;
  siteOptions.transport = transport;
  // The report writes from the result alone.
  siteOptions.listBrokenLinks = false;
  session.siteSurveyCommand(siteOptions);
}

int runSite(const Options& options, FileSystem& fs, std::ostream& out, std::ostream& err,
            bool progressBar, links::HttpTransport* transport) {
  SiteBar host(err, progressBar);
  SurveySession session(fs, host);
  try {
    surveySite(options, session, transport);
  } catch (const EngineError& e) {
    host.clearBar();
    err << native(e.message()) << '\n';
    return kExitFailed;
  }
  host.clearBar();
  const site::SiteResult& result = *session.siteResult();
  for (const site::UnreadableEntry& u : result.unreadable) {
    err << native(u.path) << ": " << native(u.message) << '\n';
  }
  if (options.json) {
    writeJson(result, out);
  } else {
    writeText(result, options.checkExternal, out);
  }
  const bool broken =
      !result.broken.empty() ||
      (options.checkExternal && site::externalBroken(result, options.externalFailuresOk));
  // A survey that could not read every part of the site is no clean answer.
  const int status = !result.unreadable.empty() ? kExitFailed
                     : broken                   ? kExitBrokenLinks
                                                : kExitClean;
  return finishOutput(out, err, status);
}

}  // namespace sweepkit::report
