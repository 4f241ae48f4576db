// The external-link check on 2,000 distinct addresses answered by the
// loopback test server (one host, as a site's links to one big site are): the
// time at the default concurrency and with more requests per host allowed, and
// the process's peak memory (the server's threads included).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "loopback_http_server.h"
#include "sweepkit/linkcheck/link_checker.h"

namespace {

using sweepkit::links::checkAddresses;
using sweepkit::links::CheckOptions;
using sweepkit::links::LinkStatus;

void checkMany(benchmark::State& state, const CheckOptions& options) {
  sweepkit::links::testing::LoopbackHttpServer server;
  auto transport = sweepkit::links::makeSystemTransport();
  std::vector<std::string> urls;
  for (int i = 0; i < state.range(0); ++i) urls.push_back(server.url("/ok?n=" + std::to_string(i)));
  for (auto _ : state) {
    const auto results = checkAddresses(urls, options, *transport, nullptr);
    for (const auto& r : results) {
      if (!r || r->status != LinkStatus::Ok) state.SkipWithError("a result was not ok");
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["urls_per_s"] =
      benchmark::Counter(static_cast<double>(urls.size()), benchmark::Counter::kIsRate);
}

void BM_CheckDefault(benchmark::State& state) { checkMany(state, CheckOptions{}); }
BENCHMARK(BM_CheckDefault)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckEightPerHost(benchmark::State& state) {
  CheckOptions options;
  options.perHost = 8;
  checkMany(state, options);
}
BENCHMARK(BM_CheckEightPerHost)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
