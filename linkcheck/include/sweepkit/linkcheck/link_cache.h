// Results of earlier checks, kept in a file of the user's cache folder with
// the time each was found, so a second run within the allowed age asks the
// network only for addresses it has not seen.
//
// Only what describes the address is kept: a timeout, a host name that did
// not resolve or a refused connection describes the network at that moment,
// so such a result is never stored (nor read from an older file) and the next
// run asks again.
//
// The file is UTF-8 text, one line per address: seconds since 1970, status
// name, HTTP status, address, final address, separated by tabs. Lines that do
// not read are skipped; a missing or unreadable file is an empty cache.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "sweepkit/linkcheck/link_status.h"

namespace sweepkit::links {

// The folder for Sweepkit's cache: %LOCALAPPDATA%\sweepkit on Windows,
// $XDG_CACHE_HOME/sweepkit or else ~/.cache/sweepkit elsewhere. Empty when
// none of those is set.
std::filesystem::path userCacheFolder();

class LinkCache {
 public:
  using Clock = std::chrono::system_clock;

  // Reads `file`, keeping entries no older than `maxAge` at `now`.
  static LinkCache load(const std::filesystem::path& file, Clock::time_point now,
                        std::chrono::seconds maxAge);

  // The result found for `url`, or nullptr.
  const LinkResult* find(const std::string& url) const;

  // Keeps `result` for `url`; a timeout, DNS failure or refused connection is
  // not kept (and drops what was kept for `url` before).
  void put(const std::string& url, const LinkResult& result, Clock::time_point when);

  // Writes every entry to `file` (its folder made when missing) through a
  // temporary file renamed over it. False when it could not be written; the
  // old file is then unchanged.
  bool save(const std::filesystem::path& file) const;

  std::size_t size() const { return m_entries.size(); }

 private:
  struct Entry {
    LinkResult result;
    Clock::time_point when;
  };
  std::unordered_map<std::string, Entry> m_entries;
};

}  // namespace sweepkit::links
