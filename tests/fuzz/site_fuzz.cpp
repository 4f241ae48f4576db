// The whole-site survey's tokenizer and resolver on any text: nothing may
// crash or hang, a resolved path is always in its plain form, a page wrapped
// in a comment has no references, and the garbage of a small site whose one
// page is the input holds only files whose names that page does not spell.
// The site also holds names with control characters and raw bytes, a file
// link and a folder link leading outside it, and a folder swapped for a link
// to the outside while the survey runs: nothing outside is ever read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/page_text.h"
#include "sweepkit/site_markup.h"
#include "sweepkit/site_survey.h"

namespace {

using namespace sweepkit;

void checkPlainPath(const site::Resolved& r, std::u16string_view link) {
  if (r.kind != site::Resolved::Kind::Local) return;
  std::size_t i = 0;
  while (i < r.path.size()) {
    std::size_t j = r.path.find(u'/', i);
    if (j == std::u16string::npos) j = r.path.size();
    const std::u16string_view segment = std::u16string_view(r.path).substr(i, j - i);
    if (segment.empty() || segment == u"." || segment == u"..") {
      fuzz::differ("resolved path", "plain segments",
                   fuzz::show(link) + " -> " + fuzz::show(r.path));
    }
    i = j + 1;
  }
}

}  // namespace

// True when `name` stands in `text` as a whole name: no file-name character
// (ASCII letter or digit, "-", "_", ".", or any non-ASCII unit) right before
// it or right after it.
static bool standsWhole(const std::u16string& text, const std::u16string& name) {
  const auto nameChar = [](char16_t c) {
    return c >= 0x80 || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
           (c >= u'A' && c <= u'Z') || c == u'-' || c == u'_' || c == u'.';
  };
  for (std::size_t at = text.find(name); at != std::u16string::npos; at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if ((at == 0 || !nameChar(text[at - 1])) && (end == text.size() || !nameChar(text[end]))) {
      return true;
    }
  }
  return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = fuzz::textOf(bytes);

  site::MarkupScan scan;
  site::scanHtml(text, scan);
  const std::vector<std::u16string> siteUrls{u"http://example.com/~me"};
  for (const site::RawRef& ref : scan.refs) {
    checkPlainPath(site::resolveReference(ref.value, u"sub/deeper", siteUrls), ref.value);
  }
  checkPlainPath(site::resolveReference(text, u"sub", siteUrls), text);

  // (Unless the text ends the comment itself: "<!-->" and "<!--->" are empty comments.)
  if (text.find(u"--") == std::u16string::npos && text.rfind(u">", 0) != 0 &&
      text.rfind(u"->", 0) != 0) {
    site::MarkupScan commented;
    site::scanHtml(u"<!--" + text + u"-->", commented);
    fuzz::require(commented.refs.empty(), "no references inside a comment");
  }

  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/index.html", bytes);
  const std::u16string names[] = {u"a.gif",
                                  u"sub/b.gif",
                                  u"c d.gif",
                                  u"E.GIF",
                                  u"sub/deeper/f.css",
                                  u"new\nline.gif",
                                  u"esc\x1b[2J.gif",
                                  fromNativeName("raw\xff.gif")};
  for (const std::u16string& name : names) fs.addFile(u"/site/" + name, std::string(1, '\0'));
  const char16_t* outside[] = {u"/outside/secret.html", u"/outside/moved/page.html"};
  for (const char16_t* path : outside) fs.addFile(path, "<a href=\"secret.gif\">s</a>");
  fs.addLink(u"/site/out.html", u"/outside/secret.html");
  fs.addLink(u"/site/linked", u"/outside");
  fs.addFile(u"/site/moved/page.html", "");
  // The swap leaves the survey incomplete, with no garbage at all, so it is
  // made for odd-sized inputs only and the garbage check above holds for the rest.
  fs.setHook([&fs, swapped = size % 2 == 0](MemoryFileSystem::Call call,
                                            std::u16string_view path) mutable {
    if (swapped || call != MemoryFileSystem::Call::ListFolder || path != u"/site") return;
    swapped = true;
    fs.remove(u"/site/moved");
    fs.addLink(u"/site/moved", u"/outside/moved");
  });
  const site::SiteResult r = site::surveySite(fs, u"/site", {}, nullptr);
  fs.setHook({});
  for (const char16_t* path : outside) {
    fuzz::require(fs.readCount(path) == 0, "nothing outside the site is read");
  }
  for (const std::u16string& g : r.garbage) {
    fuzz::require(g != u"out.html" && g.rfind(u"linked/", 0) != 0 && g.rfind(u"moved/", 0) != 0,
                  "nothing through a link is garbage");
  }
  // The page is a text file only without a NUL in its first 8 KB, and then
  // its text is the decoded page text.
  if (bytes.substr(0, 8192).find('\0') != std::string::npos) return 0;
  const std::u16string pageText = decodePageText(bytes);
  const std::u16string folded = foldCase(pageText, CaseRule::Ascii);
  // Percent-escapes of a page in a legacy charset decode through that charset,
  // which this plain check does not follow: it looks at them only in UTF-8 pages.
  const bool utf8 = !hasLoneSurrogate(text);
  const std::u16string decoded =
      utf8 ? foldCase(site::percentDecode(pageText), CaseRule::Ascii) : folded;
  for (const std::u16string& g : r.garbage) {
    const std::u16string name = foldCase(g.substr(g.rfind(u'/') + 1), CaseRule::Ascii);
    if (standsWhole(folded, name) || standsWhole(decoded, name)) {
      fuzz::differ("garbage", "names the page does not spell", fuzz::show(g));
    }
  }
  return 0;
}
