/*
 * Exercises trash moves, undo, page replacement, message texts and launching against real files in
 * a temporary home. RecordingShell stands in for the dialogs and the launcher: it stores what was
 * asked and answers with flags the test sets, so a test can compare the questions, the errors and
 * the files left on disk. deleteRecord builds the request for fileOperation, whose result is 0 on
 * success, kOperationCancelled after a no, or another non-zero value. The tests of swapped folders
 * change a path after a first step has looked at it, then search both sides for stray writes.
 */
#include "sweepkit/shell/posix_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sweepkit/shell/desktop_opener.h"
#include "sweepkit/shell/message_box.h"
#include "sweepkit/shell/missing_items.h"
#include "sweepkit/shell/path_list.h"
#include "sweepkit/shell/replace_within.h"
#include "sweepkit/shell/trash.h"
#include "sweepkit/system_reason.h"
#include "sweepkit/text.h"
#include "temp_home.h"

namespace sweepkit::shell {
namespace {

// A PosixShell whose dialogs and launcher only record what they were asked.
class RecordingShell {
 public:
  // The callbacks capture this, so the object must stay where it was built; a copy would still
  // record into the first one. They read m_answer and m_launchWorks when called, so a test may set
  // these after construction.
  RecordingShell() {
    m_shell.setConfirmer([this](QWidget*, const std::vector<std::u16string>& items) {
      m_questions.push_back(items);
      return m_answer;
    });
    m_shell.setErrorReporter(
        [this](QWidget*, const std::u16string& message) { m_errors.push_back(message); });
    // Recorded apart from m_questions, so that a test can tell which of the two boxes was shown.
    m_shell.setMissingItemsAsker([this](QWidget*, const std::u16string& question) {
      m_missingQuestions.push_back(question);
      return m_answer;
    });
    m_shell.setLauncher([this](const std::vector<std::string>& argv, LaunchFailure onFailure) {
      m_launches.push_back(argv);
      m_onFailure = std::move(onFailure);
      return m_launchWorks;
    });
  }

