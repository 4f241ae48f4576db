/*
 * Brings a link as written into the one form in which it is requested, and makes relative
 * references absolute. readWebAddress cleans the text, finds the scheme, splits the rest into user
 * info, host, port and path, checks them and builds the url again with escapes. resolveAddress
 * works on plain text before that: it joins a reference to its base and leaves checking to
 * readWebAddress. The functions share no state.
 */
#include "sweepkit/linkcheck/web_address.h"

#include <algorithm>
#include <vector>

namespace sweepkit::links {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Blanks around dropped, tabs and line breaks inside dropped, as a browser does.
std::string cleaned(std::string_view link) {
  while (!link.empty() && static_cast<unsigned char>(link.front()) <= 0x20) link.remove_prefix(1);
  while (!link.empty() && static_cast<unsigned char>(link.back()) <= 0x20) link.remove_suffix(1);
  std::string out;
  out.reserve(link.size());
  for (char c : link) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

// The scheme in lower case ("" when the link has none).
std::string schemeOf(std::string_view link) {
  if (link.empty() || !isAsciiLetter(link[0])) return {};
  for (std::size_t i = 1; i < link.size(); ++i) {
    const char c = link[i];
    if (c == ':') {
      std::string scheme(link.substr(0, i));
      for (char& s : scheme) s = lower(s);
      return scheme;
    }
    // A character no scheme may hold comes before the colon, so "a/b:c" has no scheme.
    if (!isAsciiLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

// Bytes a request line cannot carry as they are.
bool needsEscape(unsigned char c) {
  // "%" is not in the list, so an escape already written stays: "%20" does not become "%2520".
  return c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' ||
         c == '}' || c == '|' || c == '^';
}

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    // Unsigned, so that bytes from 0x80 up index kHex correctly: 0xC3 gives 12 and 3, written
    // "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (needsEscape(c)) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
}

bool validPort(std::string_view port) {
  if (port.empty()) return true;  // "host:" means the default port
  // Five digits at most keep value below 100000, far from overflow.
  if (port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (!isDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value > 0 && value <= 65535;
}

WebAddress invalid() {
  WebAddress a;
  a.kind = WebAddress::Kind::Invalid;
  return a;
}

// A path with its "." and ".." segments applied (never above the root).
std::string removeDotSegments(std::string_view path) {
  std::vector<std::string_view> kept;
  std::size_t start = 1;  // after the leading "/"
  bool trailingSlash = false;
  // With <=, a path that ends in "/" yields a last empty segment, which keeps its slash: "/a/" is
  // kept as "a" and "", and comes out as "/a/".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    trailingSlash = false;
    if (segment == "..") {
      // "/a/b/.." leaves "a" and ends in a slash, "/a/"; at the root there is nothing to drop, so
      // "/../x" gives "/x".
      if (!kept.empty()) kept.pop_back();
      trailingSlash = true;
    } else if (segment == ".") {
      trailingSlash = true;
    } else {
      kept.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string_view segment : kept) {
    out.push_back('/');
    out += segment;
  }
  if (trailingSlash || out.empty()) out.push_back('/');
  return out;
}

}  // namespace

// A reference with its own scheme, or a base without "://", gives the reference back unchanged.
// Otherwise the result takes from the base what the reference lacks.
std::string resolveAddress(std::string_view base, std::string_view reference) {
  if (!schemeOf(reference).empty()) return std::string(reference);
  const std::size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string_view::npos) return std::string(reference);
  if (reference.substr(0, 2) == "//")
    return std::string(base.substr(0, schemeEnd + 1)) += reference;
  const std::size_t pathStart = std::min(base.find_first_of("/?#", schemeEnd + 3), base.size());
  const std::string_view origin = base.substr(0, pathStart);
  std::string_view basePath = base.substr(pathStart);
  basePath = basePath.substr(0, basePath.find_first_of("?#"));
  if (basePath.empty()) basePath = "/";
  if (reference.empty()) return std::string(origin) += basePath;
  if (reference.front() == '?' || reference.front() == '#') {
    return (std::string(origin) += basePath) += reference;
  }
  // Dot segments are applied to the path only; a ".." in the query or fragment stays as written.
  const std::size_t tail = std::min(reference.find_first_of("?#"), reference.size());
  std::string path;
  if (reference.front() == '/') {
    path = reference.substr(0, tail);
  } else {
    // The last segment of the base gives way to the reference: "/a/b" with "../c" joins to
    // "/a/../c", which then becomes "/c".
    path = basePath.substr(0, basePath.rfind('/') + 1);
    path += reference.substr(0, tail);
  }
  return (std::string(origin) += removeDotSegments(path)) += reference.substr(tail);
}

// The kind is Http with host and url filled in, Invalid for a malformed http or mailto link, and
// the default for links with another scheme or none.
WebAddress readWebAddress(std::string_view written) {
  std::string link = cleaned(written);
  if (const std::size_t hash = link.find('#'); hash != std::string::npos) link.resize(hash);
  if (link.size() >= 2 && (link[0] == '/' || link[0] == '\\') &&
      (link[1] == '/' || link[1] == '\\')) {
    link.insert(0, "https:");
  }
  const std::string scheme = schemeOf(link);
  if (scheme == "mailto") {
    std::string_view to = std::string_view(link).substr(7);
    to = to.substr(0, to.find('?'));
    return to.find('@') == std::string_view::npos ? invalid() : WebAddress{};
  }
  if (scheme != "http" && scheme != "https") return {};

  // Backslashes read as slashes before the query, and any number of slashes
  // after the scheme, as a browser reads an http address.
  std::string rest = link.substr(scheme.size() + 1);
  const std::size_t query = rest.find('?');
  for (std::size_t i = 0; i < rest.size() && i < query; ++i) {
    if (rest[i] == '\\') rest[i] = '/';
  }
  std::size_t start = 0;
  while (start < rest.size() && rest[start] == '/') ++start;
  const std::size_t end = rest.find_first_of("/?", start);
  const std::string_view authority = std::string_view(rest).substr(
      start, end == std::string::npos ? std::string::npos : end - start);
  // The last "@" ends the user info, so "a@b@h" has the host "h".
  const std::size_t at = authority.rfind('@');
  const std::string_view userInfo =
      at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
  std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);

  std::string_view host = hostPort;
  std::string_view port;
  // An IPv6 host has colons of its own, so the port is looked for after the bracket: "[::1]:8080"
  // gives "[::1]" and "8080".
  if (!hostPort.empty() && hostPort.front() == '[') {
    const std::size_t close = hostPort.find(']');
    if (close == std::string_view::npos) return invalid();
    host = hostPort.substr(0, close + 1);
    const std::string_view after = hostPort.substr(close + 1);
    if (!after.empty() && after.front() != ':') return invalid();
    if (!after.empty()) port = after.substr(1);
  } else if (const std::size_t colon = hostPort.rfind(':'); colon != std::string_view::npos) {
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
  }
  if (host.empty() || !validPort(port)) return invalid();
  for (char c : host) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '<' || c == '>' || c == '"' || c == '%' || c == '\\') {
      return invalid();
    }
  }

  WebAddress a;
  a.kind = WebAddress::Kind::Http;
  // Host names ignore letter case; in lower case, differently written links to one host share its
  // entry and limits in the checker.
  for (char c : host) a.host.push_back(lower(c));
  a.url = scheme + "://";
  appendEscaped(a.url, userInfo);
  a.url += a.host;
  if (!port.empty()) {
    a.url.push_back(':');
    a.url += port;
  }
  const std::string_view pathAndQuery =
      end == std::string::npos ? std::string_view() : std::string_view(rest).substr(end);
  if (pathAndQuery.empty() || pathAndQuery.front() == '?') a.url.push_back('/');
  appendEscaped(a.url, pathAndQuery);
  return a;
}

}  // namespace sweepkit::links
