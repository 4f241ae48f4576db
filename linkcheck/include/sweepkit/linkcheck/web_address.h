// External links as written in pages, read as addresses to request.
//
// A link is taken the way a browser takes it: blanks around it and tabs and
// line breaks inside it dropped, the fragment set aside, the scheme and host
// in lower case, "//host/..." read as https, and spaces, control characters
// and bytes beyond ASCII in the path and query percent-encoded as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sweepkit::links {

struct WebAddress {
  enum class Kind : std::uint8_t {
    Http,     // an http or https address to request: `url` holds it
    Invalid,  // cannot be requested: no host, a bad port, a blank in the host,
              // "mailto:" without an address
    Other,    // another scheme (mailto:, ftp:, javascript:, ...) or a relative link
  };
  Kind kind = Kind::Other;
  std::string url;   // Http: the address to request, without fragment
  std::string host;  // Http: the host name in lower case (no port)
};

// Reads a link as written (UTF-8).
WebAddress readWebAddress(std::string_view link);

// `reference` (a redirect's Location) read against the absolute address
// `base`: an absolute reference as it is, "//host..." with base's scheme,
// "/path" on base's host, "?query" on base's path, any other relative path
// from base's folder, with "." and ".." segments applied.
std::string resolveAddress(std::string_view base, std::string_view reference);

}  // namespace sweepkit::links
