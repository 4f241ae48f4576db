/*
 * Turns the argument list into an Options in one pass and supplies the help texts of both surveys.
 * parseArguments first lets wantsSiteReport settle the survey, because the rows of the option
 * table are filtered by it from the first argument on. A matching row writes its own setting
 * through its apply function, and an argument that matches no row is either the folder or an
 * error. Parsing stops at the first error, and settings made before it stay in the Options.
 */
#include "arguments.h"

#include <functional>
#include <string_view>

#include "sweepkit/text.h"

namespace sweepkit::report {

// The options and the default marker are written out by hand, so a change to the option table or
// to kDefaultMarker needs the same change in this text.
std::string usage() {
  return "使い方: sweepkit-report [オプション] FOLDER\n"
         "\n"
         "FOLDER のページを調査し、リンク、リンク切れ、ゴミファイル、全ファイルを書き出します。\n"
         "Surveys the pages of FOLDER and prints its links, broken links, garbage files and "
         "files.\n"
         "\n"
         "  --marker TEXT  各ページで探す文字列 (既定: &&&) / text searched in each page\n"
         "  --page NAME    NAME のページだけを調査する (繰り返し可) / survey only this page\n"
         "                 (repeatable); the other pages stay listed, unselected\n"
         "  --json         JSON で書き出す / print one JSON object (UTF-8)\n"
         "  --site         サイト全体を調査する (--site --help) / survey the whole site\n"
         "  --help         この説明 / this help\n"
         "  --version      版数 / the program's version\n"
         "\n"
         "終了コード / exit status:\n"
         "  0  リンク切れなし / no broken link, every selected page surveyed\n"
         "  1  リンク切れあり、または調査中に消えたページあり / broken links found, or a\n"
         "     selected page was missing when the survey came to it\n"
         "  2  実行できず、または書き出せず / could not run, finish or write the report\n";
}

// The defaults quoted here (8, 2 and 10) are not set by the parser: without the option, the field
// keeps the initial value that links::ExternalCheckOptions gives it. The two have to be kept in
// step by hand.
std::string siteUsage() {
  return "使い方: sweepkit-report --site [--site-url URL]... [--no-site-url-guess] [--json] "
         "FOLDER\n"
         "\n"
         "FOLDER の下のすべてのフォルダをまとめて調査し、リンク切れ、外部リンク、ゴミファイル、\n"
         "名前だけ書かれているファイル、どこからもリンクされていないページを書き出します。\n"
         "Surveys every folder under FOLDER at once: broken links, external links, garbage\n"
         "files, files only mentioned somewhere, and pages nothing links to.\n"
         "\n"
         "  --site-url URL  このサイト自身の URL (繰り返し可) / a URL prefix that stands for\n"
         "                  FOLDER (repeatable)\n"
         "  --no-site-url-guess\n"
         "                  サイトの URL を推測しない / do not guess the site's own address\n"
         "                  from its CNAME file, its pages and its links\n"
         "  --json          JSON で書き出す / print one JSON object (UTF-8)\n"
         "  --help          この説明 / this help\n"
         "\n"
         "外部リンクの確認 (ネットワークを使うのはこのときだけ) / checking external links\n"
         "(the only time the report uses the network):\n"
         "  --check-external        外部リンクを HTTP で確認する / check each external link over\n"
         "                          HTTP: ok, redirect, broken, timeout, dns, refused, tls, "
         "invalid\n"
         "  --exclude REGEX         一致するアドレスは確認しない (繰り返し可) / skip addresses\n"
         "                          matching REGEX (ECMAScript, repeatable)\n"
         "  --no-cache              前回の結果を使わず、保存もしない / neither use nor keep the\n"
         "                          results cached in the user's cache folder (answers kept\n"
         "                          24 hours; timeouts, DNS failures and refusals not kept)\n"
         "  --external-failures-ok  時間切れと名前解決の失敗は終了コードに数えない / timeouts\n"
         "                          and DNS failures do not make the exit status 1\n"
         "  --external-jobs N       同時に送る要求の数 (既定 8) / requests at once (default 8)\n"
         "  --external-per-host N   一つのホストへ同時に送る数 (既定 2) / requests at once to\n"
         "                          one host (default 2)\n"
         "  --external-timeout S    一つの要求の制限時間 (秒、既定 10) / seconds per request\n"
         "                          (default 10)\n"
         "\n"
         "終了コード / exit status: 0 リンク切れなし / nothing broken, 1 リンク切れあり / broken\n"
         "links found (with --check-external, external ones too), 2 実行できず、または読めない\n"
         "部分あり / could not run or finish, or some part of the site could not be read (then\n"
         "nothing is listed as garbage).\n";
}

namespace {

// Which survey an option belongs to.
enum Mode : unsigned { kFolderMode = 1, kSiteMode = 2, kBothModes = kFolderMode | kSiteMode };

// One option: its name, the surveys it belongs to, whether it takes a value,
// and what it does with it.
struct OptionRule {
  std::string_view name;
  // A mask of Mode bits, tested with &. --json has 3 and so matches either survey; --marker has 1,
  // and 1 & 2 = 0 hides it from the site survey.
  unsigned modes;
  // When set, the parser consumes the next argument as the value, even one that starts with a
  // dash. Otherwise apply receives an empty text.
  bool takesValue;
  std::function<bool(Options&, std::u16string)> apply;  // false: the value is not valid
};

// A whole number from 1 to `most`.
bool readCount(std::u16string_view text, unsigned most, unsigned* value) {
  // At most six digits keep the number at 999999 or less, so the sum cannot overflow before the
  // range test. Leading zeros use up digits: "000008" is 8, "0000008" is refused.
  if (text.empty() || text.size() > 6) return false;
  unsigned v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + static_cast<unsigned>(c - u'0');
  }
  // Zero is refused as well as anything above the limit. *value is written only after this test,
  // so a refused text leaves the previous setting alone.
  if (v < 1 || v > most) return false;
  *value = v;
  return true;
}

// The table is built on the first call and never changes afterwards, so the pointer parseArguments
// keeps to a row stays valid.
const std::vector<OptionRule>& optionRules() {
  static const std::vector<OptionRule> rules = {
      {"--help", kBothModes, false, [](Options& o, std::u16string) { return o.help = true; }},
      {"--version", kFolderMode, false,
       [](Options& o, std::u16string) { return o.version = true; }},
      {"--json", kBothModes, false, [](Options& o, std::u16string) { return o.json = true; }},
      {"--marker", kFolderMode, true,
       [](Options& o, std::u16string v) {
         // A repeated --marker replaces the one before it, while --page, --site-url and --exclude
         // collect their values in the order given.
         o.marker = std::move(v);
         return true;
       }},
      {"--page", kFolderMode, true,
       [](Options& o, std::u16string v) {
         o.pages.push_back(std::move(v));
         return true;
       }},
      {"--site", kSiteMode, false, [](Options& o, std::u16string) { return o.site = true; }},
      {"--site-url", kSiteMode, true,
       [](Options& o, std::u16string v) {
         o.siteUrls.push_back(std::move(v));
         return true;
       }},
      {"--no-site-url-guess", kSiteMode, false,
       [](Options& o, std::u16string) {
         // The separate return is needed: the assignment itself yields false, which the parser
         // would report as a bad value. Flags that set true can return their assignment directly.
         o.guessSiteUrl = false;
         return true;
       }},
      {"--check-external", kSiteMode, false,
       [](Options& o, std::u16string) { return o.checkExternal = true; }},
      {"--exclude", kSiteMode, true,
       [](Options& o, std::u16string v) {
         std::string pattern = utf16ToUtf8(v);
         std::string error;
         // An invalid expression is refused during parsing, before a survey starts. The text in
         // error stays here; the user gets the parser's general bad-value message.
         if (!links::validExcludePattern(pattern, &error)) return false;
         o.external.exclude.push_back(std::move(pattern));
         return true;
       }},
      {"--no-cache", kSiteMode, false,
       [](Options& o, std::u16string) {
         o.external.useCache = false;
         return true;
       }},
      {"--external-failures-ok", kSiteMode, false,
       [](Options& o, std::u16string) { return o.externalFailuresOk = true; }},
      {"--external-jobs", kSiteMode, true,
       [](Options& o, std::u16string v) { return readCount(v, 64, &o.external.check.jobs); }},
      {"--external-per-host", kSiteMode, true,
       [](Options& o, std::u16string v) { return readCount(v, 16, &o.external.check.perHost); }},
      {"--external-timeout", kSiteMode, true,
       [](Options& o, std::u16string v) {
         // readCount fills an unsigned, so the number passes through a local before it becomes a
         // duration. One second to one hour is accepted.
         unsigned seconds = 0;
         if (!readCount(v, 3600, &seconds)) return false;
         o.external.check.timeout = std::chrono::seconds(seconds);
         return true;
       }},
  };
  return rules;
}

}  // namespace

