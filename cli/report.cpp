#include "report.h"

#include <algorithm>
#include <ostream>

#include "json_writer.h"
#include "site_report.h"
#include "sweepkit/error.h"
#include "sweepkit/survey.h"
#include "sweepkit/text.h"

#ifndef SWEEPKIT_VERSION
#define SWEEPKIT_VERSION "0.0.0"
#endif

namespace sweepkit::report {
namespace {

// Texts go out as native bytes: UTF-8, with a name byte that was not UTF-8 written as itself.
std::string native(std::u16string_view text) { return toNativeName(text); }

class ReportHost : public SurveyHost {
 public:
  ReportHost(std::ostream& err, bool progressBar) : m_err(err), m_progressBar(progressBar) {}

  void beep() override {}
  void pageMissing(std::u16string_view name) override { m_missing.emplace_back(name); }
  void showError(std::u16string_view, std::u16string_view text) override {
    clearBar();
    m_err << native(text) << '\n';
  }
  void showMessage(std::u16string_view text) override {
    clearBar();
    m_err << native(text) << '\n';
  }
  void processPendingMessages() override {}
  void progress(std::size_t done, std::size_t total) override {
    if (!m_progressBar || total < kBarFrom) return;
    const std::size_t filled = done * kBarWidth / total;
    if (done != total && filled == m_lastFilled && done != 0) return;
    m_lastFilled = filled;
    m_err << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
          << done << '/' << total << std::flush;
    m_barShown = true;
    if (done == total) clearBar();
  }

  const std::vector<std::u16string>& missing() const { return m_missing; }

  void clearBar() {
    if (!m_barShown) return;
    m_err << '\r' << std::string(kBarWidth + 32, ' ') << '\r' << std::flush;
    m_barShown = false;
  }

 private:
  static constexpr std::size_t kBarFrom = 20;  // pages: fewer finish before a bar is seen
  static constexpr std::size_t kBarWidth = 40;
  std::ostream& m_err;
  bool m_progressBar;
  bool m_barShown = false;
  std::size_t m_lastFilled = SIZE_MAX;
  std::vector<std::u16string> m_missing;
};

std::string jsonArray(const std::vector<std::u16string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    out += jsonString(texts[i]);
  }
  return out + "]";
}

void writeJson(const SurveyState& state, const std::vector<std::u16string>& missing,
               std::ostream& out) {
  out << "{\n";
  out << "  \"base\": " << jsonString(state.KIJUNDIR) << ",\n";
  out << "  \"pages\": " << jsonArray(state.pageList.items().items()) << ",\n";
  out << "  \"selected\": " << jsonArray(state.pageList.items().selectedItems()) << ",\n";
  out << "  \"markers\": " << jsonArray(state.markerColumn.items()) << ",\n";
  out << "  \"missing\": " << jsonArray(missing) << ",\n";
  out << "  \"linked\": " << jsonArray(state.linkedList.items()) << ",\n";
  out << "  \"broken\": [";
  for (std::size_t i = 0; i < state.brokenLinks.size(); ++i) {
    out << (i ? ",\n    " : "\n    ") << "{\"page\": " << jsonString(state.brokenLinkPages.at(i))
        << ", \"link\": " << jsonString(state.brokenLinks.at(i)) << "}";
  }
  out << (state.brokenLinks.empty() ? "],\n" : "\n  ],\n");
  out << "  \"files\": " << jsonArray(state.folderFileList.items().items()) << ",\n";
  out << "  \"orphans\": " << jsonArray(state.orphans.items()) << ",\n";
  out << "  \"counts\": {\"linked\": " << native(state.linkedCount)
      << ", \"files\": " << native(state.fileCount) << "}\n";
  out << "}\n";
}

void writeText(const SurveyState& state, const std::vector<std::u16string>& missing,
               std::ostream& out) {
  auto heading = [&](std::u16string_view title, std::size_t count) {
    out << native(title) << " (" << count << ")\n";
  };
  out << "基準フォルダ: " << native(state.KIJUNDIR) << "\n\n";

  // Each selected page with its marker result; a page that was missing has none.
  const std::vector<std::u16string> selected = state.pageList.items().selectedItems();
  out << "検索 \"" << native(state.markerText) << "\" (" << selected.size() << ")\n";
  std::size_t marker = 0;
  std::vector<std::u16string> stillMissing = missing;
  for (const std::u16string& page : selected) {
    const auto gone = std::find(stillMissing.begin(), stillMissing.end(), page);
    if (gone != stillMissing.end()) {
      stillMissing.erase(gone);
      out << "  " << native(page) << "\t" << native(page) << "がありません。\n";
    } else if (marker < state.markerColumn.size()) {
      out << "  " << native(page) << "\t" << native(state.markerColumn.at(marker++)) << '\n';
    }
  }
  out << '\n';

  heading(u"HTMLからのリンクファイル", state.linkedList.size());
  for (const std::u16string& link : state.linkedList.items()) out << "  " << native(link) << '\n';
  out << '\n';
  heading(u"リンクしているのに存在していない　リンク切れファイル名", state.brokenLinks.size());
  for (std::size_t i = 0; i < state.brokenLinks.size(); ++i) {
    out << "  " << native(state.brokenLinkPages.at(i)) << "\t" << native(state.brokenLinks.at(i))
        << '\n';
  }
  out << '\n';
  heading(u"HTML以外の ゴミファイル", state.orphans.size());
  for (const std::u16string& name : state.orphans.items()) out << "  " << native(name) << '\n';
  out << '\n';
  heading(u"フォルダにある全ファイル", state.folderFileList.items().size());
  for (const std::u16string& name : state.folderFileList.items().items()) {
    out << "  " << native(name) << '\n';
  }
}

}  // namespace

