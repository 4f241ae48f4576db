// Decoding page files into page text: the UTF-8 route every modern page takes,
// and the Shift_JIS route of old Japanese pages.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "sweepkit/page_text.h"

namespace sweepkit {
namespace {

// Japanese phrases of an old personal home page, in UTF-8 and in Shift_JIS.
struct Phrase {
  const char* utf8;
  const char* shiftJis;
};
const Phrase kPhrases[] = {
    {"\xE6\x9C\x80\xE6\x96\xB0\xE6\x83\x85\xE5\xA0\xB1",  // 最新情報
     "\x8D\xC5\x90\x56\x8F\xEE\x95\xF1"},
    {"\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0",  // ゲーム
     "\x83\x51\x81\x5B\x83\x80"},
    {"\xE3\x81\x93\xE3\x81\xA1\xE3\x82\x89\xE3\x81\xB8\xE3\x81\xA9\xE3\x81\x86\xE3\x81\x9E",
     "\x82\xB1\x82\xBF\x82\xE7\x82\xD6\x82\xC7\x82\xA4\x82\xBC"},  // こちらへどうぞ
    {"\xE6\x8E\xB2\xE7\xA4\xBA\xE6\x9D\xBF",                       // 掲示板
     "\x8C\x66\x8E\xA6\x94\xC2"},
};

// About `size` bytes of table-laid-out HTML as an old page editor wrote it: CR LF
// breaks, tab indents, upper-case tags, attributes and some Japanese text.
std::string oldStylePage(std::size_t size, bool shiftJis) {
  std::mt19937 rng(1999);
  std::string page =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n<HTML>\r\n<HEAD>\r\n"
      "<TITLE>My Home Page</TITLE>\r\n</HEAD>\r\n<BODY bgcolor=\"#000000\" text=\"#00cc00\" "
      "background=\"bla3b.gif\">\r\n<TABLE border=\"0\" width=\"100%\">\r\n";
  while (page.size() < size) {
    const Phrase& phrase = kPhrases[rng() % std::size(kPhrases)];
    const std::string text = shiftJis ? phrase.shiftJis : phrase.utf8;
    const std::string n = std::to_string(rng() % 100);
    page += "\t<TR>\r\n\t\t<TD align=\"center\"><A href=\"sub" + n + ".htm\"><IMG src=\"compu_i" +
            n + ".gif\" width=\"32\" height=\"32\" border=\"0\"></A></TD>\r\n";
    page += "\t\t<TD><FONT color=\"#00cc00\" size=\"2\">" + text + " (" + n + ")</FONT><BR>\r\n";
    page += "\t\t<A href=\"#top\" onmouseover=\"sw('b" + n + "')\">" + text +
            "</A></TD>\r\n\t</TR>\r\n";
  }
  return page + "</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
}

void decodePage(benchmark::State& state, bool shiftJis) {
  const std::string page = oldStylePage(1 << 20, shiftJis);
  for (auto _ : state) {
    benchmark::DoNotOptimize(decodePageText(page));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(page.size()));
}

void BM_DecodeUtf8Page(benchmark::State& state) { decodePage(state, false); }
void BM_DecodeShiftJisPage(benchmark::State& state) { decodePage(state, true); }

BENCHMARK(BM_DecodeUtf8Page)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeShiftJisPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sweepkit
