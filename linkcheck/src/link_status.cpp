/*
 * Turns link statuses into names and back through one table, and tells which statuses count as
 * network failures.
 */
#include "sweepkit/linkcheck/link_status.h"

#include <array>

namespace sweepkit::links {
namespace {

// Indexed by the value of LinkStatus, so both must keep the same order.
constexpr std::array<std::string_view, 8> kNames = {"ok",  "redirect", "broken", "timeout",
                                                    "dns", "refused",  "tls",    "invalid"};

}  // namespace

std::string_view statusName(LinkStatus status) { return kNames[static_cast<std::size_t>(status)]; }

// Exact match only; an unknown name gives nullopt.
std::optional<LinkStatus> statusFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<LinkStatus>(i);
  }
  return std::nullopt;
}

bool isNetworkFailure(LinkStatus status) {
  return status == LinkStatus::Timeout || status == LinkStatus::Dns;
}

}  // namespace sweepkit::links
