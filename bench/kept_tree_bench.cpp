// The kept tree of the window filled with K same-named mentioned files, each
// named by all K of them (K folders each holding a readme.txt that names
// readme.txt): the rows the tree makes and the time to make them should grow
// linearly in K.
//
//   QT_QPA_PLATFORM=offscreen build/bench/sweepkit_window_bench --benchmark_filter=KeptTree
#include <benchmark/benchmark.h>

#include <QTreeWidgetItemIterator>
#include <memory>
#include <string>
#include <vector>

#include "kept_tree.h"
#include "sweepkit/site_rows.h"
#include "sweepkit/site_survey.h"

namespace {

// K read-mes, each mentioned by every read-me but itself, sharing one list as the survey makes it.
sweepkit::site::SiteResult sameNamedReadmes(std::size_t k) {
  auto paths = std::make_shared<std::vector<std::u16string>>();
  for (std::size_t i = 0; i < k; ++i) {
    std::string name = std::to_string(i);
    name = "d" + std::string(5 - std::min<std::size_t>(5, name.size()), '0') + name;
    paths->push_back(std::u16string(name.begin(), name.end()) + u"/readme.txt");
  }
  sweepkit::site::SiteResult result;
  for (std::size_t i = 0; i < k; ++i) {
    result.mentioned.push_back({(*paths)[i], sweepkit::site::MentionSources(paths, i)});
  }
  return result;
}

void BM_KeptTreeSameNamed(benchmark::State& state) {
  const auto k = static_cast<std::size_t>(state.range(0));
  const sweepkit::site::SiteResult result = sameNamedReadmes(k);
  const auto rows = sweepkit::siteRowsOf(result);
  sweepkit::ui::KeptTree tree(16);
  std::size_t items = 0;
  for (auto _ : state) {
    tree.showRows(rows);
    items = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) ++items;
  }
  state.counters["tree_rows"] = static_cast<double>(items);
}
BENCHMARK(BM_KeptTreeSameNamed)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
