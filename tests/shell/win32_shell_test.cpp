// The Windows shell's calls: what the system is handed (recorded through
// SystemCalls), and real moves to the recycle bin.
//
// The real moves need a recycle bin the test can look into. Under Wine it is
// the Unix user's freedesktop trash; scripts/windows-test.sh points it into the
// build folder and names its files/ folder in SWEEPKIT_TEST_TRASH (a Windows
// path). Without it the tests still check that the items left their folder.
#include "sweepkit/shell/win32_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/path_list.h"
#include "sweepkit/shell/shell.h"
#include "sweepkit/text.h"

namespace sweepkit::shell {
namespace {

namespace fs = std::filesystem;

// --- What the system is handed ---------------------------------------------------------

// The last call of each kind, as the system received it. Texts are copied
// during the call, since they live only as long as it.
struct Recorded {
  int fileOperations = 0;
  SHFILEOPSTRUCTW operation{};
  std::u16string pFromMemory;  // pFrom up to and including its NUL pair, and the unit after
  int executes = 0;
  HWND owner = nullptr;
  std::vector<std::u16string> texts;  // verb, file, parameters, directory
  bool directoryWasNull = false;
  int showCommand = -1;
  std::vector<UINT> beeps;
  int shellResult = 0;
  BOOL abortOperations = FALSE;  // what the shell writes back: the user said no
  std::vector<std::u16string> boxTexts, boxTitles;
  std::vector<UINT> boxTypes;
  int boxAnswer = IDYES;
};
Recorded g_recorded;

std::u16string textAt(const wchar_t* text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u"<null>";
}

int WINAPI recordFileOperation(LPSHFILEOPSTRUCTW operation) {
  ++g_recorded.fileOperations;
  g_recorded.operation = *operation;
  const auto* p = reinterpret_cast<const char16_t*>(operation->pFrom);
  std::size_t n = 0;
  while (!(p[n] == u'\0' && (n == 0 || p[n - 1] == u'\0'))) ++n;
  g_recorded.pFromMemory.assign(p, n + 2);  // the NUL pair's second NUL, then the terminator
  operation->fAnyOperationsAborted = g_recorded.abortOperations;
  return g_recorded.shellResult;
}

HINSTANCE WINAPI recordExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                               LPCWSTR directory, INT showCommand) {
  ++g_recorded.executes;
  g_recorded.owner = owner;
  g_recorded.texts = {textAt(verb), textAt(file), textAt(parameters), textAt(directory)};
  g_recorded.directoryWasNull = directory == nullptr;
  g_recorded.showCommand = showCommand;
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

BOOL WINAPI recordBeep(UINT type) {
  g_recorded.beeps.push_back(type);
  return TRUE;
}

int WINAPI recordMessageBox(HWND, LPCWSTR text, LPCWSTR title, UINT type) {
  g_recorded.boxTexts.push_back(textAt(text));
  g_recorded.boxTitles.push_back(textAt(title));
  g_recorded.boxTypes.push_back(type);
  return g_recorded.boxAnswer;
}

// Every item exists except those whose path holds "missing".
DWORD WINAPI fakeAttributes(LPCWSTR path) {
  return textAt(path).find(u"missing") == std::u16string::npos ? FILE_ATTRIBUTE_NORMAL
                                                               : INVALID_FILE_ATTRIBUTES;
}

win32::SystemCalls recorder() {
  g_recorded = {};
  win32::SystemCalls calls;
  calls.shFileOperation = &recordFileOperation;
  calls.shellExecute = &recordExecute;
  calls.messageBeep = &recordBeep;
  calls.getFileAttributes = &fakeAttributes;
  calls.messageBox = &recordMessageBox;
  return calls;
}

FileOperationRecord deleteRecord(std::vector<std::u16string> paths, std::uint16_t flags) {
  FileOperationRecord record;
  record.wFunc = FO_DELETE;
  record.pFrom = makePathList(paths);
  record.fFlags = flags;
  return record;
}

TEST(Win32FileOperation, HandsTheShellTheRecordAsFilled) {
  struct Case {
    HWND owner;
    std::uint16_t flags;
    int shellResult;
  };
  // The garbage and folder commands (no owner, undo), the page command (its
  // window, undo without confirmation); the shell's result comes back as it is.
  const Case cases[] = {
      {nullptr, FOF_ALLOWUNDO, 0},
      {reinterpret_cast<HWND>(0x1234), FOF_ALLOWUNDO | FOF_NOCONFIRMATION, 0},
      {nullptr, FOF_ALLOWUNDO, 0x78},
  };
  // Two items, one as a drive root's join makes it (two separators in a row).
  const std::vector<std::u16string> paths = {u"C:\\site\\a b.gif", u"Y:\\\\ゴミ.jpg"};
  for (const Case& c : cases) {
    const win32::SystemCalls calls = recorder();
    g_recorded.shellResult = c.shellResult;
    EXPECT_EQ(win32::fileOperation(c.owner, deleteRecord(paths, c.flags), calls), c.shellResult);
    ASSERT_EQ(g_recorded.fileOperations, 1);
    const SHFILEOPSTRUCTW& op = g_recorded.operation;
    EXPECT_EQ(op.hwnd, c.owner);
    EXPECT_EQ(op.wFunc, static_cast<UINT>(FO_DELETE));
    EXPECT_EQ(g_recorded.pFromMemory,
              std::u16string(u"C:\\site\\a b.gif\0Y:\\\\ゴミ.jpg\0\0\0", 29));
    EXPECT_EQ(op.pTo, nullptr);
    EXPECT_EQ(op.fFlags, c.flags | FOF_WANTNUKEWARNING) << c.flags;
    EXPECT_EQ(op.fAnyOperationsAborted, FALSE);
    EXPECT_EQ(op.hNameMappings, nullptr);
    EXPECT_EQ(op.lpszProgressTitle, nullptr);
  }
}

TEST(Win32FileOperation, AQuestionAnsweredNoIsNoSuccess) {
  const win32::SystemCalls calls = recorder();
  g_recorded.abortOperations = TRUE;
  EXPECT_EQ(win32::fileOperation(nullptr, deleteRecord({u"C:\\site\\a.gif"}, FOF_ALLOWUNDO), calls),
            kOperationCancelled);
}

TEST(Win32FileOperation, RefusesWithoutCallingTheShell) {
  struct Case {
    const char* why;
    FileOperationRecord record;
  };
  FileOperationRecord move = deleteRecord({u"C:\\a.gif"}, FOF_ALLOWUNDO);
  move.wFunc = 0x0001;  // FO_MOVE
  const Case cases[] = {
      {"another operation", move},
      {"no undo: would delete outright", deleteRecord({u"C:\\a.gif"}, FOF_NOCONFIRMATION)},
      {"no item", deleteRecord({}, FOF_ALLOWUNDO)},
  };
  for (const Case& c : cases) {
    const win32::SystemCalls calls = recorder();
    EXPECT_EQ(win32::fileOperation(nullptr, c.record, calls), kOperationFailed) << c.why;
    EXPECT_EQ(g_recorded.fileOperations, 0) << c.why;
    EXPECT_TRUE(g_recorded.boxTexts.empty()) << c.why;
  }
}

// Missing items are named in one box owned by the request's owner. With items
// left it asks about them, and on yes the shell gets only those, asked nothing
// more; with none left it only tells.
TEST(Win32FileOperation, MissingItemsAreNamedInOneBoxAndOnlyTheRestMoveOnYes) {
  struct Case {
    std::vector<std::u16string> paths;
    std::uint16_t flags;
    int answer;
    int result;
    UINT boxType;
    std::u16string title;
    std::u16string handedOver;  // the path list the shell got, with its terminator; empty: none
  };
  const std::u16string a = u"C:\\site\\a.gif", gone = u"C:\\site\\missing.gif", b = u"Y:\\\\b.gif";
  const Case cases[] = {
      {{a, gone, b},
       FOF_ALLOWUNDO,
       IDYES,
       0,
       MB_YESNO | MB_ICONQUESTION,
       u"ゴミファイル削除",
       a + u'\0' + b + u'\0' + u'\0' + u'\0'},
      {{gone, a},
       FOF_ALLOWUNDO | FOF_NOCONFIRMATION,
       IDYES,
       0,
       MB_YESNO | MB_ICONQUESTION,
       u"ゴミファイル削除",
       a + u'\0' + u'\0' + u'\0'},
      {{a, gone},
       FOF_ALLOWUNDO,
       IDNO,
       kOperationCancelled,
       MB_YESNO | MB_ICONQUESTION,
       u"ゴミファイル削除",
       u""},
      {{gone, gone},
       FOF_ALLOWUNDO,
       IDOK,
       kOperationFailed,
       MB_OK | MB_ICONWARNING,
       u"ゴミファイル削除",
       u""},
  };
  for (const Case& c : cases) {
    const win32::SystemCalls calls = recorder();
    g_recorded.boxAnswer = c.answer;
    EXPECT_EQ(win32::fileOperation(nullptr, deleteRecord(c.paths, c.flags), calls), c.result);
    ASSERT_EQ(g_recorded.boxTexts.size(), 1u);
    const std::size_t left =
        c.paths.size() - static_cast<std::size_t>(std::count(c.paths.begin(), c.paths.end(), gone));
    EXPECT_EQ(g_recorded.boxTexts[0],
              missingItemsText(std::vector<std::u16string>(c.paths.size() - left, gone), left));
    EXPECT_EQ(g_recorded.boxTitles[0], c.title);
    EXPECT_EQ(g_recorded.boxTypes[0], c.boxType);
    EXPECT_EQ(g_recorded.fileOperations, c.handedOver.empty() ? 0 : 1);
    if (!c.handedOver.empty()) {
      EXPECT_EQ(g_recorded.pFromMemory, c.handedOver);
      EXPECT_EQ(g_recorded.operation.fFlags, c.flags | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING);
    }
  }
}

// --- Items bound to a folder ---------------------------------------------------------

// A file system of names: a path holding "missing" does not exist, a name
// starting with "link" is a reparse point. Handles are counted, so a test can
// check that each is closed, and each open's sharing is recorded.
struct FakeFolders {
  int open = 0;
  std::vector<std::pair<std::u16string, DWORD>> opens;  // path, sharing
  int openAtShell = -1;                                 // handles open when the shell was called
};
FakeFolders g_folders;

HANDLE WINAPI fakeCreateFile(LPCWSTR path, DWORD, DWORD sharing, LPSECURITY_ATTRIBUTES, DWORD,
                             DWORD flags, HANDLE) {
  const std::u16string text = textAt(path);
  EXPECT_NE(flags & FILE_FLAG_OPEN_REPARSE_POINT, 0u) << utf16ToUtf8(text);
  g_folders.opens.emplace_back(text, sharing);
  if (text.find(u"missing") != std::u16string::npos) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  ++g_folders.open;
  const bool link = text.substr(text.rfind(u'\\') + 1).starts_with(u"link");
  return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(link ? 2 : 1));
}

BOOL WINAPI fakeInformation(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION information) {
  *information = {};
  information->dwFileAttributes =
      handle == reinterpret_cast<HANDLE>(2) ? FILE_ATTRIBUTE_REPARSE_POINT : FILE_ATTRIBUTE_NORMAL;
  return TRUE;
}

BOOL WINAPI fakeClose(HANDLE) {
  --g_folders.open;
  return TRUE;
}

int WINAPI recordFileOperationWithHandles(LPSHFILEOPSTRUCTW operation) {
  g_folders.openAtShell = g_folders.open;
  return recordFileOperation(operation);
}

// Paths that leave the bound folder, climb out of it or pass or are a reparse
// point are named in the box and never handed to the shell; the folders on the
// way to the items handed over are held, without delete sharing, until the
// shell is done.
TEST(Win32FileOperation, ItemsOutsideTheBoundFolderAreNamedAndNeverHandedOver) {
  win32::SystemCalls calls = recorder();
  g_folders = {};
  calls.createFile = &fakeCreateFile;
  calls.getFileInformationByHandle = &fakeInformation;
  calls.closeHandle = &fakeClose;
  calls.shFileOperation = &recordFileOperationWithHandles;
  const std::u16string inside = u"C:\\site\\sub\\a.gif", top = u"C:\\site\\b.gif";
  const std::vector<std::u16string> outside = {u"C:\\site\\linked\\a.gif", u"C:\\site\\link.gif",
                                               u"C:\\site\\..\\other\\a.gif", u"C:\\sitex\\a.gif",
                                               u"C:\\site"};
  const std::u16string gone = u"C:\\site\\missing\\a.gif";
  std::vector<std::u16string> paths = {inside, gone};
  paths.insert(paths.end(), outside.begin(), outside.end());
  paths.push_back(top);
  FileOperationRecord record = deleteRecord(paths, FOF_ALLOWUNDO);
  record.boundFolder = u"C:\\site\\";

  EXPECT_EQ(win32::fileOperation(nullptr, record, calls), 0);
  ASSERT_EQ(g_recorded.boxTexts.size(), 1u);
  EXPECT_EQ(g_recorded.boxTexts[0], missingItemsText({gone}, outside, 2));
  EXPECT_EQ(g_recorded.pFromMemory, inside + u'\0' + top + u'\0' + u'\0' + u'\0');
  EXPECT_EQ(g_folders.openAtShell, 1);  // C:\site\sub, held while the shell works
  EXPECT_EQ(g_folders.open, 0);
  for (const auto& [path, sharing] : g_folders.opens) {
    // Every folder tried on the way, the missing one included, is asked for
    // without delete sharing.
    const bool onTheWay =
        path == u"C:\\site\\sub" || path == u"C:\\site\\linked" || path == u"C:\\site\\missing";
    EXPECT_EQ((sharing & FILE_SHARE_DELETE) == 0, onTheWay) << utf16ToUtf8(path);
  }
}

TEST(Win32Execute, HandsOverEveryArgumentAndAnEmptyDirectoryAsAText) {
  const win32::SystemCalls calls = recorder();
  const HWND owner = reinterpret_cast<HWND>(0x42);
  win32::execute(owner, u"OPEN", u"\"a page.htm\"", u"", u"", SW_SHOW, calls);
  ASSERT_EQ(g_recorded.executes, 1);
  EXPECT_EQ(g_recorded.owner, owner);
  EXPECT_EQ(g_recorded.texts, (std::vector<std::u16string>{u"OPEN", u"\"a page.htm\"", u"", u""}));
  EXPECT_FALSE(g_recorded.directoryWasNull);
  EXPECT_EQ(g_recorded.showCommand, 5);

  win32::execute(nullptr, kOpenVerb, kHtmlEditorPath, u"\"Y:\\\\index.htm\"", u"", SW_SHOW, calls);
  EXPECT_EQ(g_recorded.texts, (std::vector<std::u16string>{u"OPEN", std::u16string(kHtmlEditorPath),
                                                           u"\"Y:\\\\index.htm\"", u""}));
}

TEST(Win32Beep, IsMessageBeepZero) {
  const win32::SystemCalls calls = recorder();
  win32::beep(calls);
  EXPECT_EQ(g_recorded.beeps, std::vector<UINT>{0});
}

// --- Real moves to the recycle bin -------------------------------------------------------

class RecycleBin : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = fs::temp_directory_path() / (std::string("sweepkit-bin-") + info->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    if (const char* trash = std::getenv("SWEEPKIT_TEST_TRASH")) m_trash = trash;
  }
  void TearDown() override { fs::remove_all(m_folder); }

