// Moving many items of one name to the freedesktop trash: each folder of a
// generated tree holds a Thumbs.db, and all of them go to one trash in a
// throw-away home. The time per move should not grow with the number of
// same-named items the trash already holds.
//
//   build/bench/sweepkit_trash_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sweepkit/shell/trash.h"

namespace {

// A temporary folder with HOME and XDG_DATA_HOME inside it; removed at the end.
class ThrowAwayHome {
 public:
  ThrowAwayHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sweepkit-trash-XXXXXX").string();
    m_root = ::mkdtemp(pattern.data());
    ::setenv("HOME", m_root.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
  }
  ~ThrowAwayHome() { std::filesystem::remove_all(m_root); }
  const std::string& root() const { return m_root; }

 private:
  std::string m_root;
};

void BM_TrashSameNamedItems(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  ThrowAwayHome home;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> items;
    ++round;
    for (int i = 0; i < count; ++i) {
      const std::string folder =
          home.root() + "/site" + std::to_string(round) + "/" + std::to_string(i);
      std::filesystem::create_directories(folder);
      items.push_back(folder + "/Thumbs.db");
      ::close(::open(items.back().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    state.ResumeTiming();
    for (const std::string& item : items) {
      if (!sweepkit::shell::moveToTrash(item).moved) state.SkipWithError("a move failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TrashSameNamedItems)
    ->Arg(1500)
    ->Arg(6000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
