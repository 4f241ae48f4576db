#include "site_report.h"

#include <ostream>

#include "json_writer.h"
#include "progress_bar.h"
#include "report.h"
#include "sweepkit/error.h"
#include "sweepkit/site_survey.h"
#include "sweepkit/text.h"

namespace sweepkit::report {
namespace {

std::string native(std::u16string_view text) { return toNativeName(text); }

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
  out << "  \"external\": [";
  for (std::size_t i = 0; i < r.external.size(); ++i) {
    out << (i ? ",\n    " : "\n    ") << "{\"page\": " << jsonString(r.external[i].page)
        << ", \"link\": " << jsonString(r.external[i].link) << "}";
  }
  out << (r.external.empty() ? "],\n" : "\n  ],\n");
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

void writeText(const site::SiteResult& r, std::ostream& out) {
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
  heading("外部リンク", r.external.size());
  for (const site::ExternalLink& e : r.external) {
    out << "  " << native(e.page) << "\t" << native(e.link) << '\n';
  }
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
}

}  // namespace

bool wantsSiteReport(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--site") return true;
  }
  return false;
}

std::string siteUsage() {
  return "使い方: sweepkit-report --site [--site-url URL]... [--json] FOLDER\n"
         "\n"
         "FOLDER の下のすべてのフォルダをまとめて調査し、リンク切れ、外部リンク、ゴミファイル、\n"
         "名前だけ書かれているファイル、どこからもリンクされていないページを書き出します。\n"
         "Surveys every folder under FOLDER at once: broken links, external links, garbage\n"
         "files, files only mentioned somewhere, and pages nothing links to.\n"
         "\n"
         "  --site-url URL  このサイト自身の URL (繰り返し可) / a URL prefix that stands for\n"
         "                  FOLDER (repeatable)\n"
         "  --json          JSON で書き出す / print one JSON object (UTF-8)\n"
         "  --help          この説明 / this help\n"
         "\n"
         "終了コード / exit status: 0 リンク切れなし / nothing broken, 1 リンク切れあり / broken\n"
         "links found, 2 実行できず / could not run or finish.\n";
}

bool parseSiteArguments(const std::vector<std::string>& args, SiteReportOptions* options,
                        std::string* error) {
  bool haveFolder = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--site") {
    } else if (!optionsEnded && arg == "--help") {
      options->help = true;
    } else if (!optionsEnded && arg == "--json") {
      options->json = true;
    } else if (!optionsEnded && arg == "--site-url") {
      if (i + 1 >= args.size()) {
        *error = arg + " には値が要ります。 (" + arg + " needs a value)";
        return false;
      }
      options->siteUrls.push_back(fromNativeName(args[++i]));
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      *error = "不明なオプション: " + arg + " (unknown option)";
      return false;
    } else if (haveFolder) {
      *error = "FOLDER は一つだけです。 (only one FOLDER)";
      return false;
    } else if (arg.empty()) {
      *error = "FOLDER が空です。 (FOLDER is empty)";
      return false;
    } else {
      options->folder = fromNativeName(arg);
      haveFolder = true;
    }
  }
  if (!haveFolder && !options->help) {
    *error = "FOLDER がありません。 (FOLDER missing)";
    return false;
  }
  return true;
}

int runSite(const SiteReportOptions& options, FileSystem& fs, std::ostream& out, std::ostream& err,
            bool progressBar) {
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
  if (options.json) {
    writeJson(result, out);
  } else {
    writeText(result, out);
  }
  return finishOutput(out, err, result.broken.empty() ? kExitClean : kExitBrokenLinks);
}

int siteMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
  SiteReportOptions options;
  std::string error;
  if (!parseSiteArguments(args, &options, &error)) {
    err << "sweepkit-report: " << error << "\n\n" << siteUsage();
    return kExitFailed;
  }
  if (options.help) {
    out << siteUsage();
    return kExitClean;
  }
  const auto fs = newNativeFileSystem();
  return runSite(options, *fs, out, err, errIsTerminal);
}

}  // namespace sweepkit::report
