// The whole-site survey's own HTML tokenizer against libxml2's HTML parser on
// every page of the shared corpus: the same attributes with the same values.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "sweepkit/page_text.h"
#include "sweepkit/site_markup.h"
#include "sweepkit/text.h"

namespace sweepkit::site {
namespace {

using Attributes = std::map<std::string, int>;  // "tag attribute=value" -> how often

// The loop follows siblings and the recursion follows children, so a call with the root element
// reaches the whole tree below it. Counts add up in out, which has to start empty for each page.
void walk(xmlNode* node, Attributes& out) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      for (xmlAttr* a = node->properties; a; a = a->next) {
        // libxml2 allocates this string, so it is freed once the key holds a copy. It is null for
        // an attribute without a value: a bare disabled on an input element gives the key "input
        // disabled=".
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        const std::string key = std::string(reinterpret_cast<const char*>(node->name)) + " " +
                                reinterpret_cast<const char*>(a->name) + "=" +
                                (value ? reinterpret_cast<const char*>(value) : "");
        ++out[key];
        xmlFree(value);
      }
    }
    walk(node->children, out);
  }
}

TEST(SiteTokenizer, AgreesWithLibxml2OnTheCorpusPages) {
  const std::filesystem::path corpus(SWEEPKIT_CORPUS_DIR);
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int pages = 0, attributes = 0, differences = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".htm" && ext != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Both parsers start from this one decoding, and libxml2 is told UTF-8 outright, so a charset
    // named in the page cannot make them read different text.
    const std::string utf8 = utf16ToUtf8(decodePageText(bytes));

    Attributes ours, theirs;
    forEachAttribute(utf8ToUtf16(utf8), [&](std::u16string_view tag, std::u16string_view name,
                                            std::u16string_view value) {
      ++ours[utf16ToUtf8(tag) + " " + utf16ToUtf8(name) + "=" + utf16ToUtf8(value)];
    });
    htmlDocPtr doc = htmlReadMemory(
        utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    ASSERT_NE(doc, nullptr) << entry.path();
    walk(xmlDocGetRootElement(doc), theirs);
    xmlFreeDoc(doc);

    ++pages;
    // A second <html> or <body> start tag only lends missing attributes to
    // the element that is there already: tree building, not tokenizing, so
    // its attributes are not compared where libxml2 dropped them.
    for (auto it = ours.begin(); it != ours.end();) {
      // With "body bgcolor=red" in ours and no such key in theirs, the entry goes; a key that
      // libxml2 also holds stays, and its count is still compared.
      const bool merged = (it->first.rfind("body ", 0) == 0 || it->first.rfind("html ", 0) == 0) &&
                          !theirs.count(it->first);
      it = merged ? ours.erase(it) : std::next(it);
    }
    for (const auto& [key, count] : ours) attributes += count;
    for (const auto& [key, count] : ours) {
      const auto it = theirs.find(key);
      if (it == theirs.end() || it->second != count) {
        ++differences;
        ADD_FAILURE() << entry.path() << ": ours " << count << "x, libxml2 "
                      << (it == theirs.end() ? 0 : it->second) << "x: " << key;
      }
    }
    // The loop above has compared the keys both sides hold, so only keys missing from ours count
    // here and no key is counted twice.
    for (const auto& [key, count] : theirs) {
      if (!ours.count(key)) {
        ++differences;
        ADD_FAILURE() << entry.path() << ": only libxml2 " << count << "x: " << key;
      }
    }
  }
  // Without these floors, a corpus directory with no pages would pass with zero differences.
  EXPECT_GT(pages, 100);
  EXPECT_GT(attributes, 1000);
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace sweepkit::site
