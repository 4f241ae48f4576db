/*
 * Turns the text of a settings file into lists of link targets, index names and extensions.
 * readServerSettings joins continued lines into one logical line, splitArguments cuts that into
 * arguments, and readDirective picks by the first argument what to add to the result. The result
 * grows line by line, so a directive given twice adds to what the first one left. A line with too
 * few arguments or an unknown name adds nothing.
 */
#include "site/server_settings.h"

#include <algorithm>

#include "sweepkit/letter_case.h"

namespace sweepkit::site {
namespace {

using View = std::u16string_view;

bool blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\f'; }

// The arguments of one logical line: blanks separate, double or single
// quotes group (a backslash escapes the next character inside them).
std::vector<std::u16string> splitArguments(View line) {
  std::vector<std::u16string> args;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    // A quote groups only at the start of an argument; later in a bare word it is an ordinary
    // character. An empty pair of quotes still yields an empty argument, so those after it keep
    // their positions.
    if (line[i] == u'"' || line[i] == u'\'') {
      const char16_t quote = line[i++];
      while (i < line.size() && line[i] != quote) {
        if (line[i] == u'\\' && i + 1 < line.size()) ++i;
        arg.push_back(line[i++]);
      }
      // Skips the closing quote. When it is missing, the argument has taken the rest of the line.
      ++i;
    } else {
      while (i < line.size() && !blank(line[i])) arg.push_back(line[i++]);
    }
    args.push_back(std::move(arg));
  }
  return args;
}

bool isStatus(View arg) {
  static constexpr View kKeywords[] = {u"permanent", u"temp", u"seeother", u"gone"};
  const std::u16string folded = lowerAscii(arg);
  if (std::find(std::begin(kKeywords), std::end(kKeywords), folded) != std::end(kKeywords)) {
    return true;
  }
  return !arg.empty() &&
         std::all_of(arg.begin(), arg.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool namesOneFile(View target) {
  // In a RewriteRule "-" means that the address is left as it is.
  return !target.empty() && target != u"-" && target.find(u'$') == View::npos &&
         target.find(u"%{") == View::npos;
}

void addExtensions(const std::vector<std::u16string>& args, std::size_t from,
                   std::vector<std::u16string>& out) {
  for (std::size_t i = from; i < args.size(); ++i) {
    View ext = args[i];
    if (!ext.empty() && ext.front() == u'.') ext.remove_prefix(1);
    if (ext.empty()) continue;
    std::u16string folded = lowerAscii(ext);
    if (std::find(out.begin(), out.end(), folded) == out.end()) out.push_back(std::move(folded));
  }
}

void readDirective(const std::vector<std::u16string>& args, ServerSettings& out) {
  if (args.empty()) return;
  const std::u16string name = lowerAscii(args[0]);
  if (name == u"redirect" || name == u"redirectmatch") {
    // Redirect [status] URL-path [URL]: the target is the last argument when
    // there are three, or two without a status.
    std::size_t at = 1;
    // "Redirect 301 /a /b" moves at to 2 and takes args[3]; "Redirect /a /b" leaves it at 1 and
    // takes args[2]; "Redirect gone /a" has nothing after the path and adds no target.
    if (args.size() > at && isStatus(args[at])) ++at;
    if (args.size() > at + 1 && namesOneFile(args[at + 1])) out.targets.push_back(args[at + 1]);
  } else if (name == u"redirectpermanent" || name == u"redirecttemp") {
    if (args.size() > 2 && namesOneFile(args[2])) out.targets.push_back(args[2]);
  } else if (name == u"rewriterule") {
    if (args.size() > 2 && namesOneFile(args[2])) out.targets.push_back(args[2]);
  } else if (name == u"errordocument") {
    // A document that starts with "/" or a scheme; anything else is a message.
    if (args.size() > 2) {
      const View doc = args[2];
      if (!doc.empty() && (doc.front() == u'/' || doc.find(u"://") != View::npos)) {
        out.targets.push_back(args[2]);
      }
    }
  } else if (name == u"directoryindex") {
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (lowerAscii(args[i]) == u"disabled") continue;
      out.indexNames.push_back(args[i]);
    }
  } else if (name == u"addhandler" || name == u"addtype" || name == u"addoutputfilter") {
    if (args.size() < 3) return;
    const std::u16string what = lowerAscii(args[1]);
    if (what == u"cgi-script" || what == u"fcgid-script" || what == u"fastcgi-script") {
      addExtensions(args, 2, out.programExtensions);
    } else if (what == u"server-parsed" || what == u"includes" || what == u"text/html" ||
               what.find(u"php") != std::u16string::npos) {
      addExtensions(args, 2, out.pageExtensions);
    }
  }
}

}  // namespace

ServerSettings readServerSettings(View text) {
  ServerSettings out;
  std::u16string line;
  std::size_t i = 0;
  while (i <= text.size()) {
    const std::size_t end = std::min(text.find(u'\n', i), text.size());
    View part = text.substr(i, end - i);
    while (!part.empty() && blank(part.back())) part.remove_suffix(1);
    i = end + 1;
    // Trailing blanks are gone by now, the \r of a CRLF ending among them, so the backslash is
    // seen as the last character. The blank put in its place keeps the words on both sides apart.
    if (!part.empty() && part.back() == u'\\') {
      line.append(part.substr(0, part.size() - 1));
      line.push_back(u' ');
      // A backslash at the end of the text has nothing to join, so what was gathered is read now.
      if (end < text.size()) continue;
    } else {
      line.append(part);
    }
    std::size_t start = 0;
    while (start < line.size() && blank(line[start])) ++start;
    // Section tags such as <Files> are passed over, but directives between them are read like any
    // others. A comment that ends in a backslash takes the next line with it.
    if (start < line.size() && line[start] != u'#' && line[start] != u'<') {
      readDirective(splitArguments(View(line).substr(start)), out);
    }
    line.clear();
    if (end >= text.size()) break;
  }
  return out;
}

}  // namespace sweepkit::site
