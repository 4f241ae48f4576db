// What a server's per-folder settings file (.htaccess) says about the files of
// a site: the local files its redirects, rewrites and error documents send
// visitors to, the names it opens for a folder link, and the extensions it
// hands to the page parser or runs as programs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sweepkit::site {

struct ServerSettings {
  // Targets as written: a URL path ("/docs/timetable.cgi"), a relative path or
  // an absolute URL, to be resolved against the settings file's folder.
  // Targets that hold a back-reference ($1, %{...}) are left out: they name no
  // one file.
  std::vector<std::u16string> targets;
  // DirectoryIndex names, in the order given.
  std::vector<std::u16string> indexNames;
  // Extensions handed to the page parser or served as HTML (AddHandler
  // server-parsed, AddType text/html, a PHP handler ...), lower case, no dot.
  std::vector<std::u16string> pageExtensions;
  // Extensions run as programs (AddHandler cgi-script ...), lower case, no dot.
  std::vector<std::u16string> programExtensions;
};

// Reads the directives Redirect, RedirectMatch, RedirectPermanent,
// RedirectTemp, RewriteRule, ErrorDocument, DirectoryIndex, AddHandler and
// AddType (names in any letter case; "#" comments, blank lines, quoted
// arguments and "\" line continuations as the server reads them). Anything
// else is skipped. Never fails.
ServerSettings readServerSettings(std::u16string_view text);

}  // namespace sweepkit::site
