// Input that cannot be obeyed the moment it arrives: lines typed while a
// test suite or an EPD analysis runs wait for it and run after it, in order;
// a command refused during the program's own search runs once the program
// has moved; "quit" ends the program at once whatever it is doing; and the
// end of the input ends it too, from a search that nothing else would end.
#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

#include "common/cases.h"
#include "common/child.h"
#include "pipe/reports.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// Two positions with plain answers: a rook takes a loose queen, and a mate
// on the back rank.
const char* const SUITE =
    "title rook takes the queen\n"
    "setboard 4k3/8/8/3q4/8/8/8/3RK3 w\n"
    "solution Rxd5\n"
    "title mate on the back rank\n"
    "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w\n"
    "solution Ra8\n"
    "end\n";

const char* const RECORDS =
    "4k3/8/8/3q4/8/8/8/3RK3 w - - bm Rxd5;\n"
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8#;\n";

TEST(Queued, LinesTypedDuringATestSuiteRunAfterItQuitIncluded) {
  Child s(Arguments({"ponder=off", "sd=5"}), {{"suite.txt", SUITE}});
  ASSERT_TRUE(s.WaitFor("White(1): ", 0));
  // Everything at once: the suite, then a setting and "quit" that arrive
  // while it runs.
  ASSERT_TRUE(s.Write("test suite.txt\nnoise 123\nquit\n"));
  EXPECT_EQ(s.Finish(60), 0) << s.output();
  const std::string& out = s.output();
  std::size_t summary = out.find("total positions searched..........         2\n");
  ASSERT_NE(summary, npos) << out;
  EXPECT_EQ(Count(out, "----------------------> solution correct.\n"), 2) << out;
  std::size_t setting = out.find("noise level set to 123.\n");
  std::size_t end = out.find("execution complete.\n");
  ASSERT_NE(setting, npos) << out;
  EXPECT_LT(summary, setting);
  EXPECT_LT(setting, end);
  EXPECT_EQ(out.find("command not legal now"), npos) << out;
  EXPECT_EQ(out.find("ok.\n"), npos) << out;
}

TEST(Queued, AnEpdAnalysisWritesEveryRecordAndTheQueuedLinesRunAfterIt) {
  Child s(Arguments({"ponder=off", "sd=4"}), {{"in.epd", RECORDS}});
  ASSERT_TRUE(s.WaitFor("White(1): ", 0));
  ASSERT_TRUE(s.Write("epdpfga in.epd out.epd\nst 1\nepdscor out.epd\nquit\n"));
  EXPECT_EQ(s.Finish(60), 0) << s.output();
  const std::string out = s.File("out.epd");
  // Both records, each with the search's line; the capture and the mate.
  EXPECT_EQ(Count(out, "\n"), 2) << out;
  EXPECT_NE(out.find("ce 32766; pv Ra8#;"), npos) << out;
  EXPECT_NE(out.find("pv Rxd5"), npos) << out;
  EXPECT_EQ(out.find("pv;"), npos) << out;
  // The setting and the scoring came after the analysis, in order.
  const std::string& shown = s.output();
  std::size_t setting = shown.find("search time set to 1.\n");
  std::size_t score = shown.find("total: 2\n");
  ASSERT_NE(setting, npos) << shown;
  ASSERT_NE(score, npos) << shown;
  EXPECT_LT(setting, score);
  EXPECT_EQ(shown.find("EG fault"), npos) << shown;
}

TEST(Queued, ACommandRefusedDuringTheSearchRunsOnceTheProgramHasMoved) {
  Child s(Arguments({"st=60", "ponder=off"}));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  std::string failed =
      s.Play({After(0, "hash 16\n"), When("ok.\ncommand not legal now.\n", ""), After(0.3, "?\n")}, sent);
  ASSERT_EQ(failed, "") << s.Since(sent);
  Found answer = s.WaitForLine(ProgramMove(0, 1), sent, 20);
  ASSERT_TRUE(answer) << s.Since(sent);
  EXPECT_EQ(s.Between(sent, answer.at).find("hash table memory"), npos);
  // Nothing typed again: the command runs by itself, with its argument.
  EXPECT_TRUE(s.WaitFor("hash table memory = 278528 64-bit words.\n", answer.end, 10)) << s.Since(answer.at);
  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.output().find("illegal move"), npos) << s.Since(sent);
}

