// Server-side include directives in a server-parsed page:
// <!--#include virtual="..." -->, <!--#include file="..." --> and
// <!--#exec cgi="..." -->. The server replaces each with the named file's
// content or output, so each names a file the page needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sweepkit::site {

struct SsiReference {
  enum class Kind : std::uint8_t {
    Virtual,  // include virtual: a URL path, relative or from the root
    File,     // include file: a path relative to the page's folder
    Cgi,      // exec cgi: a URL path of a program
  };
  Kind kind = Kind::Virtual;
  std::u16string value;  // as written
};

// Every include and exec directive of `text`, in order. Directive and
// parameter names are read in any letter case, values double-quoted,
// single-quoted or unquoted; other directives (echo, config, set ...) and
// exec cmd (a shell command, not a file) are skipped. Linear in the text.
std::vector<SsiReference> scanSsiDirectives(std::u16string_view text);

// True when `text` holds an include or exec directive.
bool hasSsiDirective(std::u16string_view text);

}  // namespace sweepkit::site