  PosixShell m_shell;
  // The one answer given to both the plain confirmation and the question about missing items.
  bool m_answer = true;
  bool m_launchWorks = true;
  std::vector<std::vector<std::u16string>> m_questions;
  std::vector<std::u16string> m_errors;
  std::vector<std::u16string> m_missingQuestions;
  std::vector<std::vector<std::string>> m_launches;
  // Kept from the last launch; the tests here do not call it.
  LaunchFailure m_onFailure;
};

// Builds a delete request from native byte paths. The bound folder and its identity stay at their
// defaults; tests that need them set them on the returned record.
FileOperationRecord deleteRecord(const std::vector<std::string>& nativePaths, std::uint16_t flags) {
  std::vector<std::u16string> paths;
  for (const std::string& path : nativePaths) paths.push_back(fromNativeName(path));
  FileOperationRecord record;
  record.wFunc = FO_DELETE;
  record.pFrom = makePathList(paths);
  record.fFlags = flags;
  return record;
}

// Searches for the converted name, as a name with bytes that are not UTF-8 has no direct UTF-16
// spelling to look for.
bool mentions(const std::u16string& message, const std::string& nativePath) {
  return message.find(fromNativeName(nativePath)) != std::u16string::npos;
}

// One item is named by its last path part, also when the path ends in a slash, with newline and
// tab shown as visible symbols. From two items on the text holds just the count, so twelve equal
// paths count as 12.
TEST(ConfirmationText, NamesTheOneItemOrCountsThem) {
  const std::pair<std::vector<std::u16string>, std::u16string> cases[] = {
      {{u"/site/ゴミ.gif"}, u"「ゴミ.gif」をゴミ箱に移動しますか?"},
      {{u"/site/sub/"}, u"「sub」をゴミ箱に移動しますか?"},
      {{u"/site/new\nline\t.gif"}, u"「new␊line␉.gif」をゴミ箱に移動しますか?"},
      {{u"/site/a.gif", u"/site/b.gif"}, u"2 個の項目をゴミ箱に移動しますか?"},
      {std::vector<std::u16string>(12, u"/x"), u"12 個の項目をゴミ箱に移動しますか?"},
  };
  for (const auto& [items, question] : cases) {
    EXPECT_EQ(confirmationText(items), question) << utf16ToUtf8(question);
  }
}

TEST(PosixShellFileOperation, MovesEveryItemOfTheList) {
  TempHome home;
  RecordingShell recording;
  ASSERT_TRUE(writeFile(home.site() + "/a.gif", "a"));
  ASSERT_EQ(::mkdir((home.site() + "/sub").c_str(), 0755), 0);
  ASSERT_TRUE(writeFile(home.site() + "/sub/b.gif", "b"));

  const int result = recording.m_shell.fileOperation(
      deleteRecord({home.site() + "/a.gif", home.site() + "/sub"}, FOF_ALLOWUNDO));
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(exists(home.site() + "/a.gif"));
  EXPECT_FALSE(exists(home.site() + "/sub"));
  // The folder moves as one entry: b.gif inside it gets no name of its own in the trash.
  EXPECT_EQ(namesIn(home.trash() + "/files"), (std::vector<std::string>{"a.gif", "sub"}));
  EXPECT_EQ(readTrashInfo(home.trash() + "/info/sub.trashinfo")["Path"], home.site() + "/sub");
  ASSERT_EQ(recording.m_questions.size(), 1u);
  EXPECT_EQ(recording.m_questions[0].size(), 2u);
  EXPECT_TRUE(recording.m_errors.empty());
}

TEST(PosixShellFileOperation, ConfirmationIsAskedUnlessSwitchedOff) {
  struct Case {
    std::uint16_t flags;
    bool answer;
    bool asked;
    int result;
  };
  // The last row pairs a no with success: the answer would cancel the move if the question were
  // asked, so 0 shows that it was skipped.
  const Case cases[] = {
      {FOF_ALLOWUNDO, true, true, 0},
      {FOF_ALLOWUNDO, false, true, kOperationCancelled},
      {FOF_ALLOWUNDO | FOF_NOCONFIRMATION, false, false, 0},
  };
  for (const Case& c : cases) {
    TempHome home;
    RecordingShell recording;
    recording.m_answer = c.answer;
    ASSERT_TRUE(writeFile(home.site() + "/a.gif", "a"));
    const std::string row =
        "flags " + std::to_string(c.flags) + ", answer " + std::to_string(c.answer);

    EXPECT_EQ(recording.m_shell.fileOperation(deleteRecord({home.site() + "/a.gif"}, c.flags)),
              c.result)
        << row;
    EXPECT_EQ(recording.m_questions.size(), c.asked ? 1u : 0u) << row;
    if (c.asked && !recording.m_questions.empty()) {
      EXPECT_EQ(recording.m_questions[0],
                std::vector<std::u16string>{fromNativeName(home.site() + "/a.gif")})
          << row;
    }
    // The file is gone just when the result is 0; a cancelled move leaves it in place.
    EXPECT_EQ(exists(home.site() + "/a.gif"), c.result != 0) << row;
    EXPECT_TRUE(recording.m_errors.empty()) << row;
  }
}

TEST(PosixShellFileOperation, RefusedRequestsMoveNothingAndAskNothing) {
  TempHome home;
  const std::string kept = home.site() + "/kept.gif";
  const std::string missing = home.site() + "/missing.gif";
  ASSERT_TRUE(writeFile(kept, "k"));
  struct Case {
    const char* what;
    FileOperationRecord record;
    bool reported;  // the error reporter names the missing item
  };
  // A request with another function code must be turned down even though its path list and flags
  // would do for a delete.
  FileOperationRecord move = deleteRecord({kept}, FOF_ALLOWUNDO);
  move.wFunc = 0x0001;
  FileOperationRecord empty = deleteRecord({}, FOF_ALLOWUNDO);
  // Two kinds of nothing: empty has the list that makePathList builds from no paths, blank has no
  // characters at all.
  FileOperationRecord blank = empty;
  blank.pFrom.clear();
  // FOF_NOCONFIRMATION without FOF_ALLOWUNDO asks for a deletion with no way back, so the second
  // row must fail and keep the file.
  const Case cases[] = {
      {"not a delete", move, false},
      {"delete without undo", deleteRecord({kept}, FOF_NOCONFIRMATION), false},
      {"empty list", empty, false},
      {"empty text", blank, false},
      {"the only item missing", deleteRecord({missing}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION), true},
  };
  for (const Case& c : cases) {
    RecordingShell recording;
    EXPECT_NE(recording.m_shell.fileOperation(c.record), 0) << c.what;
    EXPECT_TRUE(recording.m_questions.empty()) << c.what;
    EXPECT_EQ(readFile(kept), "k") << c.what;
    ASSERT_EQ(recording.m_errors.size(), c.reported ? 1u : 0u) << c.what;
    if (c.reported) {
      EXPECT_TRUE(mentions(recording.m_errors[0], missing)) << c.what;
    }
    // With nothing left to move there is nothing to ask, so the missing item goes to the error
    // reporter instead.
    EXPECT_TRUE(recording.m_missingQuestions.empty()) << c.what;
  }
  // Checked after the loop: none of the requests got as far as creating the trash folder.
  EXPECT_FALSE(exists(home.trash()));
}

// Missing items are named in one box that asks about the rest; the rest move
// only on yes, and no other question follows, whatever the flags.
TEST(PosixShellFileOperation, MissingItemsAreNamedAndTheRestMoveOnlyOnYes) {
  const std::uint16_t flagRows[] = {FOF_ALLOWUNDO, FOF_ALLOWUNDO | FOF_NOCONFIRMATION};
  for (const std::uint16_t flags : flagRows) {
    for (const bool answer : {false, true}) {
      TempHome home;
      RecordingShell recording;
      recording.m_answer = answer;
      const std::string a = home.site() + "/a.gif", b = home.site() + "/b.gif";
      const std::string gone = home.site() + "/gone.gif";
      ASSERT_TRUE(writeFile(a, "a"));
      ASSERT_TRUE(writeFile(b, "b"));
      const std::string row =
          "flags " + std::to_string(flags) + ", answer " + std::to_string(answer);

      // The missing path stands between the two good ones, so the operation must go on past it to
      // reach b.gif.
      EXPECT_EQ(recording.m_shell.fileOperation(deleteRecord({a, gone, b}, flags)),
                answer ? 0 : kOperationCancelled)
          << row;
      ASSERT_EQ(recording.m_missingQuestions.size(), 1u) << row;
      EXPECT_EQ(recording.m_missingQuestions[0],
                u"次の項目が見つかりません。\n「" + fromNativeName(gone) +
                    u"」\n\n残りの 2 個の項目をゴミ箱に移動しますか?")
          << row;
      // The box about missing items takes the place of the plain confirmation, also for the flags
      // that leave the confirmation on.
      EXPECT_TRUE(recording.m_questions.empty()) << row;
      EXPECT_TRUE(recording.m_errors.empty()) << row;
      EXPECT_EQ(exists(a), !answer) << row;
      EXPECT_EQ(exists(b), !answer) << row;
      const std::vector<std::string> trashed =
          answer ? std::vector<std::string>{"a.gif", "b.gif"} : std::vector<std::string>{};
      EXPECT_EQ(namesIn(home.trash() + "/files"), trashed) << row;
    }
  }
}

TEST(MissingItemsText, NamesAFewAndCountsTheRest) {
  EXPECT_EQ(missingItemsText({u"/s/a.gif", u"/s/b c.gif"}, 0),
            u"次の項目が見つかりません。\n「/s/a.gif」\n「/s/b c.gif」");
  std::vector<std::u16string> many;
  // Far more names than a box holds: 0 to 14 are shown and 2502 - 15 = 2487 are counted.
  for (int i = 0; i < 2502; ++i) many.push_back(u"/s/" + utf8ToUtf16(std::to_string(i)));
  const std::u16string text = missingItemsText(many, 3);
  // A line break before each of 15 names, before the count, and two before the question.
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 15 + 1 + 2);
  EXPECT_NE(text.find(u"\n「/s/14」\n…ほか 2487 件\n\n残りの 3 個の"), std::u16string::npos);
  // The closing bracket is part of the search, so this means the whole name /s/15 and not the
  // start of a longer one.
  EXPECT_EQ(text.find(u"/s/15」"), std::u16string::npos);
  // The whole text fits the lines a box shows, so the question is never cut off.
  EXPECT_LE(std::count(text.begin(), text.end(), u'\n') + 1, kMaxShownLines);
}

// Items under the bound folder whose path now leaves it are named in the one
// box with the missing ones and never moved; the rest move only on yes.
TEST(PosixShellFileOperation, ItemsOutsideTheBoundFolderAreNamedAndNeverMoved) {
  for (const bool answer : {false, true}) {
    TempHome home;
    RecordingShell recording;
    recording.m_answer = answer;
    const std::string site = home.site(), outside = home.root() + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(outside + "/junk.bin", "precious"));
    ASSERT_TRUE(writeFile(site + "/a.gif", "a"));
    // outside is a sibling of the site, so a relative link made in the site reaches it through the
    // parent folder.
    ASSERT_EQ(::symlink("../outside", (site + "/sub").c_str()), 0);
    // Both paths begin with the site's own path, so comparing text alone would let them pass: one
    // leaves through the link, the other through its dot-dot part.
    const std::string through = site + "/sub/junk.bin", climbing = site + "/../outside/junk.bin";
    const std::string gone = site + "/gone.gif";
    FileOperationRecord record =
        deleteRecord({site + "/a.gif", through, gone, climbing}, FOF_ALLOWUNDO);
    record.boundFolder = fromNativeName(site);

    EXPECT_EQ(recording.m_shell.fileOperation(record), answer ? 0 : kOperationCancelled);
    ASSERT_EQ(recording.m_missingQuestions.size(), 1u);
    // The missing item and the outside ones form separate groups, the outside ones in request
    // order. The 1 is what remains to move: a.gif.
    EXPECT_EQ(recording.m_missingQuestions[0],
              missingItemsText({fromNativeName(gone)},
                               {fromNativeName(through), fromNativeName(climbing)}, 1));
    EXPECT_TRUE(recording.m_questions.empty());
    EXPECT_EQ(readFile(outside + "/junk.bin"), "precious");
    EXPECT_EQ(exists(site + "/a.gif"), !answer);
    EXPECT_EQ(namesIn(home.trash() + "/files"),
              answer ? std::vector<std::string>{"a.gif"} : std::vector<std::string>{});
  }
}

