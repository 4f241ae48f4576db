#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "sweepkit/error.h"
#include "sweepkit/file_system.h"
#include "sweepkit/text.h"

namespace sweepkit {
namespace {

#ifndef _WIN32
// Files below a folder listed since the root was are opened through the
// folder as it was listed: a folder swapped for a link to the outside
// afterwards leads nowhere, neither for its files nor for a listing of it
// (the folder moved away is still the one read), and a new listing of the
// root walks from the root as it is named again.
TEST(PosixFileSystem, ListedFoldersNeverLeadThroughALinkSwappedIn) {
  namespace stdfs = std::filesystem;
  const stdfs::path top = stdfs::temp_directory_path() / "sweepkit-folder-handles-test";
  stdfs::remove_all(top);
  stdfs::create_directories(top / "site" / "sub" / "deep");
  stdfs::create_directories(top / "outside" / "deep");
  std::ofstream(top / "site" / "sub" / "a.txt") << "inside";
  std::ofstream(top / "site" / "sub" / "deep" / "b.txt") << "deep inside";
  std::ofstream(top / "outside" / "a.txt") << "secret";
  std::ofstream(top / "outside" / "deep" / "b.txt") << "deep secret";
  const auto fs = newNativeFileSystem();
  const std::u16string root = fromNativeName((top / "site").string());
  ASSERT_EQ(fs->listFolderBelow(root, u"").size(), 1u);
  ASSERT_EQ(fs->listFolderBelow(root, u"sub").size(), 2u);
  EXPECT_EQ(fs->readFileBelow(root, u"sub/a.txt"), "inside");
  EXPECT_EQ(fs->readFileBelow(root, u"sub/a.txt", 2, 3), "sid");
  EXPECT_THROW(fs->readFileBelow(root, u"sub/deep"), EngineError);
  EXPECT_THROW(fs->readFileBelow(root, u"sub/.."), EngineError);

  stdfs::rename(top / "site" / "sub", top / "old-sub");
  stdfs::create_directory_symlink(top / "outside", top / "site" / "sub");
  for (const char16_t* file : {u"sub/a.txt", u"sub/deep/b.txt"}) {
    std::string bytes;
    try {
      bytes = fs->readFileBelow(root, file);
    } catch (const EngineError&) {
    }
    EXPECT_EQ(bytes.find("secret"), std::string::npos) << toNativeName(file);
  }
  EXPECT_THROW(fs->listFolderBelow(root, u"sub"), EngineError);
  ASSERT_EQ(fs->listFolderBelow(root, u"").size(), 1u);
  EXPECT_THROW(fs->readFileBelow(root, u"sub/a.txt"), EngineError);
  stdfs::remove_all(top);
}

// A read that asks for room first is told the size of the file it opened, and
// reads nothing when refused; what cannot be read as a plain file fails before
// any room is asked for.
TEST(PosixFileSystem, AdmittedReadTellsTheOpenedFilesSizeFirst) {
  namespace stdfs = std::filesystem;
  const stdfs::path top = stdfs::temp_directory_path() / "sweepkit-admitted-read-test";
  stdfs::remove_all(top);
  stdfs::create_directories(top / "folder");
  std::ofstream(top / "page.html") << "twelve bytes";
  const auto fs = newNativeFileSystem();
  const std::u16string page = fromNativeName((top / "page.html").string());
  std::vector<std::optional<std::uint64_t>> asked;
  auto answer = [&](bool yes) {
    return [&asked, yes](std::optional<std::uint64_t> size) {
      asked.push_back(size);
      return yes;
    };
  };
  EXPECT_EQ(fs->readFileAdmitted(page, answer(true)), std::optional<std::string>("twelve bytes"));
  EXPECT_EQ(fs->readFileAdmitted(page, answer(false)), std::nullopt);
  EXPECT_EQ(asked, (std::vector<std::optional<std::uint64_t>>{12, 12}));
  for (const char* name : {"missing.html", "folder"}) {
    EXPECT_THROW(fs->readFileAdmitted(fromNativeName((top / name).string()), answer(true)),
                 EngineError)
        << name;
  }
  EXPECT_EQ(asked.size(), 2u);
  stdfs::remove_all(top);
}
#endif

}  // namespace
}  // namespace sweepkit