std::string usage() {
  return "使い方: sweepkit-report [オプション] FOLDER\n"
         "\n"
         "FOLDER のページを調査し、リンク、リンク切れ、ゴミファイル、全ファイルを書き出します。\n"
         "Surveys the pages of FOLDER and prints its links, broken links, garbage files and files.\n"
         "\n"
         "  --marker TEXT  各ページで探す文字列 (既定: &&&) / text searched in each page\n"
         "  --page NAME    NAME のページだけを調査する (繰り返し可) / survey only this page\n"
         "                 (repeatable); the other pages stay listed, unselected\n"
         "  --json         JSON で書き出す / print one JSON object (UTF-8)\n"
         "  --site         サイト全体を調査する (--site --help) / survey the whole site\n"
         "  --help         この説明 / this help\n"
         "  --version      版数 / the program's version\n"
         "\n"
         "終了コード / exit status: 0 リンク切れなし / no broken link, 1 リンク切れあり / broken\n"
         "links found, 2 実行できず / could not run or finish.\n";
}

bool parseArguments(const std::vector<std::string>& args, Options* options, std::string* error) {
  bool haveFolder = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::u16string* into) {
      if (i + 1 >= args.size()) {
        *error = arg + " には値が要ります。 (" + arg + " needs a value)";
        return false;
      }
      *into = fromNativeName(args[++i]);
      return true;
    };
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--help") {
      options->help = true;
    } else if (!optionsEnded && arg == "--version") {
      options->version = true;
    } else if (!optionsEnded && arg == "--json") {
      options->json = true;
    } else if (!optionsEnded && arg == "--marker") {
      if (!value(&options->marker)) return false;
    } else if (!optionsEnded && arg == "--page") {
      std::u16string page;
      if (!value(&page)) return false;
      options->pages.push_back(std::move(page));
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      *error = "不明なオプション: " + arg + " (unknown option)";
      return false;
    } else if (haveFolder) {
      *error = "FOLDER は一つだけです。 (only one FOLDER)";
      return false;
    } else {
      options->folder = fromNativeName(arg);
      haveFolder = true;
    }
  }
  if (!haveFolder && !options->help && !options->version) {
    *error = "FOLDER がありません。 (FOLDER missing)";
    return false;
  }
  return true;
}

int run(const Options& options, FileSystem& fs, std::ostream& out, std::ostream& err,
        bool progressBar) {
  ReportHost host(err, progressBar);
  SurveyState state(fs);
  Survey survey(state, fs, host);
  try {
    state.KIJUNDIR = resolvePath(fs.currentDirectory(), options.folder, fs.style());
    state.markerText = options.marker;
    state.folderFileList.setOnChange(
        [&] { state.fileCount = fromNativeName(std::to_string(state.folderFileList.items().size())); });
    state.pageList.applyFilePath(state.KIJUNDIR);
    state.folderFileList.applyFilePath(state.KIJUNDIR);

    ItemList& pages = state.pageList.items();
    if (options.pages.empty()) {
      pages.selectAll();
    } else {
      for (const std::u16string& name : options.pages) {
        const auto& items = pages.items();
        const auto it = std::find(items.begin(), items.end(), name);
        if (it == items.end()) {
          err << "ページがありません: " << native(name) << " (no such page in the page list)\n";
          return kExitFailed;
        }
        pages.setSelected(static_cast<std::size_t>(it - items.begin()), true);
      }
    }

    survey.HTMLALL();
    state.folderFileList.setMask(kAllFilesMask);
    survey.CHECK();
    state.folderFileList.update();
    state.orphans.selectAll();
    state.linkedCount = fromNativeName(std::to_string(state.linkedList.size()));
    state.fileCount = fromNativeName(std::to_string(state.folderFileList.items().size()));
  } catch (const EngineError& e) {
    host.clearBar();
    err << native(e.message()) << '\n';
    return kExitFailed;
  }

  if (options.json) {
    writeJson(state, host.missing(), out);
  } else {
    writeText(state, host.missing(), out);
  }
  out.flush();
  return state.brokenLinks.empty() ? kExitClean : kExitBrokenLinks;
}

int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         bool errIsTerminal) {
  if (wantsSiteReport(args)) return siteMain(args, out, err, errIsTerminal);
  Options options;
  std::string error;
  if (!parseArguments(args, &options, &error)) {
    err << "sweepkit-report: " << error << "\n\n" << usage();
    return kExitFailed;
  }
  if (options.help) {
    out << usage();
    return kExitClean;
  }
  if (options.version) {
    out << "sweepkit-report " << SWEEPKIT_VERSION << '\n';
    return kExitClean;
  }
  const auto fs = newNativeFileSystem();
  return run(options, *fs, out, err, errIsTerminal);
}

}  // namespace sweepkit::report
