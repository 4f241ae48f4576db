// A trash that refuses one of the selected items: the item sits in a
// read-only folder, or vanishes while the confirmation is shown. The refused
// item stays where it was and is named in the one error report, the other
// selected items still move, and nothing that was not selected moves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../engine/run_unprivileged.h"
#include "sweepkit/shell/path_list.h"
#include "sweepkit/shell/posix_shell.h"
#include "sweepkit/text.h"
#include "temp_home.h"

namespace sweepkit::shell {
namespace {

// What one garbage deletion did, as seen by the shell's caller.
struct Result {
  int code = -1;
  std::vector<std::u16string> errors;
};

// Moves `items` to the trash through PosixShell, answering "yes" after
// running `whileAsked` in the confirmation; with `boundFolder`, every item
// must stay inside that folder.
Result moveItems(const std::vector<std::string>& items, const std::function<void()>& whileAsked,
                 const std::string& boundFolder = {}) {
  PosixShell shell;
  Result result;
  shell.setConfirmer([&](QWidget*, const std::vector<std::u16string>&) {
    whileAsked();
    return true;
  });
  shell.setErrorReporter(
      [&](QWidget*, const std::u16string& message) { result.errors.push_back(message); });
  std::vector<std::u16string> paths;
  for (const std::string& item : items) paths.push_back(fromNativeName(item));
  FileOperationRecord record;
  record.wFunc = FO_DELETE;
  record.fFlags = FOF_ALLOWUNDO;
  record.pFrom = makePathList(paths);
  record.boundFolder = fromNativeName(boundFolder);
  result.code = shell.fileOperation(record);
  return result;
}

bool mentions(const std::u16string& message, const std::string& nativePath) {
  return message.find(fromNativeName(nativePath)) != std::u16string::npos;
}

// Runs `check` as an unprivileged user when this process is root, the whole
// temporary home handed to that user first.
int runUnprivileged(const TempHome& home, const std::function<int()>& check) {
  return test::runUnprivileged(home.root(), check);
}

// Runs moveItems as an unprivileged user when this process is root (root may
// rename out of a read-only folder), and reports what it saw in the exit code:
// 0 when the result is kOperationFailed with one error that names `refused` and
// no other item. -1 when no unprivileged user can be had here.
int moveAsUnprivileged(
    const TempHome& home, const std::vector<std::string>& items, const std::string& refused,
    const std::function<void()>& whileAsked = [] {}, const std::string& boundFolder = {}) {
  return runUnprivileged(home, [&] {
    const Result r = moveItems(items, whileAsked, boundFolder);
    bool namesOnlyRefused = r.errors.size() == 1 && mentions(r.errors[0], refused);
    for (const std::string& item : items) {
      if (item != refused && !r.errors.empty() && mentions(r.errors[0], item)) {
        namesOnlyRefused = false;
      }
    }
    return (r.code == kOperationFailed ? 0 : 1) | (namesOnlyRefused ? 0 : 2);
  });
}

TEST(TrashFault, ItemInAReadOnlyFolderStaysAndTheOthersMove) {
  TempHome home;
  const std::string locked = home.site() + "/locked";
  ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
  const std::string refused = locked + "/kept \"q\" 100%.gif";
  const std::string moved = home.site() + "/moved\nname.gif";
  const std::string unselected = home.site() + "/unselected.gif";
  for (const std::string& file : {refused, moved, unselected}) ASSERT_TRUE(writeFile(file, "x"));
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

  const int seen = moveAsUnprivileged(home, {moved, refused}, refused);
  ::chmod(locked.c_str(), 0755);
  if (seen < 0) GTEST_SKIP() << "no unprivileged user to make a folder read-only for";
  EXPECT_EQ(seen, 0) << "1: not kOperationFailed; 2: the error does not name only the refused item";
  EXPECT_EQ(readFile(refused), "x");
  EXPECT_EQ(readFile(unselected), "x");
  EXPECT_FALSE(exists(moved));
  EXPECT_EQ(namesIn(home.trash() + "/files"), std::vector<std::string>{"moved\nname.gif"});
}

TEST(TrashFault, ItemThatVanishesWhileTheConfirmationIsShown) {
  TempHome home;
  const std::string first = home.site() + "/a.gif";
  const std::string vanishing = home.site() + "/b\xFF.gif";
  const std::string last = home.site() + "/c.gif";
  const std::string unselected = home.site() + "/d.gif";
  for (const std::string& file : {first, vanishing, last, unselected}) {
    ASSERT_TRUE(writeFile(file, "x"));
  }
  const Result r = moveItems({first, vanishing, last}, [&] { ::unlink(vanishing.c_str()); });
  EXPECT_EQ(r.code, kOperationFailed);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_TRUE(mentions(r.errors[0], vanishing));
  EXPECT_FALSE(mentions(r.errors[0], first));
  EXPECT_EQ(namesIn(home.trash() + "/files"), (std::vector<std::string>{"a.gif", "c.gif"}));
  EXPECT_EQ(namesIn(home.site()), std::vector<std::string>{"d.gif"});
}

// A folder of the site swapped for a link to a folder outside while the
// confirmation is shown, the move run by an ordinary user: the item behind the
// link stays, the error names it alone, and an item in a folder the user may
// search and write but not read still moves.
TEST(TrashFault, FolderSwappedForALinkWhileTheConfirmationIsShown) {
  TempHome home;
  const std::string site = home.site(), outside = home.root() + "/outside";
  for (const std::string& folder : {site + "/sub", site + "/dark", outside}) {
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  }
  const std::string swapped = site + "/sub/junk.bin", dark = site + "/dark/old.gif";
  ASSERT_TRUE(writeFile(swapped, "junk"));
  ASSERT_TRUE(writeFile(dark, "old"));
  ASSERT_TRUE(writeFile(outside + "/junk.bin", "precious"));
  ASSERT_EQ(::chmod((site + "/dark").c_str(), 0311), 0);

  const int seen = moveAsUnprivileged(
      home, {dark, swapped}, swapped,
      [&] {
        removeTree(site + "/sub");
        ASSERT_EQ(::symlink("../outside", (site + "/sub").c_str()), 0);
      },
      site);
  ::chmod((site + "/dark").c_str(), 0755);
  if (seen < 0) GTEST_SKIP() << "no unprivileged user to run the move as";
  EXPECT_EQ(seen, 0) << "1: not kOperationFailed; 2: the error does not name only the swapped item";
  EXPECT_EQ(readFile(outside + "/junk.bin"), "precious");
  EXPECT_FALSE(exists(dark));
  EXPECT_EQ(namesIn(home.trash() + "/files"), std::vector<std::string>{"old.gif"});
  EXPECT_EQ(namesIn(home.trash() + "/info"), std::vector<std::string>{"old.gif.trashinfo"});
}

}  // namespace
}  // namespace sweepkit::shell