bool wantsSiteReport(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Past "--" a "--site" is a folder name, just as parseArguments treats it once optionsEnded is
    // set.
    if (arg == "--") return false;
    if (arg == "--site") return true;
  }
  return false;
}

// This also works after a failed parse, because parseArguments sets site before it can return.
std::string usageFor(const Options& options) { return options.site ? siteUsage() : usage(); }

bool parseArguments(const std::vector<std::string>& args, Options* options, std::string* error) {
  options->site = wantsSiteReport(args);
  const unsigned mode = options->site ? kSiteMode : kFolderMode;
  bool haveFolder = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // This refers to the option's name for the whole round, even after i has moved on to its
    // value; the messages below rely on that.
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    const OptionRule* rule = nullptr;
    if (!optionsEnded) {
      for (const OptionRule& candidate : optionRules()) {
        // An option of the other survey leaves rule null and so ends in the unknown-option branch.
        // Names are unique in the table, so going on after a match changes nothing.
        if (arg == candidate.name && (candidate.modes & mode)) rule = &candidate;
      }
    }
    if (rule) {
      std::u16string value;
      if (rule->takesValue) {
        if (i + 1 >= args.size()) {
          *error = arg + " には値が要ります。 (" + arg + " needs a value)";
          return false;
        }
        value = fromNativeName(args[++i]);
      }
      // Only rows that take a value can return false, so args[i] in the message below is the
      // refused value and arg the option it was given to.
      if (!rule->apply(*options, std::move(value))) {
        *error = arg + " の値が正しくありません: " + args[i] + " (bad value for " + arg + ")";
        return false;
      }
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      *error = "不明なオプション: " + arg + " (unknown option)";
      return false;
    } else if (haveFolder) {
      *error = "FOLDER は一つだけです。 (only one FOLDER)";
      return false;
    } else if (arg.empty()) {
      // An empty text would name the current directory, which nobody asked for.
      *error = "FOLDER が空です。 (FOLDER is empty)";
      return false;
    } else {
      // Reached by a plain name, by a lone "-", and after "--" by any text that is not empty, so
      // "-- -old" surveys a folder named "-old".
      options->folder = fromNativeName(arg);
      haveFolder = true;
    }
  }
  // Help and version need no folder, but the test comes after the loop, so an unknown option next
  // to --help is still an error.
  if (!haveFolder && !options->help && !options->version) {
    *error = "FOLDER がありません。 (FOLDER missing)";
    return false;
  }
  return true;
}

}  // namespace sweepkit::report