  // A new file of the test's folder, named so that no other test trashes its name.
  fs::path file(const std::string& name) {
    const fs::path path = m_folder / fs::path(utf8ToUtf16(std::string(m_prefix) + name));
    std::ofstream(path) << name;
    return path;
  }
  bool inTrash(const fs::path& path) const {
    return !m_trash.empty() && fs::exists(m_trash / path.filename());
  }
  static std::u16string text(const fs::path& path) { return path.u16string(); }

  const char* m_prefix = "";
  fs::path m_folder;
  fs::path m_trash;
};

TEST_F(RecycleBin, TwoFilesMoveWithUndo) {
  m_prefix = "moved-";
  const fs::path a = file("a.txt"), b = file("ゴミ b.txt");
  const int result = win32::fileOperation(
      nullptr, deleteRecord({text(a), text(b)}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION));
  EXPECT_EQ(result, 0);
  for (const fs::path& moved : {a, b}) {
    EXPECT_FALSE(fs::exists(moved)) << moved;
    if (!m_trash.empty()) {
      EXPECT_TRUE(inTrash(moved)) << moved;
    }
  }
}

// The shell asks before moving unless FOF_NOCONFIRMATION is set. Where nobody
// can answer (Wine with no display, SWEEPKIT_TEST_UNANSWERED_DIALOGS set by
// the script) an unanswered question moves nothing; elsewhere it would wait
// for a person, so the test does not run.
TEST_F(RecycleBin, WithoutNoConfirmationTheShellAsksFirst) {
  if (!std::getenv("SWEEPKIT_TEST_UNANSWERED_DIALOGS")) {
    GTEST_SKIP() << "the shell's question would wait for a person";
  }
  m_prefix = "asked-";
  const fs::path a = file("a.txt");
  EXPECT_EQ(win32::fileOperation(nullptr, deleteRecord({text(a)}, FOF_ALLOWUNDO)),
            kOperationCancelled);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_FALSE(inTrash(a));
}

