/*
 * Builds a web site on disk page by page and, alongside each write, records in a TreeTruth what a
 * survey of it should find. generateTree draws the varying content from one seeded generator, so
 * the order of the draws is part of the result. Its two local writers, text and binary, keep the
 * file and byte totals, while the code that plants a special case enters it in the matching set
 * itself. cachedTree wraps this with a folder that outlives the run and a marker file written
 * last.
 */
#include "tree_generator.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

namespace sweepkit::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPagesPerSection = 100;
// Two pictures per page: the page at place j of its section shows 2j and 2j+1, so the last one, j
// = 99, takes 198 and 199.
constexpr std::size_t kPicturesPerSection = 2 * kPagesPerSection;

// The length of this table is the divisor of the word draws, so adding a word changes the pages
// made from the same seed. A folder already marked complete keeps its old pages until its marker
// is removed.
const char* const kWords[] = {"ようこそ", "日記", "写真",  "リンク集", "更新しました", "掲示板",
                              "the",      "news", "photo", "links",    "welcome",      "diary"};

std::string number(const char* format, std::size_t i) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, format, i);
  return buffer;
}

std::string sectionName(std::size_t s) { return number("s%03zu", s); }
std::string pageName(std::size_t i) { return number("page%05zu.html", i); }
std::string pictureName(std::size_t i) { return number("p%05zu.gif", i); }