TEST(Queued, QuitDuringTheProgramsSearchEndsAtOnceAndTheGameContinues) {
  TempFolder folder;
  {
    Child s(folder.path(), Arguments({"st=60", "ponder=off"}));
    ASSERT_TRUE(ThinkAboutE4(s, 3)) << s.output();
    std::size_t sent = s.size();
    double start = Seconds();
    ASSERT_TRUE(s.Write("quit\n"));
    ASSERT_TRUE(s.WaitFor("execution complete.\n", sent, 10)) << s.Since(sent);
    EXPECT_LT(Seconds() - start, 10.0);
    EXPECT_EQ(s.Finish(10), 0);
    EXPECT_EQ(s.Since(sent).find("command not legal now"), npos) << s.Since(sent);
    EXPECT_FALSE(s.WaitForLine(ProgramMove(0, 1), sent, 0.1));
  }
  EXPECT_EQ(folder.Read("game.001"), "        e4 ");
  // "c" takes the game up again with Black to move.
  Child next(folder.path(), {"c", "ansi=off", "ponder=off", "sd=2"});
  ASSERT_TRUE(next.WaitFor("Black(1): ", 0)) << next.output();
  std::size_t sent = next.size();
  next.Write("history\nquit\n");
  EXPECT_EQ(next.Finish(), 0);
  EXPECT_NE(next.Since(sent).find("  1  e4          ...\n"), npos) << next.Since(sent);
}

TEST(Queued, QuitWhilePonderingOrAnalysingEndsAtOnce) {
  for (const char* start : {"e4\n", "analyze\n"}) {
    SCOPED_TRACE(start);
    Child s(Arguments({"st=1"}));
    ASSERT_TRUE(s.WaitFor("White(1): ", 0));
    s.Write(start);
    // The ponder search, or the analysis, reports its iterations.
    Found searching = s.WaitFor(start[0] == 'e' ? "[pondering]" : "Analyze Mode", 0, 30);
    ASSERT_TRUE(searching) << s.output();
    ASSERT_TRUE(s.WaitFor("-> ", searching.end, 30)) << s.output();
    std::size_t sent = s.size();
    ASSERT_TRUE(s.Write("quit\n"));
    EXPECT_TRUE(s.WaitFor("execution complete.\n", sent, 10)) << s.Since(sent);
    EXPECT_EQ(s.Finish(10), 0);
  }
}

TEST(Queued, GoWhilePonderingMakesTheProgramPlayTheOpponentsSide) {
  Child s(Arguments({"st=1"}));
  ASSERT_TRUE(s.WaitFor("White(1): ", 0));
  s.Write("e4\n");
  Found ponder = s.WaitForLine(PonderLine(1, 2), 0, 30);
  ASSERT_TRUE(ponder) << s.output();
  ASSERT_TRUE(s.WaitFor("-> ", ponder.end));
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("go\n"));
  // The program plays White's second move itself.
  Found answer = s.WaitForLine(ProgramMove(1, 2), sent, 30);
  ASSERT_TRUE(answer) << s.Since(sent);
  EXPECT_EQ(s.Between(sent, answer.at).find("illegal move"), npos) << s.Between(sent, answer.at);
  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
}

// A chess server sends both clocks before every move; while the program
// ponders they are commands like any other, and the move after them is
// played without a complaint.
TEST(Queued, ServerClockLinesWhilePonderingAreNoIllegalMoves) {
  Child s({"ponder=on"});
  ASSERT_TRUE(s.WaitFor("White(1): ", 0));
  s.Write("ics\nlevel 40 1 0\ne2e4\n");
  Found reply = s.WaitFor("1. ... ", 0, 30);
  ASSERT_TRUE(reply) << s.output();
  s.Pause(1.0);
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("time 5000\notime 4000\nd2d4\n"));
  Found next = s.WaitFor("2. ... ", sent, 30);
  ASSERT_TRUE(next) << s.Since(sent);
  EXPECT_NE(s.Between(sent, next.at).find("2. d2d4\n"), npos) << s.Since(sent);
  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.output().find("illegal move"), npos) << s.output();
  const std::string log = s.File("log.001");
  EXPECT_NE(log.find("time remaining:  50.0s (pellik).\n"), npos) << log;
  EXPECT_NE(log.find("time remaining:  40.0s (opponent).\n"), npos) << log;
}

