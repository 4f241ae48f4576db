// Link repair: a broken link rewritten in its page to the file it probably
// means, the page's bytes otherwise left exactly as they were.
//
// The new link is the target's path relative to the page's folder, written
// the way the old link was: in the page's own charset, with %XX escapes when
// the old link used them for its non-ASCII characters (in the charset those
// escapes were in), and with the old link's query and fragment kept. A
// character the page's charset cannot hold is written as UTF-8 %XX escapes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sweepkit {

// Why a link could not be rewritten.
enum class LinkRepairFailure : std::uint8_t {
  None,
  // The link as written stands as no attribute value or url() in the page's
  // bytes (it may be written with character references, or the page changed).
  LinkNotFound,
  // The page is UTF-16: it is not rewritten byte by byte.
  Utf16Page,
};

struct LinkRepair {
  LinkRepairFailure failure = LinkRepairFailure::None;
  std::string bytes;          // the rewritten page; empty on failure
  std::size_t rewritten = 0;  // how many places held the link
  std::u16string newLink;     // the link as now written (before HTML escaping)
};

// `target`'s path as seen from the page `page`; both are relative to the
// site's root and "/"-separated: "a/b.html" and "img/c.gif" give "../img/c.gif".
std::u16string relativeLink(std::u16string_view page, std::u16string_view target);

// Rewrites in `pageBytes` (the page `page`) every place where `link`, as the
// survey read it, stands as an attribute value (after "=", quoted or not) or
// inside url(...), so that it names `target` instead. Every other byte stays as
// it was. On failure `bytes` is empty and nothing was rewritten.
LinkRepair repairLink(std::string_view pageBytes, std::u16string_view page,
                      std::u16string_view link, std::u16string_view target);

}  // namespace sweepkit
