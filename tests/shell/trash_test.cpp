#include "sweepkit/shell/trash.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "sweepkit/shell/item_within.h"
#include "sweepkit/system_reason.h"
#include "sweepkit/text.h"
#include "temp_home.h"

namespace sweepkit::shell {
namespace {

// Held by each test that makes the trash folders at the top of /dev/shm, a
// place every test process on the host shares: the tests of one suite run
// side by side, and two builds' suites may run at once. An exclusive lock on
// a file beside them keeps those tests one at a time; it ends with the test's
// process at the latest.
class SharedMountTrashLock {
 public:
  SharedMountTrashLock()
      : m_fd(::open("/dev/shm/.sweepkit-test-trash.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~SharedMountTrashLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  SharedMountTrashLock(const SharedMountTrashLock&) = delete;
  SharedMountTrashLock& operator=(const SharedMountTrashLock&) = delete;

 private:
  int m_fd;
};

// True for a local time written as YYYY-MM-DDThh:mm:ss.
bool isDeletionDate(const std::string& text) {
  // A 'd' stands for one digit and other characters must match themselves, so
  // "2024-01-31T08:05:09" passes and "2024-1-31T8:05:09" fails on its length. The lengths are
  // compared first, which keeps pattern[i] within range in the loop. It is the shape that is
  // tested, not the calendar.
  const std::string pattern = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool ok = pattern[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == pattern[i];
    if (!ok) return false;
  }
  return true;
}

// What moving one item left behind: the item gone, its entry in files/, and a
// .trashinfo naming `recordedPath`.
void expectTrashed(const std::string& original, const std::string& trashRoot,
                   const std::string& trashedName, const std::string& recordedPath) {
  // exists() also counts a dangling link, so a link left at the old place would fail here even
  // when its target is gone.
  EXPECT_FALSE(exists(original)) << original;
  EXPECT_TRUE(exists(trashRoot + "/files/" + trashedName)) << trashedName;
  // A copy that is not const, because operator[] adds an empty value for a key that is absent. A
  // missing Path or DeletionDate then fails its comparison below instead of stopping the test.
  auto info = readTrashInfo(trashRoot + "/info/" + trashedName + ".trashinfo");
  EXPECT_EQ(info[""], "[Trash Info]") << trashedName;
  // The caller passes the path already percent-encoded, while trashedName is the raw name: "my
  // page.htm" in files/ goes with ".../my%20page.htm" here.
  EXPECT_EQ(info["Path"], recordedPath) << trashedName;
  EXPECT_TRUE(isDeletionDate(info["DeletionDate"])) << trashedName << ": " << info["DeletionDate"];
}

TEST(PercentEncodePath, KeepsUnreservedCharactersAndSlashesOnly) {
  // Escaping works byte by byte with upper-case digits and needs no valid text: the three bytes E3
  // 82 AE become three escapes, and a lone E9 becomes one. The percent sign is itself escaped to
  // %25, so a name that already holds "%20" cannot be mistaken for a space when the path is
  // decoded.
  const std::pair<std::string, std::string> cases[] = {
      {"/site/a-b_c.d!~*'()/Z9", "/site/a-b_c.d!~*'()/Z9"},
      {"/my page.htm", "/my%20page.htm"},
      {"%#?&=+:;@$,\"", "%25%23%3F%26%3D%2B%3A%3B%40%24%2C%22"},
      {"\xE3\x82\xAE", "%E3%82%AE"},  // UTF-8 bytes, each escaped
      {"caf\xE9", "caf%E9"},          // a byte that is not UTF-8
  };
  for (const auto& [bytes, encoded] : cases) EXPECT_EQ(percentEncodePath(bytes), encoded) << bytes;
}

TEST(FreedesktopTrash, FileAndFolderMoveWithTheirInfo) {
  TempHome home;
  // The space makes the two names differ, so a raw name in the .trashinfo or an escaped one in
  // files/ would be noticed.
  ASSERT_TRUE(writeFile(home.site() + "/my page.htm", "page"));
  ASSERT_EQ(::mkdir((home.site() + "/img").c_str(), 0755), 0);
  ASSERT_TRUE(writeFile(home.site() + "/img/a.gif", "gif"));

  const TrashOutcome file = moveToTrash(home.site() + "/my page.htm");
  ASSERT_TRUE(file.moved) << utf16ToUtf8(file.reason);
  EXPECT_EQ(file.trashedPath, home.trash() + "/files/my page.htm");
  expectTrashed(home.site() + "/my page.htm", home.trash(), "my page.htm",
                home.site() + "/my%20page.htm");
  EXPECT_EQ(readFile(home.trash() + "/files/my page.htm"), "page");

  // A repeated separator, as a join at a root makes, and a trailing one.
  const TrashOutcome folder = moveToTrash(home.site() + "//img/");
  ASSERT_TRUE(folder.moved) << utf16ToUtf8(folder.reason);
  // Both extra separators must be gone from the result: <root>/site//img/ is recorded as
  // <root>/site/img, and the trash name is "img" rather than the empty text after the last slash.
  expectTrashed(home.site() + "/img", home.trash(), "img", home.site() + "/img");
  EXPECT_EQ(readFile(home.trash() + "/files/img/a.gif"), "gif");

  // The first move above made the trash folder, so its mode is the code's own choice: open to the
  // owner and nobody else. The mask drops the file type bits that st_mode also carries.
  struct stat st {};
  ASSERT_EQ(::stat(home.trash().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FreedesktopTrash, RelativePathResolvesAgainstTheCurrentDirectory) {
  TempHome home;
  ASSERT_TRUE(writeFile(home.site() + "/a.htm", "a"));
  ASSERT_EQ(::chdir(home.site().c_str()), 0);
  const TrashOutcome outcome = moveToTrash("a.htm");
  // Steps out before the outcome is checked. The current directory belongs to the whole process,
  // and a failed ASSERT returns at once, which would leave later tests standing in a folder that
  // TempHome has removed.
  ASSERT_EQ(::chdir("/"), 0);
  ASSERT_TRUE(outcome.moved) << utf16ToUtf8(outcome.reason);
  expectTrashed(home.site() + "/a.htm", home.trash(), "a.htm", home.site() + "/a.htm");
}

TEST(FreedesktopTrash, RelativePathWithARemovedCurrentDirectoryFailsWithItsReason) {
  TempHome home;
  const std::string gone = home.site() + "/gone";
  ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
  ASSERT_EQ(::chdir(gone.c_str()), 0);
  // Linux lets an empty folder be removed while it is the current directory. Asking for the
  // current directory then fails with ENOENT, so "a.htm" has nothing to be resolved against, and
  // that error must come back as the reason.
  ASSERT_EQ(::rmdir(gone.c_str()), 0);
  const TrashOutcome outcome = moveToTrash("a.htm");
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_FALSE(outcome.moved);
  EXPECT_EQ(outcome.reason, systemErrorReason(ENOENT));
}

TEST(FreedesktopTrash, SameNameAgainGetsItsOwnTrashName) {
  TempHome home;
  const std::string names[] = {"a.htm", ".htaccess", "noext"};
  // The number goes before the extension, as in "a.2.htm". A leading dot does not begin an
  // extension, so ".htaccess" gets its number at the end, just like "noext".
  const std::string second[] = {"a.2.htm", ".htaccess.2", "noext.2"};
  for (int i = 0; i < 3; ++i) {
    // Each move takes the item away, so it is written anew for the next round. The differing
    // contents show which round a trash name belongs to: the first keeps the plain name and the
    // second gets the 2.
    for (const char* content : {"first", "second", "third"}) {
      ASSERT_TRUE(writeFile(home.site() + "/" + names[i], content));
      ASSERT_TRUE(moveToTrash(home.site() + "/" + names[i]).moved) << names[i];
    }
    EXPECT_EQ(readFile(home.trash() + "/files/" + names[i]), "first");
    EXPECT_EQ(readFile(home.trash() + "/files/" + second[i]), "second");
    // The recorded path keeps the original name, without the number, since that is where the item
    // would be restored to.
    expectTrashed(home.site() + "/" + names[i], home.trash(), second[i],
                  home.site() + "/" + names[i]);
  }
  // Three names moved three times each make nine entries, and as many .trashinfo files.
  EXPECT_EQ(namesIn(home.trash() + "/files").size(), 9u);
  EXPECT_EQ(namesIn(home.trash() + "/info").size(), 9u);
}

TEST(FreedesktopTrash, NameThatIsNotUtf8MovesAsItself) {
  TempHome home;
  const std::string name = "caf\xE9 \x83\x5A.htm";  // Latin-1 and Shift_JIS bytes
  ASSERT_TRUE(writeFile(home.site() + "/" + name, "bytes"));
  // Takes the name through UTF-16 and back, as a caller holding UTF-16 paths would. Bytes that are
  // not UTF-8 show up as lone surrogates in the text, and toNativeName must turn them back into
  // the same bytes or the move would not find the file.
  const std::u16string text = fromNativeName(home.site() + "/" + name);
  ASSERT_TRUE(hasLoneSurrogate(text));

  const TrashOutcome outcome = moveToTrash(toNativeName(text));
  ASSERT_TRUE(outcome.moved) << utf16ToUtf8(outcome.reason);
  // The second Shift_JIS byte, 5A, is the ASCII letter Z and stays as it is, while 83 is escaped,
  // which gives "%83Z". The entry in files/ keeps the raw bytes.
  expectTrashed(home.site() + "/" + name, home.trash(), name, home.site() + "/caf%E9%20%83Z.htm");
  EXPECT_EQ(readFile(home.trash() + "/files/" + name), "bytes");
}

TEST(FreedesktopTrash, SymbolicLinkMovesAsTheLink) {
  TempHome home;
  ASSERT_TRUE(writeFile(home.root() + "/target.htm", "target"));
  ASSERT_EQ(::symlink((home.root() + "/target.htm").c_str(), (home.site() + "/link").c_str()), 0);
  // Nothing exists at this target, so code that followed the link would report the item as missing
  // instead of moving it.
  ASSERT_EQ(::symlink("nowhere", (home.site() + "/dangling").c_str()), 0);

  for (const char* name : {"link", "dangling"}) {
    const TrashOutcome outcome = moveToTrash(home.site() + "/" + name);
    ASSERT_TRUE(outcome.moved) << name << ": " << utf16ToUtf8(outcome.reason);
    expectTrashed(home.site() + "/" + name, home.trash(), name, home.site() + "/" + name);
    struct stat st {};
    // lstat looks at the link itself; stat would follow it, and would fail for the dangling one.
    ASSERT_EQ(::lstat(outcome.trashedPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
  }
  EXPECT_EQ(readFile(home.root() + "/target.htm"), "target");
}

TEST(FreedesktopTrash, LongestNameIsShortenedWholeCharactersAtATime) {
  TempHome home;
  std::string name;
  while (name.size() + 3 <= 255) name += "\xE3\x81\x82";  // 85 x "あ": 255 bytes
  ASSERT_TRUE(writeFile(home.site() + "/" + name, "long"));

  const TrashOutcome outcome = moveToTrash(home.site() + "/" + name);
  ASSERT_TRUE(outcome.moved) << utf16ToUtf8(outcome.reason);
  const std::string trashedName = outcome.trashedPath.substr(outcome.trashedPath.rfind('/') + 1);
  // The 10 is the length of ".trashinfo", which is added to the trash name and must fit in 255
  // bytes with it. That leaves 245 bytes, so at most 81 of these three-byte characters, 243 bytes,
  // can stay.
  EXPECT_LE(trashedName.size() + 10, 255u);
  // A cut in the middle of a character would leave bytes that are not UTF-8, and fromNativeName
  // shows those as lone surrogates.
  EXPECT_FALSE(hasLoneSurrogate(fromNativeName(trashedName)));
  // Only the trash name is shortened; the recorded path still holds all 85 characters.
  expectTrashed(home.site() + "/" + name, home.trash(), trashedName,
                home.site() + "/" + percentEncodePath(name));
}

TEST(FreedesktopTrash, DataHomeComesFromXdgDataHomeOrTheHomeFolder) {
  struct Case {
    const char* xdgDataHome;  // nullptr: unset
    const char* trashUnderRoot;
  };
  const Case cases[] = {
      {"/data", "/data/Trash"},
      {nullptr, "/home/.local/share/Trash"},
      {"relative/data", "/home/.local/share/Trash"},  // not absolute: ignored
  };
  for (const Case& c : cases) {
    // Made anew for each case, so that its destructor undoes the change to XDG_DATA_HOME before
    // the next case starts and each case begins without a trash.
    TempHome home;
    if (c.xdgDataHome == nullptr) {
      ::unsetenv("XDG_DATA_HOME");
    } else {
      // An absolute value is placed under the temporary root so that the test stays inside its own
      // folder. The relative one is passed on unchanged, because being relative is what it tests.
      const std::string value =
          c.xdgDataHome[0] == '/' ? home.root() + c.xdgDataHome : std::string(c.xdgDataHome);
      ::setenv("XDG_DATA_HOME", value.c_str(), 1);
    }
    ASSERT_TRUE(writeFile(home.site() + "/a.htm", "a"));
    const TrashOutcome outcome = moveToTrash(home.site() + "/a.htm");
    ASSERT_TRUE(outcome.moved) << utf16ToUtf8(outcome.reason);
    EXPECT_EQ(outcome.trashedPath, home.root() + c.trashUnderRoot + "/files/a.htm")
        << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
  }
}

TEST(FreedesktopTrash, MissingItemsAndTrashFoldersAreRefused) {
  TempHome home;
  ASSERT_TRUE(writeFile(home.site() + "/first.htm", "x"));
  ASSERT_TRUE(moveToTrash(home.site() + "/first.htm").moved);  // the trash now exists
  // Besides missing and empty paths, these are the trash itself, things inside it and folders that
  // contain it. <root>/site/.. is <root>, which holds data/Trash, so a check on the text of the
  // path alone would let it through.
  const std::string cases[] = {
      home.site() + "/missing.htm",
      "",
      home.trash(),
      home.trash() + "/files",
      home.trash() + "/files/first.htm",
      home.trash() + "/info/first.htm.trashinfo",
      home.root() + "/data",  // holds the trash
      home.site() + "/..",
      "/",
  };
  for (const std::string& path : cases) {
    const TrashOutcome outcome = moveToTrash(path);
    EXPECT_FALSE(outcome.moved) << path;
    EXPECT_FALSE(outcome.reason.empty()) << path;
  }
  // Two of the cases named exactly these files, so the refusals must have left both in place, and
  // no second entry may have appeared.
  EXPECT_TRUE(exists(home.trash() + "/files/first.htm"));
  EXPECT_TRUE(exists(home.trash() + "/info/first.htm.trashinfo"));
  EXPECT_EQ(namesIn(home.trash() + "/files"), std::vector<std::string>{"first.htm"});
}

// A trash that cannot take the item: the item stays exactly where it was and no
// .trashinfo of it is left behind.
TEST(FreedesktopTrash, ItemStaysWhenTheTrashCannotTakeIt) {
  struct Case {
    const char* what;
    // Runs before the item is written and before anything has made <root>/data, so each setup can
    // build the trash path itself with the obstacle already in it.
    std::function<bool(const TempHome&)> breakTrash;  // false: cannot be set up here
  };
  const Case cases[] = {
      {"a file where the trash folder should be",
       [](const TempHome& home) {
         return ::mkdir((home.root() + "/data").c_str(), 0700) == 0 &&
                writeFile(home.trash(), "not a folder");
       }},
      {"a file where files/ should be",
       [](const TempHome& home) {
         return ::mkdir((home.root() + "/data").c_str(), 0700) == 0 &&
                ::mkdir(home.trash().c_str(), 0700) == 0 &&
                writeFile(home.trash() + "/files", "not a folder");
       }},
      {"files/ on another file system (the rename fails after the .trashinfo is written)",
       [](const TempHome& home) {
         // A rename cannot cross file systems, so the case needs /dev/shm to have a device number
         // other than that of the temporary root. When the two are the same the rename would
         // succeed, and the case is left out.
         struct stat shm {};
         struct stat tmp {};
         if (::stat("/dev/shm", &shm) != 0 || ::stat(home.root().c_str(), &tmp) != 0 ||
             shm.st_dev == tmp.st_dev || ::access("/dev/shm", W_OK) != 0) {
           return false;
         }
         // This folder lies outside TempHome, and the setup can return only true or false. Its
         // path therefore travels in an environment variable to the loop below, which checks the
         // folder and removes it.
         const std::string elsewhere = makeTempFolder("/dev/shm");
         ::setenv("SWEEPKIT_TEST_ELSEWHERE", elsewhere.c_str(), 1);
         return ::mkdir((home.root() + "/data").c_str(), 0700) == 0 &&
                ::mkdir(home.trash().c_str(), 0700) == 0 &&
                ::symlink(elsewhere.c_str(), (home.trash() + "/files").c_str()) == 0;
       }},
  };
  for (const Case& c : cases) {
    TempHome home;
    ::unsetenv("SWEEPKIT_TEST_ELSEWHERE");
    if (!c.breakTrash(home)) {
      std::cout << "not set up on this host: " << c.what << "\n";
      continue;
    }
    ASSERT_TRUE(writeFile(home.site() + "/a.htm", "stays"));
    const TrashOutcome outcome = moveToTrash(home.site() + "/a.htm");
    EXPECT_FALSE(outcome.moved) << c.what;
    EXPECT_FALSE(outcome.reason.empty()) << c.what;
    EXPECT_EQ(readFile(home.site() + "/a.htm"), "stays") << c.what;
    // With files/ on another file system the .trashinfo is already written when the rename fails,
    // so its absence here shows that the failed move took it back.
    EXPECT_FALSE(exists(home.trash() + "/info/a.htm.trashinfo")) << c.what;
    if (const char* elsewhere = std::getenv("SWEEPKIT_TEST_ELSEWHERE")) {
      EXPECT_TRUE(namesIn(elsewhere).empty()) << c.what;
      removeTree(elsewhere);
    }
  }
}

// An item on another mount goes to the trash at the top of that mount, with a
// path relative to it. /dev/shm is a separate mount on most Linux hosts.
TEST(FreedesktopTrash, ItemOnAnotherMountGoesToThatMountsTrash) {
  const SharedMountTrashLock lock;
  TempHome home;
  struct stat shm {};
  struct stat tmp {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(home.root().c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev || ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no writable second mount at /dev/shm";
  }
  // Both layouts are tried only where this test makes them itself.
  const std::string shared = "/dev/shm/.Trash";
  const std::string own = "/dev/shm/.Trash-" + std::to_string(::getuid());
  if (exists(shared) || exists(own)) GTEST_SKIP() << "/dev/shm already holds a trash";

  const std::string site = makeTempFolder("/dev/shm");
  const std::string relativeSite = site.substr(std::string("/dev/shm/").size());
  struct Case {
    std::string layout;
    std::string trashRoot;
  };
  const Case cases[] = {
      {"no .Trash: the user's own .Trash-$uid is made", own},
      {"a sticky .Trash: its $uid folder is used", shared + "/" + std::to_string(::getuid())},
  };
  for (const Case& c : cases) {
    if (c.trashRoot != own) {
      removeTree(own);
      ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
      ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    }
    ASSERT_TRUE(writeFile(site + "/page one.htm", "far"));
    const TrashOutcome outcome = moveToTrash(site + "/page one.htm");
    EXPECT_TRUE(outcome.moved) << c.layout << ": " << utf16ToUtf8(outcome.reason);
    expectTrashed(site + "/page one.htm", c.trashRoot, "page one.htm",
                  relativeSite + "/page%20one.htm");
    EXPECT_EQ(readFile(c.trashRoot + "/files/page one.htm"), "far") << c.layout;
    EXPECT_FALSE(exists(home.trash())) << c.layout;
  }
  removeTree(shared);
  removeTree(own);
  removeTree(site);
}

// Another user who can write to a sticky $topdir/.Trash plants the victim's
// .Trash/$uid before the victim first trashes something there: as a link to a
// folder of theirs, or as their own folder open to all. Neither may be used;
// the item goes to the victim's own .Trash-$uid instead. When the shared trash
// holds nothing for the victim, .Trash/$uid is made private. As root the victim
// is "nobody" and root plants; otherwise the planted folder is one the user
// owns but left open to others, which is refused the same way.
TEST(FreedesktopTrash, PlantedSharedTrashFolderIsNotUsed) {
  const SharedMountTrashLock lock;
  TempHome home;
  struct stat shm {};
  struct stat tmp {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(home.root().c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev || ::access("/dev/shm", W_OK) != 0 || (shm.st_mode & S_ISVTX) == 0) {
    GTEST_SKIP() << "no writable, sticky second mount at /dev/shm";
  }
  const bool asRoot = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  const uid_t victim = asRoot ? kNobody : ::getuid();
  const std::string shared = "/dev/shm/.Trash";
  const std::string planted = shared + "/" + std::to_string(victim);
  const std::string own = "/dev/shm/.Trash-" + std::to_string(victim);
  if (exists(shared) || exists(own)) GTEST_SKIP() << "/dev/shm already holds a trash";

  const std::string site = makeTempFolder("/dev/shm");
  const std::string theirs = makeTempFolder("/dev/shm");
  struct Cleanup {
    std::vector<std::string> paths;
    ~Cleanup() {
      for (const std::string& path : paths) removeTree(path);
    }
  } cleanup{{shared, own, theirs, site}};
  struct Case {
    std::string layout;
    std::function<void()> plant;
    std::string trashRoot;
  };
  auto openFolder = [](const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0777), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0) << path;
  };
  const Case cases[] = {
      {"$uid is a link to the other user's folder",
       [&] { ASSERT_EQ(::symlink(theirs.c_str(), planted.c_str()), 0); }, own},
      {"$uid is a folder open to all with open files/ and info/",
       [&] {
         openFolder(planted);
         openFolder(planted + "/files");
         openFolder(planted + "/info");
       },
       own},
      {"nothing planted: $uid is made private", [] {}, planted},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    for (const char* sub : {"/files", "/info"}) openFolder(theirs + sub);
    c.plant();
    const std::string item = site + "/secret.htm";
    ASSERT_TRUE(writeFile(item, "mine"));
    if (asRoot) {
      ASSERT_EQ(::chown(site.c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown(item.c_str(), kNobody, kNobody), 0);
    }
    // The move runs as the victim; the exit code tells whether it moved.
    const pid_t child = asRoot ? ::fork() : 0;
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool moved = false;
      if (!asRoot ||
          (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0)) {
        moved = moveToTrash(item).moved;
      }
      if (asRoot) ::_exit(moved ? 0 : 1);
      EXPECT_TRUE(moved) << c.layout;
    } else {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.layout;
    }
    EXPECT_EQ(namesIn(theirs + "/files"), std::vector<std::string>{}) << c.layout;
    EXPECT_EQ(namesIn(theirs + "/info"), std::vector<std::string>{}) << c.layout;
    EXPECT_EQ(readFile(c.trashRoot + "/files/secret.htm"), "mine") << c.layout;
    struct stat st {};
    ASSERT_EQ(::lstat(c.trashRoot.c_str(), &st), 0) << c.layout;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.layout;
    EXPECT_EQ(st.st_uid, victim) << c.layout;
    if (c.trashRoot == planted) {
      EXPECT_EQ(st.st_mode & 07777, 0700u) << c.layout;
    }
    removeTree(shared);
    removeTree(own);
    removeTree(theirs + "/files");
    removeTree(theirs + "/info");
  }
}

// A trash that already holds the item's name and many numbered forms of it
// still takes the item, in a bounded number of tries, with its .trashinfo
// beside it under the same name.
TEST(FreedesktopTrash, CrowdedNameStillFindsAFreeNameQuickly) {
  TempHome home;
  ASSERT_TRUE(writeFile(home.site() + "/first.htm", "x"));
  ASSERT_TRUE(moveToTrash(home.site() + "/first.htm").moved);  // makes files/ and info/
  // Takes a.htm and a.2.htm up to a.10000.htm, but in info/ alone. No matching entries exist in
  // files/, so a name has to count as taken when only its .trashinfo exists.
  for (int n = 1; n <= 10000; ++n) {
    const std::string name = n == 1 ? "a.htm" : "a." + std::to_string(n) + ".htm";
    ASSERT_TRUE(writeFile(home.trash() + "/info/" + name + ".trashinfo", "")) << name;
  }
  ASSERT_TRUE(writeFile(home.site() + "/a.htm", "new"));
  const TrashOutcome outcome = moveToTrash(home.site() + "/a.htm");
  ASSERT_TRUE(outcome.moved) << utf16ToUtf8(outcome.reason);
  const std::string name = outcome.trashedPath.substr(outcome.trashedPath.rfind('/') + 1);
  // "a.", 16 hexadecimal digits, ".htm"
  ASSERT_EQ(name.size(), 2u + 16u + 4u) << name;
  // The search starts at index 2, after "a.", and must stop at index 18, the dot of ".htm": 2 + 16
  // digits.
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 2), 18u) << name;
  expectTrashed(home.site() + "/a.htm", home.trash(), name, home.site() + "/a.htm");
  EXPECT_EQ(readFile(outcome.trashedPath), "new");
}

// Processes moving items of one name at the same time each get their own
// trash name, and every trashed item has exactly its own .trashinfo.
TEST(FreedesktopTrash, ConcurrentMovesOfOneNameKeepInfoAndFileInStep) {
  TempHome home;
  constexpr int kProcesses = 4, kMoves = 40;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Failures are counted because an ASSERT in the child would not reach the parent's results;
      // the exit code carries them over.
      int failures = 0;
      for (int m = 0; m < kMoves; ++m) {
        // Process and move number, such as "2-17", give each item a folder of its own, so items
        // that share the name Thumbs.db do not collide before they reach the trash.
        const std::string folder = home.site() + "/" + std::to_string(p) + "-" + std::to_string(m);
        const std::string item = folder + "/Thumbs.db";
        if (::mkdir(folder.c_str(), 0755) != 0 || !writeFile(item, folder) ||
            !moveToTrash(item).moved) {
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<std::string> files = namesIn(home.trash() + "/files");
  // 4 processes with 40 moves each make 160 entries; fewer would mean that one move had
  // overwritten another's file.
  EXPECT_EQ(files.size(), std::size_t{kProcesses * kMoves});
  EXPECT_EQ(namesIn(home.trash() + "/info").size(), files.size());
  for (const std::string& name : files) {
    // Each file holds the folder it came from: its .trashinfo must name that folder's item.
    const std::optional<std::string> folder = readFile(home.trash() + "/files/" + name);
    ASSERT_TRUE(folder) << name;
    EXPECT_EQ(readTrashInfo(home.trash() + "/info/" + name + ".trashinfo")["Path"],
              percentEncodePath(*folder + "/Thumbs.db"))
        << name;
  }
}

// What reachWithin finds from <site> on a tree with a real folder, a link to a
// folder outside, a link as the item itself and a file standing in a folder's place.
TEST(ReachWithin, FollowsNoLinkBelowTheFolder) {
  TempHome home;
  const std::string site = home.site();
  ASSERT_EQ(::mkdir((site + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((home.root() + "/outside").c_str(), 0755), 0);
  ASSERT_TRUE(writeFile(site + "/sub/a.gif", "a"));
  ASSERT_TRUE(writeFile(site + "/file", "f"));
  ASSERT_TRUE(writeFile(home.root() + "/outside/a.gif", "secret"));
  ASSERT_EQ(::symlink("../outside", (site + "/out").c_str()), 0);
  ASSERT_EQ(::symlink("sub", (site + "/inlink").c_str()), 0);
  ASSERT_EQ(::symlink("../outside/a.gif", (site + "/alias.gif").c_str()), 0);
  struct Case {
    std::string path;
    ItemPlace place;
  };
  // Outside covers a path that passes through a link, climbs out with "..", names the folder
  // itself or merely begins with the same text, as <root>/sitex does. Missing means that no link
  // was met but a step does not exist or is not a folder. A link as the last part is Inside,
  // because it is the item and is not followed.
  const Case cases[] = {
      {site + "/sub/a.gif", ItemPlace::Inside},
      {site + "//sub/./a.gif", ItemPlace::Inside},
      {site + "/sub/", ItemPlace::Inside},
      {site + "/alias.gif", ItemPlace::Inside},  // the link itself
      {site + "/out/a.gif", ItemPlace::Outside},
      {site + "/inlink/a.gif", ItemPlace::Outside},  // a link, even to a folder inside
      {site + "/sub/../../outside/a.gif", ItemPlace::Outside},
      {site, ItemPlace::Outside},
      {site + "/", ItemPlace::Outside},
      {site + "x/a.gif", ItemPlace::Outside},
      {home.root() + "/outside/a.gif", ItemPlace::Outside},
      {site + "/sub/none.gif", ItemPlace::Missing},
      {site + "/none/a.gif", ItemPlace::Missing},
      {site + "/file/a.gif", ItemPlace::Missing},
  };
  for (const Case& c : cases) {
    const ItemWithin item = reachWithin(site, c.path);
    EXPECT_EQ(item.place, c.place) << c.path;
    // An open descriptor of the parent folder comes with Inside alone; the other two places must
    // leave parentFd negative.
    EXPECT_EQ(item.parentFd >= 0, c.place == ItemPlace::Inside) << c.path;
  }
  // Separators doubled in the path or trailing on the folder must not reach the result: the
  // canonical path has single ones, and name is the last part alone.
  const ItemWithin item = reachWithin(site + "/", site + "//sub/a.gif");
  ASSERT_EQ(item.place, ItemPlace::Inside);
  EXPECT_EQ(item.name, "a.gif");
  EXPECT_EQ(item.canonicalPath, site + "/sub/a.gif");
}

// The folder swapped for a link to a folder outside after the item was
// listed: the move through the folder refuses it and the outside file stays.
TEST(FreedesktopTrash, MoveWithinRefusesAPathThroughALink) {
  TempHome home;
  const std::string site = home.site();
  ASSERT_EQ(::mkdir((site + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((home.root() + "/outside").c_str(), 0755), 0);
  ASSERT_TRUE(writeFile(site + "/sub/junk.bin", "junk"));
  ASSERT_TRUE(writeFile(home.root() + "/outside/junk.bin", "precious"));
  // The same path is accepted while sub is a real folder. This move also empties sub, without
  // which the rmdir below would fail.
  ASSERT_TRUE(moveToTrashWithin(site, site + "/sub/junk.bin").moved);

  ASSERT_EQ(::rmdir((site + "/sub").c_str()), 0);
  ASSERT_EQ(::symlink("../outside", (site + "/sub").c_str()), 0);
  // The text of the path has not changed and a file of that name does exist behind the link, so
  // only a check of each step at the time of the move can tell the difference.
  const TrashOutcome outcome = moveToTrashWithin(site, site + "/sub/junk.bin");
  EXPECT_FALSE(outcome.moved);
  EXPECT_EQ(outcome.reason, kOutsideFolderReason);
  EXPECT_EQ(readFile(home.root() + "/outside/junk.bin"), "precious");
  // Only the first move's entry is there. A second one would have received a numbered name, and a
  // .trashinfo left by the refused move would show in the next check.
  EXPECT_EQ(namesIn(home.trash() + "/files"), std::vector<std::string>{"junk.bin"});
  EXPECT_EQ(namesIn(home.trash() + "/info"), std::vector<std::string>{"junk.bin.trashinfo"});
}

}  // namespace
}  // namespace sweepkit::shell