// A command file given on the command line, with no input at all: its
// searches are its own and run to the depth it asks for; then the program
// ends.
TEST(EndOfInput, WaitsForTheSearchesOfACommandFileGivenAtTheStart) {
  TempFolder folder;
  folder.Write("cmds.txt", "ponder off\nsd 6\ngo\nhistory\n");
  ProgramRun run;
  run.arguments = Arguments({"input=cmds.txt"});
  run.input = "";
  run.input_through_pipe = true;
  run.seconds = 60;
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  std::vector<int> depths = IterationDepths(outcome.output);
  ASSERT_FALSE(depths.empty()) << outcome.output;
  EXPECT_EQ(depths.back(), 6) << outcome.output;
  EXPECT_NE(outcome.output.find("    white       black\n  1  "), npos) << outcome.output;
  EXPECT_NE(outcome.output.find("execution complete.\n"), npos) << outcome.output;
}

// A command file that a typed command opened ends with the typed input: the
// search under way stops and its move is played, the rest of the file is
// not run, and the program says so and ends.
TEST(EndOfInput, EndsTheCommandFileATypedCommandOpened) {
  TempFolder folder;
  folder.Write("cmds.txt", "ponder off\nsd 60\ngo\nhistory\n");
  ProgramRun run;
  run.arguments = Arguments({});
  run.input = "input cmds.txt\n";
  run.input_through_pipe = true;
  run.seconds = 60;
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("White(1): "), npos) << outcome.output;
  EXPECT_NE(outcome.output.find("the input has ended: the rest of the command file is not run.\n"), npos)
      << outcome.output;
  EXPECT_EQ(outcome.output.find("    white       black\n"), npos) << outcome.output;
  EXPECT_NE(outcome.output.find("execution complete.\n"), npos) << outcome.output;
  // The one move played: the program's reply to nothing, White's first.
  std::istringstream record(folder.Read("game.001"));
  std::vector<std::string> moves{std::istream_iterator<std::string>(record),
                                 std::istream_iterator<std::string>()};
  EXPECT_EQ(moves.size(), 1u) << folder.Read("game.001");
}

// Streams whose end is the only thing that can end the search they start.
struct Ending {
  const char* name;
  std::string input;
  const char* must_say;
};
void PrintTo(const Ending& c, std::ostream* os) {
  *os << Quoted(c.input) << " ends after " << Quoted(c.must_say);
}

const Ending ENDINGS[] = {
    {"a fixed depth of 60", "ponder off\nsd 60\ngo\n", "time used:"},
    {"a fixed depth of 60 with pondering", "sd 60\ngo\n", "time used:"},
    {"a depth limit typed during a timed search", "ponder off\nst 1\nmove\nsd 70\n", "time used:"},
    {"analysis in server mode with a command file open", "analyze\ninput /dev/null\nics\nx\ny\n",
     "analyze complete."},
    {"analysis with a fixed depth", "sd 60\nanalyze\n", "analyze complete."},
    {"its own log as command input in server mode", "ics\ninput log.001\n",
     "log.001 is this game's log or game file; it is not read."},
};

class EndOfInput : public ::testing::TestWithParam<Ending> {};

TEST_P(EndOfInput, EndsTheProgram) {
  TempFolder folder;
  ProgramRun run;
  run.arguments = {"ansi=off", "alarm=off"};
  run.input = GetParam().input;
  run.input_through_pipe = true;
  run.seconds = 30;
  double start = Seconds();
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_LT(Seconds() - start, 25.0);
  EXPECT_EQ(outcome.status, 0) << outcome.output.substr(0, 3000);
  EXPECT_NE(outcome.output.find(GetParam().must_say), npos) << outcome.output.substr(0, 3000);
  EXPECT_NE(outcome.output.find("execution complete.\n"), npos) << outcome.output.substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(Streams, EndOfInput, ::testing::ValuesIn(ENDINGS), CaseName());

}  // namespace