// The bound folder itself swapped after its identity was taken, for a link to
// a folder outside or for another folder, each holding a file of the same
// name: the item is named as outside, nothing moves and nothing is replaced.
// Unswapped, the same identity lets the item move.
TEST(PosixShellFileOperation, ABoundFolderSwappedSinceItsIdentityMovesNothing) {
  // These run after the site was renamed away, so its path is free to take. An ASSERT in such a
  // lambda leaves just the lambda, not the test.
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> swaps = {
      {"for a link outside",
       [](const std::string& site) { ASSERT_EQ(::symlink("outside", site.c_str()), 0); }},
      {"for another folder",
       [](const std::string& site) {
         ASSERT_EQ(::mkdir(site.c_str(), 0755), 0);
         ASSERT_TRUE(writeFile(site + "/junk.bin", "other"));
       }},
  };
  for (const auto& [name, swap] : swaps) {
    SCOPED_TRACE(name);
    TempHome home;
    RecordingShell recording;
    const std::string site = home.site(), outside = home.root() + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(outside + "/junk.bin", "precious"));
    ASSERT_TRUE(writeFile(site + "/junk.bin", "junk"));
    const std::optional<FolderIdentity> identity =
        recording.m_shell.folderIdentity(fromNativeName(site));
    ASSERT_TRUE(identity);
    ASSERT_EQ(::rename(site.c_str(), (site + ".moved").c_str()), 0);
    swap(site);
    // What the path shows after the swap: precious through the link, other in the new folder. It
    // must read the same after the refused calls.
    const std::string swapped = readFile(site + "/junk.bin").value_or("");

    FileOperationRecord record = deleteRecord({site + "/junk.bin"}, FOF_ALLOWUNDO);
    record.boundFolder = fromNativeName(site);
    record.boundIdentity = identity;
    // The one item is outside, so nothing is left to ask about: the result is a failure with an
    // error, not a cancelled operation.
    EXPECT_EQ(recording.m_shell.fileOperation(record), kOperationFailed);
    EXPECT_EQ(recording.m_errors, std::vector<std::u16string>{missingItemsText(
                                      {}, {fromNativeName(site + "/junk.bin")}, 0)});
    // Replacing a page is bound by the same folder and identity. With a real folder swapped in,
    // the path holds no link and opens a file, so the identity is what tells the two folders
    // apart.
    EXPECT_EQ(recording.m_shell.replaceFile(nullptr, fromNativeName(site + "/junk.bin"), "new",
                                            record.boundFolder, identity),
              kOperationFailed);
    ASSERT_EQ(recording.m_errors.size(), 2u);
    EXPECT_NE(recording.m_errors[1].find(kOutsideFolderReason), std::u16string::npos);
    EXPECT_TRUE(recording.m_questions.empty() && recording.m_missingQuestions.empty());
    EXPECT_EQ(readFile(site + "/junk.bin"), swapped);
    EXPECT_EQ(readFile(outside + "/junk.bin"), "precious");
    EXPECT_EQ(namesIn(site), std::vector<std::string>{"junk.bin"});
    EXPECT_FALSE(exists(home.trash()));

    // The folder surveyed back at its path: the same identity moves the item.
    ASSERT_EQ(::rename(site.c_str(), (site + ".swapped").c_str()), 0);
    // In the link case the rename above moved the link itself, not the folder it leads to. After
    // this one the path names the folder whose identity was taken.
    ASSERT_EQ(::rename((site + ".moved").c_str(), site.c_str()), 0);
    // The record is reused unchanged, so success here shows that the refusal came from the swap
    // and not from the request.
    EXPECT_EQ(recording.m_shell.fileOperation(record), 0);
    EXPECT_EQ(namesIn(home.trash() + "/files"), std::vector<std::string>{"junk.bin"});
    EXPECT_EQ(readFile(home.trash() + "/files/junk.bin"), "junk");
    EXPECT_EQ(readFile(outside + "/junk.bin"), "precious");
  }
}