// The box that names a missing item goes unanswered where nobody can answer
// it, so the items still there stay where they are.
TEST_F(RecycleBin, AMissingItemFailsAndNothingMoves) {
  if (!std::getenv("SWEEPKIT_TEST_UNANSWERED_DIALOGS")) {
    GTEST_SKIP() << "the question about the rest would wait for a person";
  }
  m_prefix = "kept-";
  const fs::path a = file("a.txt"), b = file("b.txt");
  const fs::path missing = m_folder / "no such file.txt";
  for (const auto& items : {std::vector<fs::path>{a, missing, b}, {missing, a}, {a, missing}}) {
    std::vector<std::u16string> paths;
    for (const fs::path& item : items) paths.push_back(text(item));
    EXPECT_NE(
        win32::fileOperation(nullptr, deleteRecord(paths, FOF_ALLOWUNDO | FOF_NOCONFIRMATION)), 0);
    for (const fs::path& kept : {a, b}) {
      EXPECT_TRUE(fs::exists(kept)) << kept;
      EXPECT_FALSE(inTrash(kept)) << kept;
    }
  }
}

// At a drive root the commands join folder and name with two separators in a
// row; the shell takes such a path as it is. SWEEPKIT_TEST_DRIVE_ROOT names an
// otherwise empty drive (under Wine a drive letter mapped to a scratch folder).
TEST_F(RecycleBin, APathWithTwoSeparatorsAtADriveRootMoves) {
  const char* root = std::getenv("SWEEPKIT_TEST_DRIVE_ROOT");
  if (!root) GTEST_SKIP() << "no scratch drive";
  const fs::path onDrive = fs::path(root) / "sweepkit-root-moved.txt";
  std::ofstream(onDrive) << "x";
  ASSERT_TRUE(fs::exists(onDrive));
  const std::u16string joined = utf8ToUtf16(root) + u"\\sweepkit-root-moved.txt";
  EXPECT_EQ(joined.substr(1, 3), u":\\\\");
  EXPECT_EQ(
      win32::fileOperation(nullptr, deleteRecord({joined}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION)), 0);
  EXPECT_FALSE(fs::exists(onDrive));
  if (!m_trash.empty()) {
    EXPECT_TRUE(inTrash(onDrive));
  }
}

