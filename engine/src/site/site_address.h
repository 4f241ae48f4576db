// The site's own address, guessed from what the site says about itself: a
// CNAME file, the addresses its pages give for themselves (<link
// rel="canonical">, <base href>, og:url) and the absolute links under which
// most targets are files of the site. A link that starts with the site's
// address is a link to one of its own files, not an external one.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/site_reasons.h"
#include "sweepkit/text_pool.h"

namespace sweepkit::site {

struct SiteAddress {
  std::u16string url;  // "http://www.example.org/~me", no trailing "/"
  AddressSource source = AddressSource::Given;
};

// The addresses a page gives for itself, as written (empty when it gives none).
struct PageAddresses {
  std::u16string canonical;  // <link rel="canonical" href>
  std::u16string base;       // <base href>, when absolute
  std::u16string ogUrl;      // <meta property="og:url" content>
};

PageAddresses readPageAddresses(std::u16string_view html);

// Collects the evidence, then weighs it.
class SiteAddressGuess {
 public:
  // The content of a CNAME file at the root: a host name on its first line.
  void addCname(std::u16string_view content);
  // The addresses the page at `path` (relative to the root) gives for itself.
  void addPage(std::u16string_view path, const PageAddresses& addresses);
  // An absolute http(s) link found in the site, `times` times.
  void addLink(std::u16string_view url, std::size_t times = 1);

  // The site's addresses when the evidence is clear, each with where it came
  // from, both the http and the https form. `exists(path)` tells whether a
  // path relative to the root names a file or a folder of the site. Clear
  // means: a CNAME; or page addresses of which at least two in three agree on
  // one prefix; or, failing both, one prefix under which at least three links
  // and more than half of its links name existing files. Empty otherwise.
  std::vector<SiteAddress> guess(const std::function<bool(std::u16string_view)>& exists) const;

 private:
  std::u16string m_cname;
  std::vector<std::pair<std::u16string, AddressSource>> m_pagePrefixes;
  // Each link once, numbered as first added, with how many times it was
  // added: a site holds the same few external links on many pages.
  TextPool m_links;
  std::vector<std::size_t> m_linkTimes;  // by the link's number
};

}  // namespace sweepkit::site