TEST(MissingItemsText, OutsideItemsHaveTheirOwnHeadingAndShareTheNames) {
  EXPECT_EQ(missingItemsText({}, {u"/s/l/a.gif"}, 2),
            u"次の項目はフォルダの外にあるか、リンクを経由するため移動しません。\n「/s/l/a.gif」"
            u"\n\n残りの 2 個の項目をゴミ箱に移動しますか?");
  std::vector<std::u16string> missing, outside;
  for (int i = 0; i < 100; ++i) {
    missing.push_back(u"/s/m" + utf8ToUtf16(std::to_string(i)));
    outside.push_back(u"/s/o" + utf8ToUtf16(std::to_string(i)));
  }
  struct Case {
    std::size_t missing, outside;
    // The text after the name matters too: a count, the next heading or the blank line before the
    // question shows that the group ends there.
    std::u16string lastMissing, lastOutside;  // the last named of each group; empty: none
  };
  // In the first row 14 names are shared evenly: 7 are shown in both groups (0 to 6) and 100 - 7 =
  // 93 counted. In the second the two missing names use 2 of the 14, which leaves 12 for the
  // outside group (0 to 11) and 88 counted. The third row is the same with the groups exchanged.
  const Case cases[] = {
      {100, 100, u"/s/m6」\n…ほか 93 件", u"/s/o6」\n…ほか 93 件"},
      {2, 100, u"/s/m1」\n次の", u"/s/o11」\n…ほか 88 件"},
      {100, 2, u"/s/m11」\n…ほか 88 件", u"/s/o1」\n\n"},
  };
  for (const Case& c : cases) {
    const std::u16string text =
        missingItemsText({missing.begin(), missing.begin() + static_cast<long>(c.missing)},
                         {outside.begin(), outside.begin() + static_cast<long>(c.outside)}, 1);
    EXPECT_NE(text.find(c.lastMissing), std::u16string::npos) << utf16ToUtf8(text);
    EXPECT_NE(text.find(c.lastOutside), std::u16string::npos) << utf16ToUtf8(text);
    // With 100 and 100 that is two headings, 14 names, two counts, a blank line and the question:
    // 20 lines.
    EXPECT_LE(std::count(text.begin(), text.end(), u'\n') + 1, kMaxShownLines) << utf16ToUtf8(text);
  }
}

