/*
 * Checks that observers of a list hear of appends, resets and selection changes with the right
 * range and at the right moment. Two recorders watch one list and log each notice with the size
 * the list has just then, which shows whether the notice came before or after the change.
 */
#include "sweepkit/item_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sweepkit {
namespace {

// Writes down each notice with the list's size at that moment.
struct Recorder : ItemList::Observer {
  Recorder(const ItemList& list, std::string name) : list(list), name(std::move(name)) {}
  void itemsAboutToBeAppended(std::size_t first, std::size_t count) override {
    note("about to append " + std::to_string(first) + "+" + std::to_string(count));
  }
  void itemsAppended(std::size_t first, std::size_t count) override {
    note("appended " + std::to_string(first) + "+" + std::to_string(count));
  }
  void itemsAboutToBeReset() override { note("about to reset"); }
  void itemsReset() override { note("reset"); }
  void selectionChanged() override { note("selection"); }
  void note(const std::string& what) {
    // Reading the size inside the callback matters: the first append logs "at 0", then "at 1".
    log.push_back(name + ": " + what + " at " + std::to_string(list.size()));
  }
  // Being a reference, it shows the live size, and the list must outlive the recorder's notices.
  const ItemList& list;
  std::string name;
  std::vector<std::string> log;
};

// Every change is told before and after, to every observer in the order they
// came, while the list still holds (before) or already holds (after) its entries.
TEST(ItemList, EveryObserverHearsEachChangeBeforeAndAfter) {
  ItemList list;
  Recorder view(list, "view"), cache(list, "cache");
  list.addObserver(&view);
  list.addObserver(&cache);
  auto run = [&](auto change) {
    // Both logs are emptied first, so each expectation sees the notices of one change alone.
    view.log.clear();
    cache.log.clear();
    change();
  };

  run([&] { list.append(u"a"); });
  EXPECT_EQ(view.log, (std::vector<std::string>{"view: about to append 0+1 at 0",
                                                "view: appended 0+1 at 1"}));
  EXPECT_EQ(cache.log, (std::vector<std::string>{"cache: about to append 0+1 at 0",
                                                 "cache: appended 0+1 at 1"}));
  // Replacing one entry by three counts as a reset from size 1 to 3, without append notices.
  run([&] { list.replaceAll({u"x", u"y", u"z"}); });
  EXPECT_EQ(view.log, (std::vector<std::string>{"view: about to reset at 1", "view: reset at 3"}));
  run([&] { list.selectAll(); });
  EXPECT_EQ(cache.log, (std::vector<std::string>{"cache: selection at 3"}));
  run([&] { list.clear(); });
  EXPECT_EQ(cache.log,
            (std::vector<std::string>{"cache: about to reset at 3", "cache: reset at 0"}));

  list.removeObserver(&view);
  // Only the cache is still registered; its two log lines are the before and after notices.
  run([&] { list.append(u"b"); });
  EXPECT_TRUE(view.log.empty());
  EXPECT_EQ(cache.log.size(), 2u);
}

}  // namespace
}  // namespace sweepkit
