/*
 * Checks how a file name becomes the command that opens it, how that command is started and how a
 * failed opening is put into words. The first test only compares argument vectors for a table of
 * names and folders. The launch tests start real programs and watch the outcome, through a file
 * that must appear or a status handed to a callback. The last test passes an exit status through
 * openFailureOfStatus into openFailedText and checks how the message starts and which remedy it
 * holds.
 */
#include "sweepkit/shell/desktop_opener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "sweepkit/text.h"
#include "temp_home.h"

namespace sweepkit::shell {
namespace {

TEST(OpenerArgv, TargetIsAlwaysExactlyOneArgument) {
  struct Case {
    std::u16string file;
    std::u16string directory;
    std::u16string current;
    std::string target;  // empty: nothing to open
  };
  const Case cases[] = {
      {u"a b.htm", u"", u"/site", "/site/a b.htm"},
      {u"\"a b.htm\"", u"", u"/site", "/site/a b.htm"},  // the quotes the window adds
      {u"it's \"q\".gif", u"", u"/site", "/site/it's \"q\".gif"},
      {u"x; rm -rf ~ && echo $(id) `id` | cat > y", u"", u"/site",
       "/site/x; rm -rf ~ && echo $(id) `id` | cat > y"},
      {u"-n.gif", u"", u"/site", "/site/-n.gif"},  // never read as an option
      {u"-a x://y", u"", u"/site", "/site/-a x://y"},
      {u"sub/../a.gif", u"", u"/site/", "/site/sub/../a.gif"},
      {u"a.gif", u"", u"/", "/a.gif"},
      {u"/abs/a.gif", u"", u"/site", "/abs/a.gif"},
      {u"a.gif", u"/other", u"/site", "/other/a.gif"},
      {u"a.gif", u"rel", u"/site", "/site/rel/a.gif"},
      {u"a.gif", u"/other/", u"/site", "/other/a.gif"},
      {u"a.gif", u"rel", u"", "rel/a.gif"},  // no current directory: stays relative
      {u"a.gif", u"", u"", "a.gif"},
      {u"mailto:x@example.com", u"", u"/site", "mailto:x@example.com"},
      {u"mailt:x", u"", u"/site", "/site/mailt:x"},
      {u"ゴミ\xDC83.gif", u"", u"/site", "/site/\xE3\x82\xB4\xE3\x83\x9F\x83.gif"},
      {u"http://example.com/a b?x=1&y=$(id)", u"", u"/site", "http://example.com/a b?x=1&y=$(id)"},
      {u"\"https://example.com/\"", u"", u"/site", "https://example.com/"},
      {u"MAILTO:someone@example.com", u"", u"/site", "MAILTO:someone@example.com"},
      {u"", u"", u"/site", ""},
      {u"\"\"", u"", u"/site", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> argv = openerArgv(c.file, c.directory, c.current);
    if (c.target.empty()) {
      EXPECT_TRUE(argv.empty()) << utf16ToUtf8(c.file);
    } else {
      EXPECT_EQ(argv, (std::vector<std::string>{std::string(kDesktopOpener), c.target}))
          << utf16ToUtf8(c.file);
    }
  }
}

TEST(LaunchDetached, StartsTheProgramWithEachArgumentAsItIs) {
  TempHome home;
  // A shell that ran one of the substitutions in the name would create "injected" in the current
  // directory. Making that the site folder lets the count of one name below catch it.
  ASSERT_EQ(::chdir(home.site().c_str()), 0);
  const std::string name = home.site() + "/a b; $(touch injected) `touch injected` \"q\" \x83";
  ASSERT_TRUE(launchDetached({"touch", name}));
  // The launch may return before touch has done its work, so this polls up to 500 times 10 ms,
  // five seconds.
  for (int i = 0; i < 500 && !exists(name); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(exists(name));
  EXPECT_EQ(namesIn(home.site()).size(), 1u);

  EXPECT_FALSE(launchDetached({"sweepkit-no-such-program-here"}));
  EXPECT_FALSE(launchDetached({}));
  // Step out of the folder before TempHome deletes it, or later tests would start in a directory
  // that is gone.
  ASSERT_EQ(::chdir("/"), 0);
}

// An opener that fails at once is reported with its status; one that opens is not.
TEST(LaunchDetached, AnOpenerThatFailsReportsItsStatus) {
  struct Case {
    std::vector<std::string> argv;
    int status;  // 0: no report
  };
  for (const Case& c : {Case{{"sh", "-c", "exit 3"}, 3}, Case{{"false"}, 1}, Case{{"true"}, 0}}) {
    std::promise<int> reported;
    std::future<int> report = reported.get_future();
    // A promise takes one value, so a second report for the same launch would throw.
    ASSERT_TRUE(launchDetached(c.argv, [&reported](int status) { reported.set_value(status); }))
        << c.argv[0];
    if (c.status != 0) {
      ASSERT_EQ(report.wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.argv[0];
      EXPECT_EQ(report.get(), c.status);
    } else {
      // The reaper reports nothing; give it the time it would need to.
      EXPECT_EQ(report.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    }
  }
}

TEST(OpenFailedText, NamesTheFileTheCauseAndWhatToDo) {
  struct Case {
    int status;
    std::u16string cause;
    std::u16string remedy;
  };
  for (const Case& c :
       {Case{2, u"ファイルが見つかりません。", u"場所を確かめて"},
        Case{3, u"開くために必要なプログラムが見つかりません。", u"xdg-utils"},
        Case{4, u"この種類のファイルを開くプログラムが設定されていません。", u"インストール"},
        Case{1, u"この種類のファイルを開くプログラムが設定されていません。",
             u"既定のプログラム"}}) {
    // The name is handed over in quotes and must come out in brackets without them. rfind from
    // position 0 can match only at the very start of the text.
    const std::u16string text = openFailedText(u"\"/site/a b.pdf\"", openFailureOfStatus(c.status));
    EXPECT_EQ(text.rfind(u"「/site/a b.pdf」を開けません。" + c.cause, 0), 0u) << c.status;
    EXPECT_NE(text.find(c.remedy), std::u16string::npos) << c.status;
  }
}

}  // namespace
}  // namespace sweepkit::shell