TEST(PosixShellFileOperation, ItemThatCannotMoveStaysAndIsReported) {
  TempHome home;
  RecordingShell recording;
  ASSERT_EQ(::mkdir((home.root() + "/data").c_str(), 0700), 0);
  ASSERT_TRUE(writeFile(home.trash(), "a file standing where the trash folder should be"));
  // The lone byte \x83 is not valid UTF-8, so the name must get through both the failed move and
  // the message unharmed.
  const std::string name = home.site() + "/\xE3\x82\xB4\xE3\x83\x9F x\x83.gif";
  ASSERT_TRUE(writeFile(name, "stays"));

  EXPECT_EQ(recording.m_shell.fileOperation(deleteRecord({name}, FOF_ALLOWUNDO)), kOperationFailed);
  EXPECT_EQ(readFile(name), "stays");
  ASSERT_EQ(recording.m_errors.size(), 1u);
  EXPECT_TRUE(mentions(recording.m_errors[0], name));
  // The system's reason is given in Japanese too.
  EXPECT_EQ(recording.m_errors[0].find(u"directory"), std::u16string::npos)
      << utf16ToUtf8(recording.m_errors[0]);
}

// The last move goes back: a file and a folder with what it holds, each
// .trashinfo with it; a name taken again stays in the trash and is named.
TEST(PosixShellUndo, PutsTheLastMoveBackButNeverOverATakenName) {
  TempHome home;
  RecordingShell recording;
  const std::string site = home.site();
  // A separate, earlier move: the undo below must leave it in the trash.
  ASSERT_TRUE(writeFile(site + "/old.txt", "first move"));
  ASSERT_EQ(recording.m_shell.fileOperation(
                deleteRecord({site + "/old.txt"}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION)),
            0);
  ASSERT_EQ(::mkdir((site + "/sub").c_str(), 0755), 0);
  ASSERT_TRUE(writeFile(site + "/sub/inner.gif", "inner"));
  ASSERT_TRUE(writeFile(site + "/\xE3\x83\xA8 x\x83.jpg", "picture"));
  ASSERT_TRUE(writeFile(site + "/taken.png", "old"));
  const std::vector<std::string> batch = {site + "/sub", site + "/\xE3\x83\xA8 x\x83.jpg",
                                          site + "/taken.png"};
  ASSERT_EQ(
      recording.m_shell.fileOperation(deleteRecord(batch, FOF_ALLOWUNDO | FOF_NOCONFIRMATION)), 0);
  // The name is taken again before the undo, so one of the three items cannot return.
  ASSERT_TRUE(writeFile(site + "/taken.png", "new"));

  ASSERT_TRUE(recording.m_shell.canUndoLastMove());
  const UndoOutcome outcome = recording.m_shell.undoLastMove(nullptr);
  EXPECT_EQ(outcome.restored.size(), 2u);
  ASSERT_EQ(outcome.left.size(), 1u);
  EXPECT_EQ(readFile(site + "/sub/inner.gif"), "inner");
  EXPECT_EQ(readFile(site + "/\xE3\x83\xA8 x\x83.jpg"), "picture");
  EXPECT_EQ(readFile(site + "/taken.png"), "new");
  EXPECT_FALSE(exists(site + "/old.txt"));  // an earlier move is not undone
  EXPECT_EQ(namesIn(home.trash() + "/files"), (std::vector<std::string>{"old.txt", "taken.png"}));
  // The .trashinfo files of the two restored items are gone; the two left match the names in the
  // files folder.
  EXPECT_EQ(namesIn(home.trash() + "/info"),
            (std::vector<std::string>{"old.txt.trashinfo", "taken.png.trashinfo"}));
  ASSERT_EQ(recording.m_errors.size(), 1u);
  EXPECT_TRUE(mentions(recording.m_errors[0], site + "/taken.png"));

  // The item left is still the last move: freed, its name takes it back.
  ASSERT_EQ(::unlink((site + "/taken.png").c_str()), 0);
  // The second undo handles just the item left over, so one is restored. It does not go on to
  // old.txt from the first move, and canUndoLastMove turns false although that file is still in
  // the trash.
  EXPECT_EQ(recording.m_shell.undoLastMove(nullptr).restored.size(), 1u);
  EXPECT_EQ(readFile(site + "/taken.png"), "old");
  EXPECT_FALSE(recording.m_shell.canUndoLastMove());
}

