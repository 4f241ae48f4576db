/*
 * Works out the address a site is served under from three kinds of evidence. readPageAddresses
 * pulls a page's own addresses out of its markup; addCname, addPage and addLink store evidence;
 * guess weighs what was stored before it is called. A prefix is host plus path without a scheme,
 * such as "example.org/~me", so http and https evidence adds up, and guess puts both schemes back
 * at the end. Page prefixes come from taking the page's known path off the end of its address.
 */
#include "site/site_address.h"

#include <algorithm>
#include <map>

#include "sweepkit/letter_case.h"
#include "sweepkit/site_markup.h"
#include "sweepkit/site_survey.h"

namespace sweepkit::site {
namespace {

using View = std::u16string_view;

View trimmed(View text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t' || text.front() == u'\r' ||
                           text.front() == u'\n')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' ||
                           text.back() == u'\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// "http://host/path" split after the host; false unless http or https.
bool splitUrl(View url, std::u16string* origin, std::u16string* path) {
  url = trimmed(url);
  const std::u16string folded = lowerAscii(url.substr(0, std::min<std::size_t>(url.size(), 8)));
  std::size_t hostAt;
  if (folded.starts_with(u"http://")) {
    hostAt = 7;
  } else if (folded.starts_with(u"https://")) {
    hostAt = 8;
  } else {
    return false;
  }
  std::size_t end = url.find_first_of(u"?#", hostAt);
  if (end == View::npos) end = url.size();
  const std::size_t slash = url.find(u'/', hostAt);
  const std::size_t hostEnd = slash == View::npos || slash > end ? end : slash;
  if (hostEnd == hostAt) return false;
  // The host without scheme, letter case folded: http and https count as one.
  *origin = lowerAscii(url.substr(hostAt, hostEnd - hostAt));
  *path = std::u16string(url.substr(hostEnd, end - hostEnd));
  return true;
}

// The folder part of a page path: "a/b/c.html" -> "a/b".
View folderOf(View path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == View::npos ? View() : path.substr(0, slash);
}

// The prefix of `url` that stands for the root, when `url` is the address of
// the file `path` or of its folder.
bool prefixFor(View url, View path, std::u16string* out) {
  std::u16string origin, urlPath;
  if (!splitUrl(url, &origin, &urlPath)) return false;
  std::u16string decoded = percentDecode(urlPath);
  const std::u16string folded = lowerAscii(decoded);
  auto strip = [&](View tail) {
    // The leading "/" makes the match start at a whole path segment. With path "a/b.html",
    // "/~me/a/b.html" leaves "/~me", while "/xa/b.html" does not match.
    const std::u16string t = u"/" + lowerAscii(tail);
    if (!View(folded).ends_with(t)) return false;
    *out = origin + decoded.substr(0, decoded.size() - t.size());
    return true;
  };
  const View name = path.substr(path.rfind(u'/') == View::npos ? 0 : path.rfind(u'/') + 1);
  const View folder = folderOf(path);
  if (strip(path)) return true;
  if (isIndexPage(name)) {
    // The folder's address, with or without its trailing "/".
    std::u16string withSlash = std::u16string(folder) + u'/';
    // For the index page of the root there is no folder to take off, so the whole path of the
    // address is the prefix.
    if (folder.empty()) {
      while (!decoded.empty() && decoded.back() == u'/') decoded.pop_back();
      *out = origin + decoded;
      return true;
    }
    // For folder "docs", "/~me/docs/" loses the 6 characters of "/docs/" and leaves "/~me".
    if (View(folded).ends_with(u"/" + lowerAscii(withSlash))) {
      *out = origin + decoded.substr(0, decoded.size() - withSlash.size() - 1);
      return true;
    }
    if (strip(folder)) return true;
  }
  return false;
}

std::u16string withoutTrailingSlash(std::u16string text) {
  while (!text.empty() && text.back() == u'/') text.pop_back();
  return text;
}

}  // namespace

View addressSourceCode(AddressSource source) {
  switch (source) {
    case AddressSource::Given:
      return u"given";
    case AddressSource::Cname:
      return u"cname";
    case AddressSource::Canonical:
      return u"canonical";
    case AddressSource::Base:
      return u"base";
    case AddressSource::OgUrl:
      return u"og:url";
    case AddressSource::Links:
      return u"links";
  }
  return u"";
}

PageAddresses readPageAddresses(View html) {
  PageAddresses out;
  // forEachAttribute gives attributes one by one; a tag's rel and href come
  // in any order, so each tag's attributes are collected first. A new tag
  // starts where the tag name changes or an attribute name comes again.
  struct Tag {
    std::u16string name;
    std::map<std::u16string, std::u16string> attributes;
  };
  std::vector<Tag> tags;
  forEachAttribute(html, [&](View tag, View name, View value) {
    if (tag != u"link" && tag != u"base" && tag != u"meta") return;
    if (tags.empty() || tags.back().name != tag ||
        tags.back().attributes.count(std::u16string(name))) {
      tags.push_back(Tag{std::u16string(tag), {}});
    }
    tags.back().attributes.emplace(std::u16string(name), std::u16string(value));
  });
  for (const Tag& tag : tags) {
    auto get = [&](const char16_t* key) -> std::u16string {
      const auto found = tag.attributes.find(key);
      return found == tag.attributes.end() ? std::u16string() : found->second;
    };
    if (tag.name == u"link") {
      const std::u16string rel = lowerAscii(get(u"rel"));
      // The first address that is not empty wins, here and for the other two; an empty href leaves
      // the place open for a later tag.
      if (rel == u"canonical" && out.canonical.empty()) out.canonical = get(u"href");
    } else if (tag.name == u"base") {
      // A relative base is stored as well; addPage drops it, since splitUrl takes only http and
      // https.
      if (out.base.empty()) out.base = get(u"href");
    } else if (tag.name == u"meta") {
      if (lowerAscii(get(u"property")) == u"og:url" && out.ogUrl.empty()) {
        out.ogUrl = get(u"content");
      }
    }
  }
  return out;
}

void SiteAddressGuess::addCname(View content) {
  const std::size_t end = content.find_first_of(u"\r\n");
  const View host = trimmed(content.substr(0, end));
  // Text with a blank or a slash inside is no bare host name; a host taken from an earlier call
  // then stays.
  if (host.empty() || host.find_first_of(u" /\t") != View::npos) return;
  m_cname = lowerAscii(host);
}

// Each address that fits the page's path adds a vote of its own, so one page can cast up to three.
// Addresses that do not fit are left out and do not count against the majority in guess.
void SiteAddressGuess::addPage(View path, const PageAddresses& addresses) {
  std::u16string prefix;
  if (!addresses.canonical.empty() && prefixFor(addresses.canonical, path, &prefix)) {
    m_pagePrefixes.emplace_back(withoutTrailingSlash(prefix), AddressSource::Canonical);
  }
  if (!addresses.ogUrl.empty() && prefixFor(addresses.ogUrl, path, &prefix)) {
    m_pagePrefixes.emplace_back(withoutTrailingSlash(prefix), AddressSource::OgUrl);
  }
  if (!addresses.base.empty()) {
    // A base names the page's folder (or the page itself).
    std::u16string origin, urlPath;
    if (splitUrl(addresses.base, &origin, &urlPath)) {
      const std::u16string folder(folderOf(path));
      std::u16string decoded = withoutTrailingSlash(percentDecode(urlPath));
      // For a page in "docs", the base path "/~me/docs/" becomes "/~me/docs" and loses "/docs",
      // which leaves "/~me".
      const std::u16string tail = folder.empty() ? std::u16string() : u"/" + folder;
      if (lowerAscii(decoded).ends_with(lowerAscii(tail))) {
        m_pagePrefixes.emplace_back(origin + decoded.substr(0, decoded.size() - tail.size()),
                                    AddressSource::Base);
      } else if (prefixFor(addresses.base, path, &prefix)) {
        m_pagePrefixes.emplace_back(withoutTrailingSlash(prefix), AddressSource::Base);
      }
    }
  }
}

void SiteAddressGuess::addLink(View url, std::size_t times) {
  std::u16string origin, path;
  if (times == 0 || !splitUrl(url, &origin, &path)) return;
  const std::uint32_t number = m_links.intern(url);
  // A new text gets the next number, which equals the size of m_linkTimes. The two must grow
  // together, because guess uses one number for both; that is why rejected links return before
  // they reach the pool.
  if (number == m_linkTimes.size()) m_linkTimes.push_back(0);
  m_linkTimes[number] += times;
}

// Evidence is tried in order: a CNAME settles it alone, then come the votes of the pages, and the
// links are weighed only when neither gave a prefix.
std::vector<SiteAddress> SiteAddressGuess::guess(const std::function<bool(View)>& exists) const {
  std::u16string prefix;
  AddressSource source = AddressSource::Links;
  if (!m_cname.empty()) {
    prefix = m_cname;
    source = AddressSource::Cname;
  } else if (!m_pagePrefixes.empty()) {
    std::map<std::u16string, std::pair<std::size_t, AddressSource>> votes;
    for (const auto& [p, s] : m_pagePrefixes) {
      auto& vote = votes[lowerAscii(p)];
      // The source reported for a prefix is that of the first address that voted for it.
      if (vote.first++ == 0) vote.second = s;
    }
    const auto best = std::max_element(
        votes.begin(), votes.end(),
        [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
    // Two thirds in whole numbers: of 10 votes 7 are enough (21 >= 20) and 6 are not (18 < 20).
    // Below that, prefix stays empty and source stays Links for the step that follows.
    if (best->second.first * 3 >= m_pagePrefixes.size() * 2) {
      prefix = best->first;
      source = best->second.second;
    }
  }
  if (prefix.empty()) {
    // Each "/"-boundary prefix of each link: how many links stand under it,
    // and how many of those name an existing file below it.
    std::map<std::u16string, std::pair<std::size_t, std::size_t>> tally;  // prefix -> hits, links
    // The sums do not depend on the order the links are taken in.
    for (std::uint32_t number = 0; number < m_linkTimes.size(); ++number) {
      const View link = m_links[number];
      const std::size_t times = m_linkTimes[number];
      std::u16string origin, path;
      if (!splitUrl(link, &origin, &path)) continue;
      const std::u16string decoded = percentDecode(path);
      std::size_t at = 0;
      // "/~me/docs/a.html" on host h counts for "h" with the rest "~me/docs/a.html", for "h/~me"
      // with "docs/a.html" and for "h/~me/docs" with "a.html".
      for (;;) {
        // decoded[0, at) is the prefix's path; the rest after "/" is the file.
        const std::u16string key = origin + lowerAscii(decoded.substr(0, at));
        View rest = View(decoded).substr(at);
        while (!rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
        auto& t = tally[key];
        t.second += times;
        // A link to the prefix itself has no rest: it counts as a link but not as a hit.
        if (!rest.empty() && exists(rest)) t.first += times;
        const std::size_t next = decoded.find(u'/', at + 1);
        if (next == std::u16string::npos || next + 1 >= decoded.size()) break;
        at = next;
      }
    }
    std::size_t bestHits = 0;
    for (const auto& [key, t] : tally) {
      // 3 hits among 5 links pass (6 > 5), 3 among 6 do not. On equal hits the earlier key stays,
      // and the map puts "h" before "h/~me", so the shorter prefix wins.
      if (t.first >= 3 && t.first * 2 > t.second && t.first > bestHits) {
        bestHits = t.first;
        prefix = key;
      }
    }
  }
  if (prefix.empty()) return {};
  prefix = withoutTrailingSlash(prefix);
  return {SiteAddress{u"http://" + prefix, source}, SiteAddress{u"https://" + prefix, source}};
}

}  // namespace sweepkit::site
