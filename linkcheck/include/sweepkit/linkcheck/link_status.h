// What checking one external link found: its kind, the HTTP status and, for a
// link that moved for good, the address to write instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sweepkit::links {

enum class LinkStatus : std::uint8_t {
  Ok,        // a page answered (after temporary redirects, if any)
  Redirect,  // moved for good (301, 308): `final` names the new address
  Broken,    // 4xx/5xx (the status in `code`), a redirect loop or chain too long,
             // or an answer that is no HTTP answer (code 0)
  Timeout,   // no answer within the time allowed
  Dns,       // the host name does not resolve
  Refused,   // nothing listens at that address
  Tls,       // the secure connection failed (certificate, handshake)
  Invalid,   // the link cannot be requested (no host, "mailto:" without an address)
};

// "ok", "redirect", "broken", "timeout", "dns", "refused", "tls", "invalid".
std::string_view statusName(LinkStatus status);

// The inverse of statusName; nullopt for any other text.
std::optional<LinkStatus> statusFromName(std::string_view name);

// True for the kinds a flaky network can cause (timeout, dns): the report's
// --external-failures-ok lets them pass.
bool isNetworkFailure(LinkStatus status);

struct LinkResult {
  LinkStatus status = LinkStatus::Ok;
  int code = 0;       // the last HTTP status seen; 0 when no answer came
  std::string final;  // Redirect: the new address; Broken after redirects: where it ended
  bool operator==(const LinkResult&) const = default;
};

}  // namespace sweepkit::links
