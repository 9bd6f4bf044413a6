// The program run from a script with its output in a pipe: the progress
// lines that overwrite themselves on a terminal are left out (in a file they
// would pile up by the thousand), the log never gets them, and the help
// pager does not take a key from the script.
#include <gtest/gtest.h>

#include <string>

#include "common/child.h"
#include "pipe/reports.h"

namespace {

constexpr std::size_t npos = std::string::npos;

TEST(FileOutput, ATimedSearchWritesNoCarriageReturnsAndFewLines) {
  // The default verbosity, where a terminal sees the progress lines.
  Child s({"ansi=off", "alarm=off", "ponder=off", "st=2"});
  ASSERT_TRUE(s.WaitFor("White(1): ", 0));
  s.Write("go\n");
  Found move = s.WaitForLine(ProgramMove(1, 1), 0, 30);
  ASSERT_TRUE(move) << s.output().substr(0, 3000);
  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.output().find('\r'), npos) << s.output().substr(0, 3000);
  // A two-second search reports its iterations and statistics: a few
  // kilobytes, not a line for every clock check.
  EXPECT_LT(s.output().size(), 30000u) << s.output().substr(0, 3000);
  const std::string log = s.File("log.001");
  EXPECT_NE(log.find("time used"), npos);
  EXPECT_EQ(log.find('\r'), npos);
}

TEST(FileOutput, TheHelpPagerTakesNothingFromAPipe) {
  Child s({"ansi=off"});
  ASSERT_TRUE(s.WaitFor("White(1): ", 0));
  s.Write("help\nsd 7\nhelp setboard\nst 9\nquit\n");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_NE(s.output().find("more..."), npos);
  EXPECT_NE(s.output().find("search depth set to 7.\n"), npos) << s.output();
  EXPECT_NE(s.output().find("search time set to 9.\n"), npos) << s.output();
  EXPECT_EQ(s.output().find("illegal move"), npos) << s.output();
}

// "help" on the command line has no topic: standard input's first command
// is read whole.
TEST(FileOutput, HelpOnTheCommandLineTakesNothingFromTheInput) {
  for (const char* input : {"quit\n", "sd 7\nquit\n"}) {
    Child s({"help"});
    s.Write(input);
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_NE(s.output().find("execution complete."), npos) << s.output();
    EXPECT_EQ(s.output().find("illegal move"), npos) << s.output();
  }
}

}  // namespace