// The trash emptied, or the folder gone since: the item stays and the reason is given.
TEST(PosixShellUndo, WhatCannotGoBackIsReported) {
  TempHome home;
  RecordingShell recording;
  const std::string folder = home.site() + "/gone";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(writeFile(folder + "/a.gif", "a"));
  ASSERT_EQ(recording.m_shell.fileOperation(
                deleteRecord({folder + "/a.gif"}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION)),
            0);
  // rmdir succeeds because the move emptied the folder. The original path then has no parent to
  // return to.
  ASSERT_EQ(::rmdir(folder.c_str()), 0);

  const UndoOutcome outcome = recording.m_shell.undoLastMove(nullptr);
  EXPECT_TRUE(outcome.restored.empty());
  EXPECT_EQ(namesIn(home.trash() + "/files"), std::vector<std::string>{"a.gif"});
  ASSERT_EQ(recording.m_errors.size(), 1u);
  EXPECT_NE(recording.m_errors[0].find(u"元のフォルダがありません。"), std::u16string::npos);
}

// A replaced file: the old one in the trash with its permissions kept for
// the new; undo frees the name only while the new file is as written.
TEST(PosixShellReplaceFile, TheOldFileGoesToTheTrashAndComesBackOnUndo) {
  TempHome home;
  RecordingShell recording;
  const std::string site = home.site();
  const std::u16string folder = fromNativeName(site);
  ASSERT_TRUE(writeFile(site + "/a.html", "old"));
  // 0640 differs from the 0644 that a new file commonly gets under umask 022, so the check below
  // can tell whether the mode was carried over.
  ASSERT_EQ(::chmod((site + "/a.html").c_str(), 0640), 0);
  ASSERT_EQ(recording.m_shell.replaceFile(nullptr, fromNativeName(site + "/a.html"), "new", folder),
            0);
  EXPECT_EQ(readFile(site + "/a.html"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((site + "/a.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(readFile(home.trash() + "/files/a.html"), "old");
  ASSERT_TRUE(recording.m_shell.canUndoLastMove());
  // Undo has two parts here: the new file goes to the trash to free the name, and the old one
  // comes back. Just the old one counts as restored.
  EXPECT_EQ(recording.m_shell.undoLastMove(nullptr).restored.size(), 1u);
  EXPECT_EQ(readFile(site + "/a.html"), "old");
  EXPECT_EQ(readFile(home.trash() + "/files/a.2.html"), "new");  // moved in while the old was there
  EXPECT_TRUE(recording.m_errors.empty());

  // Changed after the repair, the new file is never put aside: the undo names the place taken.
  ASSERT_EQ(recording.m_shell.replaceFile(nullptr, fromNativeName(site + "/a.html"), "new", folder),
            0);
  // The content no longer equals what replaceFile wrote, so putting it aside would take away a
  // later edit.
  ASSERT_TRUE(writeFile(site + "/a.html", "edited"));
  EXPECT_TRUE(recording.m_shell.undoLastMove(nullptr).restored.empty());
  EXPECT_EQ(readFile(site + "/a.html"), "edited");
  ASSERT_EQ(recording.m_errors.size(), 1u);
  EXPECT_TRUE(mentions(recording.m_errors[0], site + "/a.html"));

  // Neither a missing file nor one outside the folder is replaced.
  EXPECT_EQ(
      recording.m_shell.replaceFile(nullptr, fromNativeName(site + "/none.html"), "x", folder),
      kOperationFailed);
  ASSERT_TRUE(writeFile(home.root() + "/outside.html", "outside"));
  EXPECT_EQ(recording.m_shell.replaceFile(nullptr, fromNativeName(home.root() + "/outside.html"),
                                          "x", folder),
            kOperationFailed);
  EXPECT_EQ(readFile(home.root() + "/outside.html"), "outside");
  // One from the undo and one from each of the two refused replacements.
  EXPECT_EQ(recording.m_errors.size(), 3u);
}

// A folder on the way swapped after the file was reached: for a link to a
// folder outside, or for another folder. The replacement is refused, nothing is
// written anywhere (no new file beside either page, none outside), and every
// file stays as it was; a path through a link from the start is refused too.
TEST(ReplaceWithin, AFolderSwappedOnTheWayRefusesAndWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(const std::string& site, const std::string& outside)> swap;
    std::u16string reason;
  };
  // Renames the real folder instead of deleting it, so that the test can look at the page in it
  // afterwards.
  const auto aside = [](const std::string& site) {
    ASSERT_EQ(::rename((site + "/sub").c_str(), (site + "/sub.moved").c_str()), 0);
  };
  const std::vector<Case> cases = {
      {"for a link outside",
       [&](const std::string& site, const std::string&) {
         aside(site);
         ASSERT_EQ(::symlink("../outside", (site + "/sub").c_str()), 0);
       },
       std::u16string(kOutsideFolderReason)},
      {"for another folder",
       [&](const std::string& site, const std::string&) {
         aside(site);
         ASSERT_EQ(::mkdir((site + "/sub").c_str(), 0755), 0);
         ASSERT_TRUE(writeFile(site + "/sub/a.html", "other"));
       },
       u"フォルダが入れ替わったため書き換えません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    const std::string site = home.site(), outside = home.root() + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((site + "/sub").c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(site + "/sub/a.html", "old"));
    // The callback runs inside replaceWithin, before the page is replaced, so the swap falls into
    // the gap between finding the file and writing it.
    const ReplaceOutcome outcome =
        replaceWithin(site, site + "/sub/a.html", "new", [&] { c.swap(site, outside); });
    EXPECT_FALSE(outcome.replaced);
    // The two swaps have different reasons: a path that leaves the site, and a folder that is
    // inside it but not the same one.
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_TRUE(namesIn(outside).empty());
    // A new file prepared beside the page would show up here, in the folder that was moved away.
    EXPECT_EQ(namesIn(site + "/sub.moved"), std::vector<std::string>{"a.html"});
    EXPECT_EQ(readFile(site + "/sub.moved/a.html"), "old");
    EXPECT_FALSE(exists(home.trash()));
  }

  TempHome home;
  const std::string site = home.site(), outside = home.root() + "/outside";
  ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
  ASSERT_TRUE(writeFile(outside + "/a.html", "precious"));
  ASSERT_EQ(::symlink("../outside", (site + "/sub").c_str()), 0);
  const ReplaceOutcome through = replaceWithin(site, site + "/sub/a.html", "new");
  EXPECT_FALSE(through.replaced);
  EXPECT_EQ(through.reason, kOutsideFolderReason);
  EXPECT_EQ(namesIn(outside), std::vector<std::string>{"a.html"});
  EXPECT_EQ(readFile(outside + "/a.html"), "precious");
  EXPECT_FALSE(exists(home.trash()));

  // Unswapped, the page is replaced and nothing else is left beside it.
  ASSERT_EQ(::mkdir((site + "/real").c_str(), 0755), 0);
  ASSERT_TRUE(writeFile(site + "/real/a.html", "old"));
  const ReplaceOutcome replaced = replaceWithin(site, site + "/real/a.html", "new");
  ASSERT_TRUE(replaced.replaced);
  // The outcome gives both the original path and the place in the trash, so the old page can be
  // found again.
  EXPECT_EQ(replaced.old.originalPath, site + "/real/a.html");
  EXPECT_EQ(readFile(replaced.old.trashedPath), "old");
  EXPECT_EQ(namesIn(site + "/real"), std::vector<std::string>{"a.html"});
  EXPECT_EQ(readFile(site + "/real/a.html"), "new");
}

TEST(SystemErrorReason, JapaneseWhateverTheLocale) {
  EXPECT_EQ(systemErrorReason(ENOTDIR), u"フォルダではありません。");
  EXPECT_EQ(systemErrorReason(EROFS), u"読み取り専用のファイルシステムです。");
  EXPECT_EQ(systemErrorReason(EACCES), u"アクセスが拒否されました。");
  // A number with no message of its own gets a general text that still shows the number.
  EXPECT_EQ(systemErrorReason(99999), u"システムエラー (番号 99999)。");
}

TEST(PosixShellExecute, OpensTheFileAsOneArgumentThroughTheOpener) {
  TempHome home;
  // The relative name in the first row becomes absolute against the working directory, so this
  // must be the site.
  ASSERT_EQ(::chdir(home.site().c_str()), 0);
  const std::string opener(kDesktopOpener);
  struct Case {
    std::u16string verb, file, parameters;
    std::vector<std::string> argv;  // empty: nothing is started
  };
  // OPEN and open both work. The quotes around a file are taken off and the rest is one argv
  // entry, so the semicolon and $(rm x) stay plain text. A web address goes through unchanged. A
  // file with parameters, another verb and an empty quoted name start nothing.
  const Case cases[] = {
      {u"OPEN", u"\"a b; $(rm x).gif\"", u"", {opener, home.site() + "/a b; $(rm x).gif"}},
      {u"open", u"http://example.com/?a=1&b=2", u"", {opener, "http://example.com/?a=1&b=2"}},
      {u"OPEN", std::u16string(kHtmlEditorPath), u"\"/site/a.htm\"", {}},  // a command line
      {u"PRINT", u"a.gif", u"", {}},
      {u"OPEN", u"\"\"", u"", {}},
  };
  for (const Case& c : cases) {
    RecordingShell recording;
    recording.m_shell.execute(nullptr, c.verb, c.file, c.parameters, u"", SW_SHOW);
    if (c.argv.empty()) {
      EXPECT_TRUE(recording.m_launches.empty()) << utf16ToUtf8(c.file);
    } else {
      EXPECT_EQ(recording.m_launches, std::vector<std::vector<std::string>>{c.argv})
          << utf16ToUtf8(c.file);
    }
    // Requests that start nothing are dropped silently, without an error box.
    EXPECT_TRUE(recording.m_errors.empty());
  }

  RecordingShell editor;
  // Quotes inside a name belong to it and are kept, unlike a pair around the whole text.
  editor.m_shell.openInHtmlEditor(nullptr, u"/site/my \"page\".htm");
  EXPECT_EQ(editor.m_launches,
            (std::vector<std::vector<std::string>>{{opener, "/site/my \"page\".htm"}}));

  RecordingShell broken;
  broken.m_launchWorks = false;
  broken.m_shell.execute(nullptr, kOpenVerb, u"\"a.gif\"", u"", u"", SW_SHOW);
  ASSERT_EQ(broken.m_errors.size(), 1u);
  // The file named once, without the quotes it was handed over in, and what to install.
  EXPECT_EQ(broken.m_errors[0], openerMissingText(u"\"a.gif\""));
  EXPECT_EQ(broken.m_errors[0].find(u'"'), std::u16string::npos);
  // First and last position are equal, so the name occurs once.
  EXPECT_EQ(broken.m_errors[0].find(u"a.gif"), broken.m_errors[0].rfind(u"a.gif"));
  EXPECT_EQ(broken.m_errors[0].find(u"「a.gif」を開けません。"), 0u);
#ifndef __APPLE__
  EXPECT_NE(broken.m_errors[0].find(u"xdg-utils をインストールしてください。"),
            std::u16string::npos);
#endif
  // The working directory belongs to the whole process; without this, later tests would start in
  // this test's site folder.
  ASSERT_EQ(::chdir("/"), 0);
}

}  // namespace
}  // namespace sweepkit::shell
