/*
 * Checks how file names are matched against masks and how a folder becomes a sorted list, using an
 * in-memory file system so no real file is touched. The mask test calls the matcher directly, and
 * the sorting test calls the listing function. The other tests drive a FileList, which enters a
 * folder, reads it, filters by mask and then calls its change callback. Counting those callbacks
 * shows when a re-read took place and when a call was a no-op or failed.
 */
#include "sweepkit/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sweepkit/error.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

TEST(Mask, WildcardsIgnoreCaseAndTrailingQuestionMarkMayMatchNothing) {
  struct Case {
    const char16_t* name;
    const char16_t* mask;
    bool match;
  } cases[] = {
      {u"index.html", u"*.htm?", true}, {u"index.HTM", u"*.htm?", true},
      {u"a.htm", u"*.htm?", true},      {u"page.htmlx", u"*.htm?", false},
      {u"page.ht", u"*.htm?", false},   {u"htm", u"*.htm?", false},
      {u".htm", u"*.htm?", true},       {u"README", u"*.*", true},
      {u"a.b.c", u"*.*", true},         {u"", u"*.*", true},
      {u"abc", u"a?c", true},           {u"ac", u"a?c", false},
      {u"ab", u"ab??", true},           {u"abcde", u"ab??", false},
      {u"x.gif", u"*.jpg;*.gif", true}, {u"x.png", u"*.jpg;*.gif", false},
      {u"ＡＢ.txt", u"ａｂ.TXT", true}, {u"Ä.txt", u"ä.txt", true},
      {u"anything", u"*", true},        {u"a*b", u"a*b", true},
      {u"readme", u"readme.*", true},   {u"readme.txt", u"readme.*", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesMask(c.name, c.mask), c.match)
        << utf16ToUtf8(c.name) << " ~ " << utf16ToUtf8(c.mask);
  }
}

TEST(FileList, ListsPlainVisibleMatchingFilesSortedIgnoringCase) {
  MemoryFileSystem fs(PathStyle::Windows, u"C:\\");
  fs.addFile(u"C:\\site\\b.html");
  fs.addFile(u"C:\\site\\A.htm");
  fs.addFile(u"C:\\site\\c.HTML");
  fs.addFile(u"C:\\site\\hidden.html", {}, /*hidden=*/true);
  fs.addFile(u"C:\\site\\img.gif");
  fs.addFolder(u"C:\\site\\folder.html");
  // Gives the folder whose own name fits the mask a matching page, to show that folders are not
  // listed and that their contents are not searched.
  fs.addFile(u"C:\\site\\folder.html\\inner.html");

  FileList pages(fs, u"*.htm?");
  int changes = 0;
  pages.setOnChange([&] { ++changes; });
  pages.applyFilePath(u"C:\\site");
  EXPECT_EQ(pages.items().items(), (std::vector<std::u16string>{u"A.htm", u"b.html", u"c.HTML"}));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(fs.currentDirectory(), u"C:\\site");

  // The same folder again re-reads nothing; an update re-reads and leaves nothing selected.
  pages.items().selectAll();
  pages.applyFilePath(u"C:\\site");
  EXPECT_EQ(changes, 1);
  pages.update();
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(pages.items().selectedItems().empty());

  // Setting the same mask does nothing; another mask re-reads.
  pages.setMask(u"*.htm?");
  EXPECT_EQ(changes, 2);
  pages.setMask(u"*.*");
  EXPECT_EQ(changes, 3);
  // The wider mask adds only img.gif to the three pages; hidden.html and folder.html stay out
  // because the mask is not what excludes them.
  EXPECT_EQ(pages.items().size(), 4u);
}

// The listing sorts by a key of each name's first 16 letters: names alike in
// those (or in all of them but their case), names that are the start of
// another, and letters folded beyond ASCII come in lessByNameIgnoringCase's
// order all the same.
TEST(FileList, LongListSortsAsTheNameOrder) {
  // "abcdefghijklmnop" has exactly 16 letters, so it and the names ending in q or Q share one key,
  // and the order must come from comparing beyond it.
  const std::vector<std::u16string> names = {u"page00000000000000001.html",
                                             u"page00000000000000002.html",
                                             u"PAGE00000000000000001.htm",
                                             u"page0000000000000000",
                                             u"page000000000000000",
                                             u"Page0000000000000000.html",
                                             u"a",
                                             u"A",
                                             u"ab",
                                             u"aB",
                                             u"Ab",
                                             u"äb",
                                             u"Äb",
                                             u"ａｂ",
                                             u"ＡＢ",
                                             u"b",
                                             u"abcdefghijklmnopq",
                                             u"abcdefghijklmnopQ",
                                             u"abcdefghijklmnop",
                                             u"ABCDEFGHIJKLMNOP",
                                             u"B",
                                             u"Z"};
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  for (const std::u16string& name : names) fs.addFile(u"/site/" + name);
  std::vector<std::u16string> expected = names;
  // std::sort is not stable, so the exact comparison below relies on the comparator giving names
  // that differ only in case, such as "a" and "A", a definite order.
  std::sort(expected.begin(), expected.end(), [](const std::u16string& a, const std::u16string& b) {
    return lessByNameIgnoringCase(a, b);
  });
  EXPECT_EQ(listMatchingFiles(fs, u"/site", u"*"), expected);
}

TEST(FileList, PosixHidesDotNames) {
  MemoryFileSystem fs(PathStyle::Posix, u"/site");
  fs.addFile(u"/site/.htaccess");
  fs.addFile(u"/site/index.html");
  // "*.*" would accept .htaccess, so its absence from the list comes from the hidden-file rule and
  // not from the mask.
  FileList all(fs, u"*.*");
  all.applyFilePath(u"/site");
  EXPECT_EQ(all.items().items(), std::vector<std::u16string>{u"index.html"});
}

TEST(FileList, FolderThatCannotBeEnteredKeepsEntriesAndFolder) {
  MemoryFileSystem fs(PathStyle::Posix, u"/");
  fs.addFile(u"/site/a.html");
  fs.addFolder(u"/locked");
  fs.denyEnter(u"/locked");
  FileList pages(fs, u"*.htm?");
  int changes = 0;
  pages.setOnChange([&] { ++changes; });
  pages.applyFilePath(u"/site");
  // One folder exists but refuses entry and the other was never added. Both failures must leave
  // entries, directory and current directory as the successful call set them, with no further
  // change callback.
  EXPECT_THROW(pages.applyFilePath(u"/locked"), EngineError);
  EXPECT_THROW(pages.applyFilePath(u"/vanished"), EngineError);
  EXPECT_EQ(pages.items().items(), std::vector<std::u16string>{u"a.html"});
  EXPECT_EQ(pages.directory(), u"/site");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(fs.currentDirectory(), u"/site");

  // Here the list's own folder disappears, so the re-read throws and the old entry remains.
  fs.remove(u"/site");
  EXPECT_THROW(pages.update(), EngineError);
  EXPECT_EQ(pages.items().size(), 1u);
}

}  // namespace
}  // namespace sweepkit
