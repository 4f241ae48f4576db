/*
 * Turns links as written into results: each is read as an address, excluded ones are set aside,
 * and the rest are gathered into one slot per distinct address. A slot is filled from the cache or
 * else by checkAddresses, then copied to each link that named it. New answers are saved to the
 * cache even when the check was cancelled part way.
 */
#include "sweepkit/linkcheck/external_check.h"

#include <regex>
#include <unordered_map>

#include "sweepkit/linkcheck/link_cache.h"
#include "sweepkit/linkcheck/web_address.h"

namespace sweepkit::links {
namespace {

// Counts the addresses the cache answered as done from the start.
class OffsetProgress final : public CheckProgress {
 public:
  OffsetProgress(CheckProgress* inner, std::size_t offset, std::size_t total)
      : m_inner(inner), m_offset(offset), m_total(total) {}
  // The total passed in is ignored, as it counts only the addresses asked. With 10 addresses, 4 of
  // them cached, 2 done is reported as 6 of 10.
  void progress(std::size_t done, std::size_t) override {
    if (m_inner) m_inner->progress(m_offset + done, m_total);
  }
  bool cancelled() override { return m_inner && m_inner->cancelled(); }

 private:
  CheckProgress* m_inner;
  std::size_t m_offset;
  std::size_t m_total;
};

}  // namespace

bool validExcludePattern(const std::string& pattern, std::string* error) {
  try {
    // Compiled with the same flag as in checkExternalLinks, so what passes here also compiles
    // there.
    std::regex check(pattern, std::regex::ECMAScript);
    return true;
  } catch (const std::regex_error& e) {
    *error = e.what();
    return false;
  }
}

ExternalCheck checkExternalLinks(const std::vector<std::string>& links,
                                 const ExternalCheckOptions& options, HttpTransport& transport,
                                 CheckProgress* progressOrNull) {
  std::vector<std::regex> exclude;
  for (const std::string& pattern : options.exclude) {
    exclude.emplace_back(pattern, std::regex::ECMAScript);
  }
  // With neither a file given nor a user cache folder the path stays empty, which turns the cache
  // off below.
  const std::filesystem::path cacheFile = !options.cacheFile.empty() || userCacheFolder().empty()
                                              ? options.cacheFile
                                              : userCacheFolder() / "external-links.tsv";
  const bool useCache = options.useCache && !cacheFile.empty();
  const LinkCache::Clock::time_point now = LinkCache::Clock::now();
  LinkCache cache;
  if (useCache) cache = LinkCache::load(cacheFile, now, options.cacheAge);

  ExternalCheck check;
  check.results.resize(links.size());
  // Each distinct address once: the links that name it, and where it stands.
  std::unordered_map<std::string, std::size_t> slot;
  std::vector<std::string> addresses;
  std::vector<std::vector<std::size_t>> holders;
  std::vector<std::optional<LinkResult>> found;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const WebAddress address = readWebAddress(links[i]);
    if (address.kind == WebAddress::Kind::Invalid) {
      check.results[i] = LinkResult{LinkStatus::Invalid, 0, {}};
      continue;
    }
    if (address.kind != WebAddress::Kind::Http) continue;
    bool excluded = false;
    for (const std::regex& pattern : exclude) {
      excluded = excluded || std::regex_search(address.url, pattern);
    }
    if (excluded) continue;
    // A new slot's number is the size before the push, so addresses, holders and found stay in
    // step. Links A, B, A give slots 0, 1, 0 and holders {0, 2} and {1}.
    const auto [it, added] = slot.emplace(address.url, addresses.size());
    if (added) {
      addresses.push_back(address.url);
      holders.emplace_back();
      const LinkResult* cached = useCache ? cache.find(address.url) : nullptr;
      found.push_back(cached ? std::optional<LinkResult>(*cached) : std::nullopt);
      if (cached) ++check.fromCache;
    }
    holders[it->second].push_back(i);
  }
  check.addresses = addresses.size();

  std::vector<std::string> ask;
  // Leads from a position in ask back to its slot: with slot 0 cached and slot 1 not, askedSlot[0]
  // is 1.
  std::vector<std::size_t> askedSlot;
  for (std::size_t s = 0; s < addresses.size(); ++s) {
    if (found[s]) continue;
    ask.push_back(addresses[s]);
    askedSlot.push_back(s);
  }
  check.requested = ask.size();
  OffsetProgress progress(progressOrNull, check.fromCache, addresses.size());
  if (!ask.empty()) {
    std::vector<std::optional<LinkResult>> answers =
        checkAddresses(ask, options.check, transport, &progress);
    const LinkCache::Clock::time_point when = LinkCache::Clock::now();
    for (std::size_t n = 0; n < ask.size(); ++n) {
      if (!answers[n]) {
        check.cancelled = true;
        continue;
      }
      if (useCache) cache.put(ask[n], *answers[n], when);
      found[askedSlot[n]] = std::move(answers[n]);
    }
    if (useCache) cache.save(cacheFile);
  } else {
    // checkAddresses does not run when there is nothing to ask, so the closing progress call is
    // made here; the offset then equals the total.
    progress.progress(0, 0);
  }
  for (std::size_t s = 0; s < addresses.size(); ++s) {
    // An address left unanswered passes nullopt on to its links.
    for (std::size_t i : holders[s]) check.results[i] = found[s];
  }
  return check;
}

}  // namespace sweepkit::links
