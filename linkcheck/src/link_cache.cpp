/*
 * Keeps the results of external link checks between runs in a tab-separated text file, with one
 * line per address under a fixed header. Loading keeps the entries that parse and are young
 * enough, lookups and updates then work on the map in memory, and nothing reaches the disk until
 * the cache is saved. Passing network failures are filtered both on loading and on storing. Saving
 * writes a neighbouring file and renames it over the old one.
 */
#include "sweepkit/linkcheck/link_cache.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace sweepkit::links {
namespace {

// Must equal the file's first line exactly: after a change here, load treats every older file as
// an empty cache.
constexpr std::string_view kHeader = "sweepkit external links 1";

// Splits a line at tabs into exactly `count` fields.
bool splitFields(const std::string& line, std::size_t count, std::vector<std::string>* fields) {
  fields->clear();
  std::size_t start = 0;
  for (;;) {
    // Empty fields are kept: "a\t\tb" gives "a", "" and "b", so an empty last field still counts
    // towards `count`.
    const std::size_t tab = line.find('\t', start);
    fields->push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields->size() == count;
}

bool readInteger(const std::string& text, long long* value) {
  // Eighteen digits stay below 10^18, so the sum below cannot overflow a long long. Signs are
  // refused with every other non-digit.
  if (text.empty() || text.size() > 18) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

// A stored field cannot hold a tab or a line break; addresses never do (they
// are percent-encoded), a Location header might.
bool storable(const std::string& text) { return text.find_first_of("\t\r\n") == std::string::npos; }

// A result that says how the network was at that moment rather than what the
// address holds; remembering it would repeat a passing failure for the whole age.
bool transient(LinkStatus status) {
  return status == LinkStatus::Timeout || status == LinkStatus::Dns ||
         status == LinkStatus::Refused;
}

#ifdef _WIN32
std::filesystem::path environmentPath(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
#else
std::filesystem::path environmentPath(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}
#endif

}  // namespace

// Returns an empty path when the environment names no usable folder.
std::filesystem::path userCacheFolder() {
#ifdef _WIN32
  const std::filesystem::path local = environmentPath(L"LOCALAPPDATA");
  return local.empty() ? local : local / "sweepkit";
#else
  // Only an absolute $XDG_CACHE_HOME counts; a relative one is ignored.
  if (const std::filesystem::path xdg = environmentPath("XDG_CACHE_HOME"); xdg.is_absolute()) {
    return xdg / "sweepkit";
  }
  const std::filesystem::path home = environmentPath("HOME");
  return home.empty() ? home : home / ".cache" / "sweepkit";
#endif
}

LinkCache LinkCache::load(const std::filesystem::path& file, Clock::time_point now,
                          std::chrono::seconds maxAge) {
  LinkCache cache;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != kHeader) return cache;
  std::vector<std::string> fields;
  while (std::getline(in, line)) {
    long long seconds = 0, code = 0;
    // A bad line is skipped alone and the rest still load. The address must be present, while the
    // final address in fields[4] may be empty.
    if (!splitFields(line, 5, &fields) || !readInteger(fields[0], &seconds) ||
        !readInteger(fields[2], &code) || code > 999 || fields[3].empty()) {
      continue;
    }
    const std::optional<LinkStatus> status = statusFromName(fields[1]);
    if (!status || transient(*status)) continue;
    const Clock::time_point when{std::chrono::seconds(seconds)};
    // An entry from the future (a clock set back) counts as old.
    if (when > now || now - when > maxAge) continue;
    // When an address occurs twice, the later accepted line wins.
    cache.m_entries[fields[3]] =
        Entry{LinkResult{*status, static_cast<int>(code), fields[4]}, when};
  }
  return cache;
}

const LinkResult* LinkCache::find(const std::string& url) const {
  const auto it = m_entries.find(url);
  // The pointer leads into the cache's own entry, so a later put for the same address can change
  // or end what it points to.
  return it == m_entries.end() ? nullptr : &it->second.result;
}

void LinkCache::put(const std::string& url, const LinkResult& result, Clock::time_point when) {
  if (transient(result.status)) {
    // An older answer goes too, so the next find misses and does not return it.
    m_entries.erase(url);
    return;
  }
  // A tab in either text would give the saved line a sixth field, and load would drop it.
  if (!storable(url) || !storable(result.final)) return;
  m_entries[url] = Entry{result, when};
}

bool LinkCache::save(const std::filesystem::path& file) const {
  std::error_code error;
  // An error here is not tested, since opening the file below then fails and reports it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  std::filesystem::path temporary = file;
  temporary += ".new";
  {
    // Binary mode keeps "\n" as it is on Windows; a "\r" before it would make load reject the
    // header.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << kHeader << '\n';
    for (const auto& [url, entry] : m_entries) {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(entry.when.time_since_epoch()).count();
      out << seconds << '\t' << statusName(entry.result.status) << '\t' << entry.result.code << '\t'
          << url << '\t' << entry.result.final << '\n';
    }
    // Pushes buffered bytes out, so that a full disk shows in the test below.
    out.flush();
    if (!out) {
      // Windows does not remove a file that is still open here.
      out.close();
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  // The stream was closed at the end of the block above. Until this rename succeeds, the previous
  // cache file stays untouched.
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace sweepkit::links
