/*
 * Writes a folder of made-up HTML pages and the files they link to. The random choices come from
 * one seeded stream, so a draw added or moved changes all that follow. Shared images, sounds and
 * data files are written first; then each page is built in memory from random table rows and
 * written whole, and its size is added to the totals. cachedSite keeps the result under the
 * temporary folder and writes a marker file with the totals last, so later calls can skip the
 * work.
 */
#include "site_generator.h"

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace sweepkit::bench {
namespace {

namespace fs = std::filesystem;

// The pages declare UTF-8, so these literals must be compiled to UTF-8 bytes. The number of
// entries feeds pick(), so adding a word changes the generated pages.
const char* const kWords[] = {
    "ようこそ", "私のホームページへ",
    "日記",     "写真",
    "リンク集", "更新しました",
    "掲示板",   "ゲーム",
    "音楽",     "旅行",
    "the",      "news",
    "photo",    "links",
    "welcome",  "diary",
};

// Pads to at least five digits: 7 gives page00007.html and 123456 gives page123456.html. Links and
// written files both take their names from here, so they agree.
std::string pageName(std::size_t i) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "page%05zu.html", i);
  return buffer;
}

std::string imageName(std::size_t i) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "p%05zu.gif", i);
  return buffer;
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

SiteStats generateSite(const fs::path& folder, std::size_t pageCount, std::uint32_t seed) {
  fs::remove_all(folder);
  fs::create_directories(folder / "img");
  fs::create_directories(folder / "snd");
  fs::create_directories(folder / "data");
  const std::string base = folder.filename().string();

  std::mt19937 rng(seed);
  // n must not be zero. The standard fixes the output of mt19937, which it does not do for its
  // distribution classes.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // 1,000 pages get 2,010 images; the added 10 keeps the count above zero for pick().
  const std::size_t imageCount = pageCount * 2 + 10;

  SiteStats stats;
  // Shared files: images, sounds of one series, data files, some files nothing links.
  for (std::size_t i = 0; i < imageCount; ++i) writeFile(folder / "img" / imageName(i), "GIF89a");
  // The pages reach these 26 files only through the snd/A-Z.wav link of case 6, never by a single
  // name.
  for (char c = 'A'; c <= 'Z'; ++c) writeFile(folder / "snd" / (std::string(1, c) + ".wav"), "");
  for (const char* name : {"bg.gif", "b1.gif", "b1_on.gif", "counter.gif"}) {
    writeFile(folder / "img" / name, "GIF89a");
  }
  stats.files += imageCount + 26 + 4;
  for (std::size_t i = 0; i < pageCount / 20 + 1; ++i) {
    writeFile(folder / ("unused" + std::to_string(i) + ".jpg"), "JFIF");
    writeFile(folder / ("backup" + std::to_string(i) + ".bak"), "old");
    stats.files += 2;
  }
  writeFile(folder / "data" / "list.pdf", "%PDF");

  for (std::size_t p = 0; p < pageCount; ++p) {
    // From 8,192 to 20,479 bytes. The size is tested only between rows, so a page can pass its
    // target by part of a row, plus the closing tags.
    const std::size_t target = 8 * 1024 + pick(12 * 1024);
    std::string page =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=UTF-8\">\r\n<title>" +
        std::string(kWords[pick(std::size(kWords))]) +
        "</title>\r\n</head>\r\n<body background=\"img/bg.gif\" bgcolor=\"#FFFFFF\">\r\n"
        "<a name=\"top\"></a>\r\n<center><table border=\"0\" width=\"100%\">\r\n";
    if (p % 50 == 0) page += "<!-- &&& -->\r\n";
    while (page.size() < target) {
      page += pick(4) == 0 ? "<tr><td width=\"50%\">" : "<tr><td>";
      for (int w = 0; w < 6; ++w) page += std::string(kWords[pick(std::size(kWords))]) + " ";
      switch (pick(12)) {
        case 0:
          page += "<a href=\"" + pageName(pick(pageCount)) + "\">次へ</a>";
          break;
        case 1:
          // The page exists, but its sec0 to sec4 are there only where case 2 drew that number, so
          // an anchor may have no target.
          page += "<a href=\"" + pageName(pick(pageCount)) + "#sec" + std::to_string(pick(5)) +
                  "\">続き</a>";
          break;
        case 2:
          page += "<a href=\"#top\">トップへ</a><a name=\"sec" + std::to_string(pick(5)) + "\">";
          break;
        case 3: {
          // Mostly within the site; now and then by way of the folder above it.
          const std::string folderPart = pick(50) == 0 ? "../" + base + "/img/" : "./img/";
          page += "<a href=\"" + folderPart + imageName(pick(imageCount)) + "\">大きな写真</a>";
          break;
        }
        case 4:
          page += "<img src=\"img\\" + imageName(pick(imageCount)) + "\" width=\"120\">";
          break;
        case 5:
          page += "<a href=\"" + pageName(p) +
                  "\" onmouseover=\"swap('b1', 'img/b1_on.gif')\">"
                  "<img src=\"img/b1.gif\" border=\"0\"></a>";
          break;
        case 6:
          page += "<a href=\"snd/A-Z.wav\">音</a>";
          break;
        case 7:
          page += "<a href=\"http://www.example.com/~user/" + std::to_string(pick(100)) +
                  ".html?q=%E6%97%A5%E8%A8%98\">外部</a>";
          break;
        case 8:
          // No missingN.gif is ever written; 1,000 pages draw from 51 such names.
          if (pick(40) == 0) {  // about 2% of the distinct targets are missing
            page += "<img src=\"img/missing" + std::to_string(pick(pageCount / 20 + 1)) + ".gif\">";
          } else {
            page += "<img src=\"img/" + imageName(pick(imageCount)) + "\">";
          }
          break;
        default:
          page += "<img src=\"img/" + imageName(pick(imageCount)) + "\" alt=\"" +
                  kWords[pick(std::size(kWords))] + "\">";
          break;
      }
      page += "</td></tr>\r\n";
    }
    page += "</table></center>\r\n<a href=\"data/list.pdf\">一覧</a>\r\n</body>\r\n</html>\r\n";
    writeFile(folder / pageName(p), page);
    stats.pageBytes += page.size();
    ++stats.pages;
    ++stats.files;
  }
  return stats;
}

fs::path cachedSite(std::size_t pageCount, SiteStats* stats) {
  const fs::path folder =
      fs::temp_directory_path() / ("sweepkit-bench-site2-" + std::to_string(pageCount));
  // The marker stands beside the folder, so a survey of the site does not see it. It records
  // counts and not content, so a change to what generateSite writes does not by itself renew an
  // existing cache.
  const fs::path marker = folder.string() + ".complete";
  SiteStats local;
  if (fs::exists(marker)) {
    std::ifstream in(marker);
    in >> local.pages >> local.files >> local.pageBytes;
  }
  // A marker that cannot be read leaves pages at 0, which differs from any nonzero pageCount, so
  // the site is written again.
  if (!fs::exists(marker) || local.pages != pageCount) {
    local = generateSite(folder, pageCount);
    std::ofstream(marker) << local.pages << ' ' << local.files << ' ' << local.pageBytes;
  }
  if (stats) *stats = local;
  return folder;
}

}  // namespace sweepkit::bench