// --- Replacing a file, with undo --------------------------------------------------------

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(utf16ToUtf8(entry.path().filename().u16string()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The page as it was goes to the recycle bin, the new bytes take its name, and
// nothing else is left beside it. Undo as the shell does it: the new page
// steps aside, then the very item the replacement recycled comes back.
TEST_F(RecycleBin, AReplacedFileComesBackFromTheBinAsItWas) {
  m_prefix = "replaced-";
  const fs::path page = file("ページ.html");
  std::ofstream(page, std::ios::binary) << "as it was\r\n";

  const win32::Replacement replaced =
      win32::replaceFile(nullptr, text(page), "repaired\r\n", text(m_folder));
  ASSERT_EQ(replaced.result, 0) << utf16ToUtf8(replaced.reason);
  EXPECT_EQ(contentOf(page), "repaired\r\n");
  EXPECT_EQ(namesIn(m_folder), std::vector<std::string>{"replaced-ページ.html"});
  EXPECT_TRUE(inTrash(page));
  ASSERT_EQ(replaced.recycled.size(), std::size_t{1});
  EXPECT_EQ(replaced.recycled.front().originalPath, text(page));
  // The name is taken by the new page: nothing is put back over it.
  EXPECT_EQ(win32::restoreRecycledItem(replaced.recycled.front()).status,
            RestoreStatus::OriginTaken);
  EXPECT_EQ(contentOf(page), "repaired\r\n");

  fs::rename(page, m_folder / "aside.tmp");
  EXPECT_EQ(win32::restoreRecycledItem(replaced.recycled.front()).status, RestoreStatus::Restored);
  EXPECT_EQ(contentOf(page), "as it was\r\n");
  // Gone from the bin with it: a second restore finds nothing to put back.
  fs::remove(page);
  EXPECT_EQ(win32::restoreRecycledItem(replaced.recycled.front()).status, RestoreStatus::Failed);
  EXPECT_FALSE(fs::exists(page));
}

// Two items recycled from one path: where the bin keeps no records of its own
// and shows their times to the minute only, which is newer is unknown, and
// undo puts neither back rather than perhaps the older one.
TEST_F(RecycleBin, ItemsFromOnePathThatCannotBeToldApartStayInTheBin) {
  m_prefix = "twice-";
  const fs::path page = file("a.html");
  for (const char* content : {"older", "newer"}) {
    std::ofstream(page, std::ios::binary) << content;
    ASSERT_EQ(win32::fileOperation(nullptr,
                                   deleteRecord({text(page)}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION)),
              0);
  }
  const std::vector<win32::RecycledItem> items = win32::recycledItems({text(page)});
  ASSERT_EQ(items.size(), std::size_t{2});
  if (!items.front().recordPath.empty()) GTEST_SKIP() << "the bin keeps its own records";
  if (items[0].recycledWhen != items[1].recycledWhen) GTEST_SKIP() << "a minute passed between";
  const RestoreOutcome restore = win32::restoreFromRecycleBin(text(page));
  EXPECT_EQ(restore.status, RestoreStatus::Failed);
  EXPECT_FALSE(restore.reason.empty());
  EXPECT_EQ(win32::restoreRecycledItem(items.front()).status, RestoreStatus::Failed);
  EXPECT_FALSE(fs::exists(page));
}

// A request that cannot be carried out changes nothing and leaves no new file.
TEST_F(RecycleBin, AReplacementRefusedChangesNothing) {
  m_prefix = "refused-";
  const fs::path page = file("a.html");
  fs::create_directories(m_folder / "sub");
  const struct {
    std::u16string path, boundFolder;
    std::u16string reason;
  } cases[] = {
      {text(m_folder / "none.html"), text(m_folder), u"ファイルがありません。"},
      {text(page), text(m_folder / "sub"), std::u16string(kOutsideFolderReason)},
      {text(m_folder / "sub" / ".." / page.filename()), text(m_folder),
       std::u16string(kOutsideFolderReason)},
      {text(m_folder / "sub"), text(m_folder), u"ファイルではありません。"},
  };
  for (const auto& c : cases) {
    const win32::Replacement replaced = win32::replaceFile(nullptr, c.path, "new", c.boundFolder);
    EXPECT_NE(replaced.result, 0) << utf16ToUtf8(c.path);
    EXPECT_EQ(replaced.reason, c.reason) << utf16ToUtf8(c.path);
    EXPECT_EQ(contentOf(page), "a.html");
    EXPECT_EQ(namesIn(m_folder), (std::vector<std::string>{"refused-a.html", "sub"}));
    EXPECT_FALSE(inTrash(page));
  }
}

// --- Undo from the recycle bin ---------------------------------------------------------

// A recycled item as the recycle bin keeps it, made by hand in the user's
// folder of drive Y:'s recycle bin: the item "$R<id>.gif" and its record.
void recycleByHand(const std::u16string& original, std::string_view content, std::uint64_t time,
                   const std::string& id) {
  const std::optional<std::u16string> folder = win32::recycleBinFolder(original);
  ASSERT_TRUE(folder);
  const fs::path bin(reinterpret_cast<const wchar_t*>(folder->c_str()));
  fs::create_directories(bin);
  std::ofstream(bin / ("$R" + id + ".gif"), std::ios::binary) << content;
  std::string record;
  const auto put = [&record](std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) record.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  put(2, 8);
  put(content.size(), 8);
  put(time, 8);
  put(original.size() + 1, 4);
  for (char16_t unit : original) put(unit, 2);
  put(0, 2);
  std::ofstream(bin / ("$I" + id + ".gif"), std::ios::binary) << record;
}

TEST(Win32RecycleBin, TheNewestItemGoesBackWithItsRecordButNeverOverATakenName) {
  const fs::path site = L"Y:\\undo";
  fs::remove_all(site);
  fs::create_directories(site);
  const std::u16string original = u"Y:\\undo\\a.gif";
  recycleByHand(original, "older", 100, "OLD001");
  recycleByHand(original, "newer", 200, "NEW001");
  std::ofstream(site / "a.gif", std::ios::binary) << "taken";

  EXPECT_EQ(win32::restoreFromRecycleBin(original).status, RestoreStatus::OriginTaken);
  fs::remove(site / "a.gif");
  EXPECT_EQ(win32::restoreFromRecycleBin(original).status, RestoreStatus::Restored);
  std::ifstream back(site / "a.gif", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "newer");
  const fs::path bin(reinterpret_cast<const wchar_t*>(win32::recycleBinFolder(original)->c_str()));
  EXPECT_FALSE(fs::exists(bin / "$INEW001.gif"));
  EXPECT_TRUE(fs::exists(bin / "$IOLD001.gif"));

  EXPECT_EQ(win32::restoreFromRecycleBin(u"Y:\\undo\\never.gif").status, RestoreStatus::Failed);
  back.close();
  fs::remove_all(site);
  fs::remove_all(bin);
}

}  // namespace
}  // namespace sweepkit::shell
