// What a file of a site is to a browser or a server, read from its path alone:
// a page the survey reads for its links (plain or parsed by the server), a
// style sheet, a script, a program the server runs, an editor's or a transfer
// program's housekeeping file, or anything else; and which files a site keeps
// because they are fetched from outside by name (feeds, icons, robots.txt ...),
// with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/site_reasons.h"

namespace sweepkit::site {

enum class FileRole : std::uint8_t {
  Page,           // read for its links: the page mask, and pages a server fills in
  StyleSheet,     // .css
  Script,         // .js
  ServerProgram,  // .cgi, .pl, .py, .rb ...: run by the server, never read as a page
  EditorFile,     // an editor's or a transfer program's housekeeping file
  Other,
};

// The extensions a server reads as pages beside the page mask, each added by
// a server setting ("shtml" for "AddHandler server-parsed .shtml"), folded to
// lower case, without the dot.
struct RoleRules {
  std::u16string pageMask = u"*.htm?";
  std::vector<std::u16string> pageExtensions;
  std::vector<std::u16string> programExtensions;
};

// The role of the file at `path` ("/"-separated, relative to the site's root).
// Housekeeping wins over everything: a page inside FrontPage's _vti_cnf is an
// editor file. Pages a server fills in (.shtml, .shtm, .stm, .asp, .aspx,
// .php, .jsp, .cfm and the like) are pages: the HTML around their server code
// holds links like any page.
FileRole fileRole(std::u16string_view path, const RoleRules& rules = {});

// True for a page whose server runs include and exec directives in it
// (.shtml, .shtm, .stm), so those directives are references.
bool isServerParsed(std::u16string_view name);

// The reason a file is kept by its path alone, when it is.
std::optional<KeptReason> keptByName(std::u16string_view path);

// The extension of `name` after its last dot, ASCII letters folded to lower
// case; empty when it has none.
std::u16string extensionOf(std::u16string_view name);

}  // namespace sweepkit::site