void writeFile(const fs::path& path, const std::string& content) {
  // Binary mode keeps "\r\n" and "\n" as given, so the size on disk agrees with the content.size()
  // added to textBytes. The temporary stream closes at the end of the statement.
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

TreeTruth generateTree(const fs::path& folder, std::size_t pageCount, std::uint32_t seed) {
  // Whatever stood in the folder is deleted, so files of an earlier, larger tree can't upset the
  // counts.
  fs::remove_all(folder);
  fs::create_directories(folder / "img");
  fs::create_directories(folder / "css");
  fs::create_directories(folder / "js");
  std::mt19937 rng(seed);
  // The standard fixes the sequence of mt19937 but not the results of its distributions, hence the
  // plain remainder. n must not be 0. An added or moved call shifts the draws after it.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // Whole sections only, so every picture a link picks exists.
  const std::size_t sections =
      std::max<std::size_t>(1, (pageCount + kPagesPerSection - 1) / kPagesPerSection);
  // For 250 pages (250 + 99) / 100 gives 3 sections and 300 pages; for 0 the max keeps one section
  // of 100. The link targets below are drawn from this rounded count.
  pageCount = sections * kPagesPerSection;
  TreeTruth truth;
  // robots.txt is written through here too, so its bytes are part of textBytes.
  auto text = [&](const fs::path& path, const std::string& content) {
    writeFile(path, content);
    truth.textBytes += content.size();
    ++truth.files;
  };
  auto binary = [&](const fs::path& path) {
    // The length 8 is given because the literal contains zero bytes, at which a plain C string
    // would end.
    writeFile(path, std::string("GIF89a\0\0", 8));
    ++truth.files;
  };

  // Shared files at the root.
  for (const char* name : {"bg.gif", "logo.gif", "h1.gif", "menu_on.gif", "menu_off.gif"}) {
    binary(folder / "img" / name);
  }
  text(folder / "css" / "site.css",
       "body { background: url(\"../img/bg.gif\") }\n@import 'print.css';\n"
       "h1 { background: url(../img/h1.gif) }\n");
  text(folder / "css" / "print.css", "body { color: black }\n");
  // menu_on.gif is named nowhere but in this script, so a survey that skips script literals would
  // count it as unused.
  text(folder / "js" / "menu.js",
       "function over(i) { i.src = 'img/menu_on.gif'; }\n"
       "function out(i) { i.src = \"img/menu_off.gif\"; }\n");
  binary(folder / "oldlogo.gif");
  truth.garbage.insert("oldlogo.gif");
  text(folder / "robots.txt", "User-agent: *\n");

  std::string index =
      "<html><head><link rel=\"stylesheet\" href=\"css/site.css\">"
      "<script src=\"js/menu.js\"></script></head><body>\n"
      "<img src=\"img/logo.gif\">\n";
  for (std::size_t s = 0; s < sections; ++s) {
    const std::string section = sectionName(s);
    fs::create_directories(folder / section / "img");
    index += "<a href=\"" + section + "/\">" + section + "</a>\n";
    // Page ids run on across sections, so section 2 holds 200 to 299, while picture numbers start
    // again at 0 in each section.
    const std::size_t first = s * kPagesPerSection;
    const std::size_t count = kPagesPerSection;
    for (std::size_t k = 0; k < kPicturesPerSection; ++k)
      binary(folder / section / "img" / pictureName(k));
    binary(folder / section / "img" / "unused.gif");
    truth.garbage.insert(section + "/img/unused.gif");
    binary(folder / section / "img" / "old.gif");
    // Each page of the section names old.gif inside an HTML comment, which makes it mentioned and
    // not garbage.
    truth.mentioned.insert(section + "/img/old.gif");

    std::string sectionIndex = "<html><body>\n";
    for (std::size_t j = 0; j < count; ++j) {
      const std::size_t id = first + j;
      const std::string path = section + "/" + pageName(id);
      // Every 37th page is linked from nowhere.
      if (id % 37 == 36) {
        // Ids 36, 73, 110 and so on. The file is still written and counted; just the link from the
        // section index is left out.
        truth.unreached.insert(path);
      } else {
        sectionIndex += "<a href=\"" + pageName(id) + "\">" + std::to_string(id) + "</a>\n";
      }
      // From 6144 to 16383 bytes. The filler loop tests this before each paragraph, so a page ends
      // somewhat above it.
      const std::size_t target = 6 * 1024 + pick(10 * 1024);
      std::string page = "<html>\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n<title>" +
                         std::string(kWords[pick(std::size(kWords))]) +
                         "</title>\r\n<link rel=\"stylesheet\" href=\"/css/site.css\">\r\n"
                         "<script src=\"../js/menu.js\"></script>\r\n</head>\r\n<body>\r\n";
      // The ids sec0 to sec4 are the targets of the fragment links below, which draw from the same
      // five.
      for (int a = 0; a < 5; ++a) page += "<h2 id=\"sec" + std::to_string(a) + "\">…</h2>\r\n";
      // The page's own two pictures, so every picture is used.
      page += "<img src=\"img/" + pictureName(2 * j) + "\"><img src=\"img\\" +
              pictureName(2 * j + 1) + "\">\r\n";
      page += "<div style=\"background: url('../img/bg.gif')\">\r\n";
      page += "<!-- <img src=\"img/old.gif\"> -->\r\n";
      page += "<img src=\"../img/menu_off.gif\" onmouseover=\"over(this)\">\r\n";
      if (id % 53 == 5) {
        // Page 5 links to img/P00010.GIF while the file is p00010.gif, so the link differs from an
        // existing name in letter case alone.
        const std::string link = "img/P" + number("%05zu", 2 * j) + ".GIF";
        page += "<img src=\"" + link + "\">\r\n";
        truth.brokenCase.insert(path + "|" + link);
      }
      if (id % 41 == 7) {
        const std::string link = "../img/missing" + std::to_string(id) + ".gif";
        page += "<img src=\"" + link + "\">\r\n";
        truth.brokenMissing.insert(path + "|" + link);
      }
      while (page.size() < target) {
        page += "<p>";
        for (int w = 0; w < 6; ++w) page += std::string(kWords[pick(std::size(kWords))]) + " ";
        // A link to a page that is linked from its section's index anyway.
        std::size_t other = pick(pageCount);
        // 73 becomes 72, which its section index does link to. Without this step a filler link
        // could reach a page recorded as unreached.
        if (other % 37 == 36) other -= 1;
        const std::string otherSection = sectionName(other / kPagesPerSection);
        switch (pick(6)) {
          case 0:
            page += "<a href=\"../" + otherSection + "/" + pageName(other) + "\">次へ</a>";
            break;
          case 1:
            page += "<a href=\"/" + otherSection + "/" + pageName(other) + "#sec" +
                    std::to_string(pick(5)) + "\">続き</a>";
            break;
          case 2:
            page += "<a href=\"#sec" + std::to_string(pick(5)) + "\">上へ</a>";
            break;
          case 3:
            // Every section has the full 200 pictures, so any section and number drawn here name
            // an existing file.
            page += "<img src=\"../" + otherSection + "/img/" +
                    pictureName(pick(kPicturesPerSection)) + "\">";
            break;
          case 4:
            page += "<a href=\"http://www.example.com/~user/" + std::to_string(pick(100)) +
                    ".html\">外部</a>";
            break;
          default:
            page += "<img src=\"img/" + pictureName(pick(kPicturesPerSection)) + "\" alt=\"" +
                    kWords[pick(std::size(kWords))] + "\">";
            break;
        }
        page += "</p>\r\n";
      }
      page += "</body>\r\n</html>\r\n";
      text(folder / section / pageName(id), page);
      ++truth.pages;
    }
    sectionIndex += "<a href=\"../index.html\">top</a></body></html>\n";
    text(folder / section / "index.html", sectionIndex);
    ++truth.pages;
  }
  index += "</body></html>\n";
  text(folder / "index.html", index);
  ++truth.pages;
  return truth;
}

fs::path cachedTree(std::size_t pageCount, TreeTruth* truth) {
  const fs::path folder =
      fs::temp_directory_path() / ("sweepkit-bench-tree-" + std::to_string(pageCount));
  // The marker lies beside the folder, not in it, so it isn't a file of the tree.
  const fs::path marker = folder.string() + ".complete";
  if (!fs::exists(marker)) {
    const TreeTruth made = generateTree(folder, pageCount);
    // Written after the whole tree, so a run that was cut short leaves no marker and the next call
    // starts afresh. The check above looks only at its existence, not at the number in it.
    std::ofstream(marker) << made.pages;
    if (truth) *truth = made;
    return folder;
  }
  // Pass null when the truth isn't needed: on a cached tree that saves generating a second one.
  // Both calls use the default seed, on which the match between tree and truth rests.
  if (truth) {
    // The same seed gives the same truth; make it again without the files.
    const fs::path scratch = fs::temp_directory_path() / "sweepkit-bench-tree-scratch";
    *truth = generateTree(scratch, pageCount);
    // generateTree does write the files while it works out the truth, so the scratch tree is
    // removed afterwards.
    fs::remove_all(scratch);
  }
  return folder;
}

}  // namespace sweepkit::bench
