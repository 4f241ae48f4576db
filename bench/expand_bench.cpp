// Range expansion and link normalisation on realistic inputs.
//
// Bytes processed are the UTF-16 bytes of the input text; the "chars" counter
// gives the same rate in characters (for an ASCII page, the page file's bytes).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "sweepkit/expand.h"
#include "sweepkit/normalise.h"

namespace sweepkit {
namespace {

// About `targetChars` characters of a hand-made page in the old style: tables,
// font tags, images, sound links, a link every hundred characters or so, a
// range shorthand in one link out of forty and a list of names in one out of
// twenty-five.
std::u16string oldStylePage(std::size_t targetChars) {
  const std::vector<std::u16string> texts = {
      u"ようこそ私のホームページへ！",
      u"更新履歴",
      u"リンク集",
      u"掲示板はこちら",
      u"効果音素材を配布しています。ご自由にお使いください。",
      u"Welcome to my page",
      u"New!",
      u"このページはリンクフリーです。"};
  const std::vector<std::u16string> targets = {u"index.html",
                                               u"diary/2003.html",
                                               u"../top.htm",
                                               u"img/bar.gif",
                                               u"bbs/index.cgi?mode=list",
                                               u"link.html#friends",
                                               u"mailto:webmaster@example.jp",
                                               u"http://www.example.jp/~user/",
                                               u"snd/door.wav",
                                               u"profile.htm"};
  const std::vector<std::u16string> shorthands = {u"A-Z.wav", u"a1-z1.wav", u"A2-Z2.wav",
                                                  u"a-z.wav"};
  std::mt19937 rng(42);
  std::u16string page =
      u"<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
      u"charset=Shift_JIS\">\r\n<title>素材の部屋</title>\r\n</head>\r\n"
      u"<body bgcolor=\"#FFFFFF\" background=\"img/back.gif\" link=\"#0000FF\">\r\n";
  while (page.size() < targetChars) {
    page += u"<table border=\"0\" width=\"600\"><tr><td bgcolor=\"#CCFFCC\">\r\n";
    page +=
        u"<font size=\"2\" color=\"#333333\">" + texts[rng() % texts.size()] + u"</font><br>\r\n";
    const unsigned kind = rng() % 100;
    std::u16string value;
    if (kind < 3) {
      value = u"snd/" + shorthands[rng() % shorthands.size()];
    } else if (kind < 7) {
      value = targets[rng() % targets.size()] + u"&&&" + targets[rng() % targets.size()];
    } else {
      value = targets[rng() % targets.size()];
    }
    page += u"<a href=\"" + value + u"\" target=\"_blank\">" + texts[rng() % texts.size()] +
            u"</a>\r\n";
    page += u"<img src=\"img/icon" + std::u16string(1, static_cast<char16_t>(u'0' + rng() % 10)) +
            u".gif\" width=\"32\" height=\"32\" alt=\"\"></td></tr></table>\r\n";
  }
  page += u"</body>\r\n</html>\r\n";
  return page;
}

void setRates(benchmark::State& state, std::size_t chars) {
  const auto total = static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(chars);
  state.SetBytesProcessed(total * static_cast<int64_t>(sizeof(char16_t)));
  state.counters["chars"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}

void BM_KakutyoOldStylePage(benchmark::State& state) {
  const std::u16string page = oldStylePage(std::size_t{1} << 20);
  std::size_t out = 0;
  for (auto _ : state) {
    std::u16string result = KAKUTYO(page);
    out = result.size();
    benchmark::DoNotOptimize(result);
  }
  setRates(state, page.size());
  state.counters["growth"] = static_cast<double>(out) / static_cast<double>(page.size());
}
BENCHMARK(BM_KakutyoOldStylePage)->Unit(benchmark::kMillisecond);

// A page without any "href=": the cost of the search alone.
void BM_KakutyoNoValues(benchmark::State& state) {
  std::u16string page;
  while (page.size() < (std::size_t{1} << 20)) {
    page += u"<p><font color=\"#FF0000\">テキストだけの段落です。</font> src=\"a.gif\"</p>\r\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(KAKUTYO(page));
  setRates(state, page.size());
}
BENCHMARK(BM_KakutyoNoValues)->Unit(benchmark::kMillisecond);

// Link texts of the usual shapes under a usual base folder.
void BM_BToEnLinks(benchmark::State& state) {
  const std::vector<std::u16string> links = {u"index.html",
                                             u"img/bar.gif",
                                             u"../top.htm",
                                             u"../../a/b/c.gif",
                                             u"link.html#x",
                                             u"http://example.jp/",
                                             u"#top",
                                             u"snd/$tmp.wav",
                                             u"a b/c d.html",
                                             u"画像/写真.jpg",
                                             u"C:\\site\\sub\\z.gif",
                                             u"..\\up\\x.png"};
  const auto style = static_cast<PathStyle>(state.range(0));
  const std::u16string base =
      style == PathStyle::Windows ? u"C:\\Users\\taro\\web\\site" : u"/home/taro/web/site";
  std::size_t chars = 0;
  for (const auto& link : links) chars += link.size();
  for (auto _ : state) {
    for (const auto& link : links) benchmark::DoNotOptimize(BToEn(link, base, style));
  }
  setRates(state, chars);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * links.size()));
}
BENCHMARK(BM_BToEnLinks)
    ->Arg(static_cast<int>(PathStyle::Windows))
    ->Arg(static_cast<int>(PathStyle::Posix));

}  // namespace
}  // namespace sweepkit
