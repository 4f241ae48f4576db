/*
 * Checks that ListedFiles answers fileExists exactly as the native file system does, and that it
 * stops asking that system once it knows a folder. The test builds a real folder tree under the
 * temporary directory, wraps the native file system in a counter and gives that wrapper to
 * ListedFiles. A first pass compares answers path by path. A second pass repeats questions about a
 * folder already visited and expects both counters to stay at zero.
 */
#include "folder/listed_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sweepkit/file_system.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

#ifndef _WIN32
// The real file system, counting its look-ups.
struct CountingFileSystem : FileSystem {
  explicit CountingFileSystem(std::unique_ptr<FileSystem> inner) : inner(std::move(inner)) {}
  PathStyle style() const override { return inner->style(); }
  bool listingShowsFiles() const override { return inner->listingShowsFiles(); }
  std::vector<DirEntry> listFolder(std::u16string_view path) override {
    ++listings;
    return inner->listFolder(path);
  }
  bool fileExists(std::u16string_view path) override {
    ++lookUps;
    return inner->fileExists(path);
  }
  std::string readFile(std::u16string_view path) override { return inner->readFile(path); }
  void setCurrentDirectory(std::u16string_view path) override { inner->setCurrentDirectory(path); }
  std::u16string currentDirectory() override { return inner->currentDirectory(); }
  // Owned here, and open to the test so that it can ask the wrapped system directly without
  // raising the counters.
  std::unique_ptr<FileSystem> inner;
  int listings = 0;
  int lookUps = 0;
};

// Every kind of name a folder can hold, and paths that reach them in other
// spellings, are answered as a look-up of each answers, and the plain files
// of a folder cost one listing rather than one look-up each.
TEST(ListedFiles, AnswersAsTheFileSystemDoes) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "sweepkit-listed-files";
  // Clears what an aborted run left behind: create_symlink and mkfifo both fail on a name that
  // already exists.
  fs::remove_all(root);
  fs::create_directories(root / "sub" / "deep");
  for (const char* name :
       {"a.gif", ".hidden.gif", "sub/b.gif", "sub/deep/c.gif", "\x83\x5A.jpg", "space name.gif"}) {
    std::ofstream(root / name) << "x";
  }
  fs::create_symlink(root / "a.gif", root / "to-file.gif");
  fs::create_directory_symlink(root / "sub", root / "to-folder");
  // The target is never created, so the folder lists a name that leads to no file.
  fs::create_symlink(root / "nothing.gif", root / "dangling.gif");
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  const std::u16string base = fromNativeName(root.string());

  CountingFileSystem real(newNativeFileSystem());
  ASSERT_TRUE(real.listingShowsFiles());
  ListedFiles listed(real, base);
  // The length 7 in the entry with a null keeps all of it: five characters, the null and the x.
  // Without it the text would end at the null and merely repeat "a.gif".
  const std::vector<std::u16string> paths = {u"a.gif",
                                             u"A.GIF",
                                             u".hidden.gif",
                                             u"sub",
                                             u"sub/b.gif",
                                             u"sub/deep/c.gif",
                                             u"sub/deep",
                                             u"sub/missing.gif",
                                             u"missing/a.gif",
                                             u"./a.gif",
                                             u"sub/../a.gif",
                                             u"sub//b.gif",
                                             u"sub/./b.gif",
                                             u"./sub/./deep/c.gif",
                                             u"sub/./missing.gif",
                                             u"a.gif/",
                                             u"to-file.gif",
                                             u"to-folder",
                                             u"to-folder/b.gif",
                                             u"dangling.gif",
                                             u"pipe",
                                             u"space name.gif",
                                             fromNativeName("\x83\x5A.jpg"),
                                             std::u16string(u"a.gif\0x", 7),
                                             u"nothing.gif"};
  for (const std::u16string& relative : paths) {
    const std::u16string path = base + u"/" + relative;
    // The expected value is asked for, not written out, so "A.GIF" passes whether or not the disk
    // ignores letter case.
    EXPECT_EQ(listed.fileExists(path), real.inner->fileExists(path)) << toNativeName(relative);
  }
  EXPECT_EQ(listed.fileExists(u"/etc"), false);
  // A relative path does not start with the base folder, so its answer depends on the current
  // directory.
  EXPECT_EQ(listed.fileExists(u"relative.gif"), real.inner->fileExists(u"relative.gif"));

  // The loop above has already asked about files in sub, so the 200 questions below must be
  // answered from what is held, even for "/./sub/./b.gif", a spelling not used before.
  real.lookUps = 0;
  real.listings = 0;
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(listed.fileExists(base + u"/sub/b.gif"));
    EXPECT_TRUE(listed.fileExists(base + u"/./sub/./b.gif"));
  }
  EXPECT_EQ(real.lookUps, 0);
  EXPECT_EQ(real.listings, 0);
  // Removes the symbolic links themselves, not what they point to.
  fs::remove_all(root);
}
#endif

}  // namespace
}  // namespace sweepkit
