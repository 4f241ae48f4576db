/*
 * Runs the whole-site survey through a SurveySession and turns its outcome into a report and an
 * exit status. runSite drives the order: surveySite sets the folder and runs the command, then the
 * result and its rows are fetched, read failures go to the error stream, and one of two writers
 * fills the output. The JSON writer works from the SiteResult alone, while the text writer takes
 * its totals from the result and its sections from the rows. An EngineError ends the run before
 * anything reaches the output stream.
 */
#include "site_report.h"

#include <array>
#include <ostream>
#include <string>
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

// Writes the object by hand, so each section puts its own comma and closing bracket in place.
// Strings go through the JSON helpers for quoting and escaping; numbers and booleans are streamed
// directly.
void writeJson(const site::SiteResult& r, std::ostream& out) {
  out << "{\n";
  out << "  \"base\": " << jsonString(r.base) << ",\n";
  out << "  \"pages\": " << jsonArray(r.pages) << ",\n";
  out << "  \"broken\": [";
  // The few reasons and kinds of near miss, each made JSON once; and the
  // texts an entry shares with the entry before it, or its link with its
  // target, taken from there: a list holds each text once, so the same text
  // is the same view.
  std::array<std::string, 4> reasonJson;
  // The cast turns each index into a BrokenReason, so the array must have as many entries as the
  // enum has values, numbered from 0: the lookup by reason further down has no bounds check.
  for (std::size_t k = 0; k < reasonJson.size(); ++k) {
    reasonJson[k] = jsonString(site::reasonName(static_cast<site::BrokenReason>(k)));
  }
  // The size comes from Romanisation being the last NearMissKind. A kind added after it needs this
  // bound moved, or the lookup by suggestKind would read past the end.
  std::array<std::string, static_cast<std::size_t>(site::NearMissKind::Romanisation) + 1> kindJson;
  for (std::size_t k = 0; k < kindJson.size(); ++k) {
    kindJson[k] = jsonString(site::nearMissCode(static_cast<site::NearMissKind>(k)));
  }
  // Compares address and length, never the characters, so it costs the same for any text length.
  // Equal texts stored in two places count as different, which only means the JSON is built again
  // with the same outcome.
  auto same = [](std::u16string_view a, std::u16string_view b) {
    return a.data() == b.data() && a.size() == b.size();
  };
  // Kept across calls of the entry callback below, which changes both variables, so its calls must
  // not overlap. With three entries in a row sharing one page view, the page is escaped once and
  // appended three times.
  std::u16string_view lastPage;
  std::string lastPageJson;
  writeEntries(
      r.broken.size(),
      [&](std::size_t i, std::string& entry) {
        const site::BrokenLink& b = r.broken[i];
        entry += i ? ",\n    " : "\n    ";
        entry += "{\"page\": ";
        // The first entry is forced through, because a default view could match an empty page text
        // with a null pointer, and the still empty lastPageJson would then leave the value out of
        // the object.
        if (i == 0 || !same(b.page, lastPage)) {
          lastPage = b.page;
          lastPageJson.clear();
          appendJsonString(lastPageJson, b.page);
        }
        entry += lastPageJson;
        entry += ", \"link\": ";
        // Measured from the current end of the string, which already holds the page part of this
        // entry. An offset stays valid when a later append moves the buffer, where a pointer or
        // view would not.
        const std::size_t linkAt = entry.size();
        appendJsonString(entry, b.link);
        const std::size_t linkSize = entry.size() - linkAt;
        entry += ", \"target\": ";
        if (same(b.target, b.link)) {
          // Copies the finished JSON of the link, quotes included, instead of escaping the same
          // text twice. For the link a.htm that is a slice of 7 characters starting at linkAt.
          entry.append(entry, linkAt, linkSize);
        } else {
          appendJsonString(entry, b.target);
        }
        entry += ", \"reason\": ";
        entry += reasonJson[static_cast<std::size_t>(b.reason)];
        // Both suggestion keys appear together or not at all, so a consumer can test for one of
        // them; suggestKind is read only when there is a suggestion.
        if (!b.suggest.empty()) {
          entry += ", \"suggest\": ";
          appendJsonString(entry, b.suggest);
          entry += ", \"suggest_kind\": ";
          entry += kindJson[static_cast<std::size_t>(b.suggestKind)];
        }
        entry += '}';
      },
      out);
  // An empty list closes on the line it opened, giving [], while a filled one puts the bracket on
  // a line of its own. The other multi-line lists below follow the same pattern.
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
  // JSON has one list for both sorts of link, folders first, so its count below is the size of the
  // joined list. The text report shows them as two sections.
  notFollowed.insert(notFollowed.end(), r.linkedFiles.begin(), r.linkedFiles.end());
  out << "  \"not_followed\": " << jsonArray(notFollowed) << ",\n";
  out << "  \"site_urls\": [";
  for (std::size_t i = 0; i < r.siteUrls.size(); ++i) {
    out << (i ? ", " : "") << "{\"url\": " << jsonString(r.siteUrls[i].url)
        << ", \"source\": " << jsonString(site::addressSourceCode(r.siteUrls[i].source)) << "}";
  }
  out << "],\n";
  // The list counts are taken from the same containers that were written above, so they agree with
  // the lists; files and references are totals carried by the result itself.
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
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new KeptReason. A value outside the cases gives an empty text. The JSON report uses
  // keptReasonCode instead of these wordings.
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

// One row's line in its kind's section, without the lead and the line's end:
// each kind is worded here and nowhere else (External rows, grouped when
// checked, by the external-link writer).
void writeRow(const SiteRow& row, std::ostream& out) {
  switch (row.kind) {
    case SiteRowKind::Broken:
      // Only the first entry of where is written. When there is none, the column stays empty but
      // its tab remains, so the later columns keep their positions; a suggestion adds a fifth
      // column.
      out << native(row.where.empty() ? std::u16string_view() : row.where.front()) << "\t"
          << native(row.detail) << "\t" << native(row.path) << "\t"
          << native(site::reasonName(row.reason));
      if (!row.suggest.empty()) out << "\t→ " << native(row.suggest);
      return;
    case SiteRowKind::Mentioned:
      out << native(row.path) << "\t";
      for (std::size_t i = 0; i < row.where.size(); ++i) {
        out << (i ? ", " : "") << native(row.where[i]);
      }
      return;
    case SiteRowKind::Kept:
      out << native(row.path) << "\t" << keptReasonText(row.keptReason);
      return;
    case SiteRowKind::ServerProgram:
      out << native(row.path) << (row.reached ? "" : "\tリンク無し");
      return;
    case SiteRowKind::Unreadable:
      out << native(row.path) << "\t" << native(row.detail);
      return;
    case SiteRowKind::SiteAddress:
      out << native(row.path) << " (" << native(site::addressSourceCode(row.addressSource)) << ")";
      return;
    // Kinds that need nothing but their path end here, such as Garbage, Unreached and EditorFile.
    // A new kind without a case of its own is also written this way, with no warning.
    default:
      out << native(row.path);
      return;
  }
}

// The text report: the summary from the result, then the sections of rows in
// the report's order, each under its heading.
void writeText(const site::SiteResult& r, const SiteRows& rows, bool externalChecked,
               std::ostream& out) {
  out << "サイトのルート: " << native(r.base) << "\n";
  out << "ページ " << r.pages.size() << "、ファイル " << r.files << "、参照 " << r.references
      << "\n";
  if (const SiteRows addresses = rows.only(SiteRowKind::SiteAddress); !addresses.empty()) {
    out << "サイトのアドレス:";
    for (const SiteRow& row : addresses) {
      out << " ";
      writeRow(row, out);
    }
    out << "\n";
  }
  // This writes only the notice. The garbage section below is still printed from whatever rows it
  // has, with its count.
  if (!rows.only(SiteRowKind::Unreadable).empty()) {
    out << "読めないものがあるため、ゴミファイルは挙げていません。\n";
  }
  struct Section {
    SiteRowKind kind;
    const char* heading;
    bool always;  // shown with its count even when empty
  };
  // The order of the entries is the order of the sections in the report. External has a null
  // heading because writeExternalText writes that whole section, so the heading must not be
  // streamed for it.
  static constexpr Section kSections[] = {
      {SiteRowKind::Broken, "リンク切れ", true},
      {SiteRowKind::External, nullptr, true},
      {SiteRowKind::Garbage, "ゴミファイル (どこからも使われていない)", true},
      {SiteRowKind::Mentioned, "名前だけ書かれているファイル", true},
      {SiteRowKind::Unreached, "どこからもリンクされていないページ", true},
      {SiteRowKind::Kept, "残すファイル", false},
      {SiteRowKind::ServerProgram, "サーバーのプログラム", false},
      {SiteRowKind::EditorFile, "ゴミファイルのうちエディタなどの管理ファイル", false},
      {SiteRowKind::Unreadable, "読めないもの", false},
      {SiteRowKind::NotFollowed, "たどらなかったリンクのフォルダ", false},
      {SiteRowKind::OutsideFileLink, "たどらなかったリンクのファイル（サイトの外）", false},
  };
  for (const Section& section : kSections) {
    const SiteRows kindRows = rows.only(section.kind);
    // Skipped before the blank line is written, so an omitted section leaves no gap. With no rows,
    // a section marked always still prints its heading with (0), while Kept disappears.
    if (kindRows.empty() && !section.always) continue;
    out << '\n';
    if (section.kind == SiteRowKind::External) {
      writeExternalText(kindRows, externalChecked, out);
      continue;
    }
    out << section.heading << " (" << kindRows.size() << ")\n";
    for (const SiteRow& row : kindRows) {
      out << "  ";
      writeRow(row, out);
      out << '\n';
    }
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
  // Declared before the session, which is built on it, so that it is destroyed after the session.
  SiteBar host(err, progressBar);
  SurveySession session(fs, host);
  try {
    surveySite(options, session, transport);
  } catch (const EngineError& e) {
    // The bar and the messages share err, so the bar is cleared first to keep the message off its
    // line. The same holds after a successful survey.
    host.clearBar();
    err << native(e.message()) << '\n';
    return kExitFailed;
  }
  host.clearBar();
  // Dereferenced without a check, so this point may be reached only after the survey command has
  // returned normally; the catch above has already left the function otherwise.
  const site::SiteResult& result = *session.siteResult();
  const SiteRows rows = session.siteRows();
  // Read failures are repeated on err in both formats, so they can still be seen when the report
  // itself is redirected to a file.
  for (const SiteRow& row : rows.only(SiteRowKind::Unreadable)) {
    err << native(row.path) << ": " << native(row.detail) << '\n';
  }
  if (options.json) {
    writeJson(result, out);
  } else {
    writeText(result, rows, options.checkExternal, out);
  }
  // External links count only when their check was requested, and externalFailuresOk is passed on
  // to that decision. Unreadable entries outrank broken links in the status: 2 unreadable and 3
  // broken give 2, none unreadable and 3 broken give 1.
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
