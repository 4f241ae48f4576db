// The external-link check as one command: the links of a site as written,
// each distinct http/https address checked once (those a cache holds, fresh,
// not asked again; those matching an exclusion not asked at all), a result
// per link back.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sweepkit/linkcheck/http_transport.h"
#include "sweepkit/linkcheck/link_checker.h"
#include "sweepkit/linkcheck/link_status.h"

namespace sweepkit::links {

struct ExternalCheckOptions {
  CheckOptions check;
  // ECMAScript regular expressions; an address in which one matches is not checked.
  std::vector<std::string> exclude;
  bool useCache = true;                      // false: neither read nor write the cache
  std::filesystem::path cacheFile;           // empty: userCacheFolder() / "external-links.tsv"
  std::chrono::seconds cacheAge{24 * 3600};  // entries older than this are asked again
};

struct ExternalCheck {
  // One entry per link given, in order: its result, or nullopt when it was not
  // checked (another scheme, a relative link, excluded, or cancelled first).
  std::vector<std::optional<LinkResult>> results;
  std::size_t addresses = 0;  // distinct http/https addresses to check (excluded ones aside)
  std::size_t requested = 0;  // of those, how many were asked over the network
  std::size_t fromCache = 0;  // of those, how many the cache answered
  bool cancelled = false;
};

// True when `pattern` is a valid exclusion; else false with the reason in *error.
bool validExcludePattern(const std::string& pattern, std::string* error);

// Checks `links` (as written in pages, UTF-8). Progress counts the distinct
// addresses, those the cache answered done from the start. REQUIRES: every
// pattern of options.exclude is valid.
ExternalCheck checkExternalLinks(const std::vector<std::string>& links,
                                 const ExternalCheckOptions& options, HttpTransport& transport,
                                 CheckProgress* progressOrNull);

}  // namespace sweepkit::links
