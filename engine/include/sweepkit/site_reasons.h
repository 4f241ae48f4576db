// The reasons the whole-site survey gives with its lists: why a file nothing
// links to stays, how a broken link's likely target differs from it, and where
// the site's own address came from. Each has a short fixed English code for
// machine-readable output; front ends give their own words.
#pragma once

#include <cstdint>
#include <string_view>

namespace sweepkit::site {

// Why a file nothing links to stays.
enum class KeptReason : std::uint8_t {
  Robots,            // robots.txt
  Favicon,           // favicon.ico
  ServerSettings,    // .htaccess
  Sitemap,           // sitemap.xml
  Cname,             // CNAME: the site's address for its host
  ErrorPage,         // 404.html and the like
  Feed,              // index.xml, index.rdf, atom.xml, rss.xml, feed.xml
  Manifest,          // manifest.json, site.webmanifest
  TouchIcon,         // apple-touch-icon*.png
  BrowserConfig,     // browserconfig.xml
  AdsTxt,            // ads.txt, app-ads.txt
  HumansTxt,         // humans.txt
  WellKnown,         // anything under .well-known/
  LikelyTarget,      // the file a broken link probably means
  IncompleteSurvey,  // some part of the site could not be read, so nothing is garbage
};

// "robots", "favicon", "server-settings", "sitemap", "cname", "error-page",
// "feed", "manifest", "touch-icon", "browserconfig", "ads-txt", "humans-txt",
// "well-known", "likely-target", "incomplete-survey".
std::u16string_view keptReasonCode(KeptReason reason);

// How a broken link's likely target differs from what the link names.
enum class NearMissKind : std::uint8_t {
  LetterCase,
  Normalisation,     // composed against decomposed Unicode
  DamagedCharacter,  // U+FFFD or "?" in the file's name
  OtherCharset,      // the link's escapes read in another charset
  Extension,         // .jpg against .jpeg
  OtherFolder,       // the only file of that exact name, in another folder
  Romanisation,      // a name in Latin letters against the same word in kana
};

// "case", "normalisation", "damaged", "charset", "extension", "folder",
// "romanisation".
std::u16string_view nearMissCode(NearMissKind kind);

// Where the site's own address came from.
enum class AddressSource : std::uint8_t { Given, Cname, Canonical, Base, OgUrl, Links };

// "given", "cname", "canonical", "base", "og:url", "links".
std::u16string_view addressSourceCode(AddressSource source);

}  // namespace sweepkit::site
