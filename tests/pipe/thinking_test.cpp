// Input typed while the program thinks on its own time: "?" makes it move
// at once, "." shows where the search stands, settings such as "sd" take
// effect at once, and commands that would pull the position or the tables
// from under the search are refused.  The program (Black) thinks about its
// reply to 1. e4 with a minute to spare ("st 60"), so whatever ends that
// search early is the input's doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "pipe/referee.h"
#include "pipe/reports.h"
#include "pipe/session.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// Longer than any wait below: a search that is not stopped by the input
// cannot end in time.
const std::vector<std::string> kLongThought = {"st=60", "ponder=off"};

// Plays 1. e4 and waits until the program's search has completed iteration
// `depth`; returns the position of that report.
Found ThinkAboutE4(Session& s, int depth) {
  if (!s.running() || !s.WaitFor("White(1): ", 0)) return Found{};
  s.Write("e4\n");
  return s.WaitForPattern("\n {15,16}" + std::to_string(depth) + "-> ", 0);
}

// The program's "time used" for its move, in seconds, from the line after it.
double TimeUsed(Session& s, std::size_t from) {
  Found used = s.WaitForPattern("time used: +([\\d.]+)s\n", from);
  return used ? std::stod(used.groups[1]) : 1e9;
}

TEST(Thinking, MoveNowEndsTheSearchWithItsBestMove) {
  Session s(Arguments(kLongThought));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("?\n"));
  Found answer = s.WaitForPattern(MovePattern(0, 1), sent, 20);
  ASSERT_TRUE(answer) << s.Since(sent);
  EXPECT_NE(s.Between(sent, answer.at).find("ok.\n"), npos);
  // The best move found so far, well before the minute was up.
  EXPECT_EQ(answer.groups[1], LastBestMove(s.Between(0, answer.at)));
  EXPECT_TRUE(Referee({"e4"}).Legal(answer.groups[1])) << answer.groups[1];
  EXPECT_LT(TimeUsed(s, answer.end), 30.0);
  // The game goes on: the prompt for White's second move.
  EXPECT_TRUE(s.WaitFor("White(2): ", answer.end));
}

TEST(Thinking, ProgressRequestShowsTheCountersAndTheSearchGoesOn) {
  Session s(Arguments(kLongThought));
  ASSERT_TRUE(ThinkAboutE4(s, 3)) << s.output();
  // "time:%s nodes:%ld maxd:%ld", then "ply:left/size" for ply 1 and each
  // deeper ply, eight to a line, and an empty line.
  const std::string report =
      R"(time: *([\d.]+s|\d+:\d\d) nodes:(\d+) maxd:(\d+)\n1:(\d+)/(\d+)  ((?:\d+:\d+/\d+  \n?)*)\n)";
  std::size_t first = s.size();
  ASSERT_TRUE(s.Write(".\n"));
  Found one = s.WaitForPattern(report, first);
  ASSERT_TRUE(one) << s.Since(first);
  long nodes = std::stol(one.groups[2]);
  EXPECT_GT(nodes, 0);
  EXPECT_GE(std::stoi(one.groups[3]), 3);  // the third iteration is done
  // After 1. e4 Black has 20 legal moves, all in the root list.
  EXPECT_EQ(one.groups[5], "20");
  EXPECT_LE(std::stoi(one.groups[4]), 20);
  // The deeper plies come in order, each with no more moves left than it has.
  static const std::regex ply(R"((\d+):(\d+)/(\d+)  (\n?))");
  const std::string plies = one.groups[6];
  int expected_ply = 2;
  for (std::sregex_iterator i(plies.begin(), plies.end(), ply), end; i != end; ++i, ++expected_ply) {
    EXPECT_EQ(std::stoi((*i)[1].str()), expected_ply) << plies;
    EXPECT_LE(std::stoi((*i)[2].str()), std::stoi((*i)[3].str())) << plies;
    EXPECT_EQ((*i)[4].str() == "\n", expected_ply % 8 == 0) << plies;
  }
  // The search went on: a second request finds it further on, no move made.
  s.Pause(0.3);
  std::size_t second = s.size();
  ASSERT_TRUE(s.Write(".\n"));
  Found two = s.WaitForPattern(report, second);
  ASSERT_TRUE(two) << s.Since(second);
  EXPECT_GT(std::stol(two.groups[2]), nodes);
  EXPECT_EQ(s.Since(first).find("Black(1): "), npos) << s.Since(first);
  std::size_t sent = s.size();
  s.Write("?\n");
  EXPECT_TRUE(s.WaitForPattern(MovePattern(0, 1), sent, 20));
}

TEST(Thinking, ADepthLimitTypedDuringTheSearchTakesEffect) {
  Session s(Arguments(kLongThought));
  ASSERT_TRUE(ThinkAboutE4(s, 5)) << s.output();
  std::size_t sent = s.size();
  std::vector<int> before = IterationDepths(s.output());
  int reached = *std::max_element(before.begin(), before.end());
  ASSERT_TRUE(s.Write("sd 4\n"));
  // The iteration under way is the last one: the move comes long before the
  // minute is over.
  Found answer = s.WaitForPattern(MovePattern(0, 1), sent, 30);
  ASSERT_TRUE(answer) << s.Since(sent);
  const std::string after = s.Between(sent, answer.at);
  EXPECT_NE(after.find("ok.\nsearch depth set to 4.\n"), npos) << after;
  for (int depth : IterationDepths(after)) EXPECT_LE(depth, reached + 2) << after;
  EXPECT_LT(TimeUsed(s, answer.end), 30.0);

  // The next search stops at the fourth iteration.
  ASSERT_TRUE(s.WaitFor("White(2): ", answer.end));
  std::size_t next = s.size();
  ASSERT_TRUE(s.Write("d4\n"));
  Found second = s.WaitForPattern(MovePattern(0, 2), next, 30);
  ASSERT_TRUE(second) << s.Since(next);
  std::vector<int> depths = IterationDepths(s.Between(next, second.at));
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 4})) << s.Between(next, second.at);
}

TEST(Thinking, ChangingTheTableSizeIsRefusedUntilTheSearchIsOver) {
  Session s(Arguments(kLongThought));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  // The refusal, then half a second in which the rest of the refused line
  // could show up as input of its own, then "move now".
  std::string failed =
      s.Play({After(0, "hash 16\n"), When("ok.\ncommand not legal now.\n", ""), After(0.5, "?\n")}, sent);
  ASSERT_EQ(failed, "") << s.Since(sent);
  Found answer = s.WaitForPattern(MovePattern(0, 1), sent, 20);
  ASSERT_TRUE(answer) << s.Since(sent);
  const std::string during = s.Between(sent, answer.at);
  EXPECT_EQ(Count(during, "ok.\n"), 2) << during;
  EXPECT_EQ(during.find("unknown command"), npos) << during;
  EXPECT_EQ(during.find("hash table memory"), npos) << during;
  // With no search running, the same command does its work.
  Found prompt = s.WaitFor("White(2): ", answer.end);
  ASSERT_TRUE(prompt);
  ASSERT_TRUE(s.Write("hash 16\n"));
  EXPECT_TRUE(s.WaitFor("hash table memory = 278528 64-bit words.\n", prompt.end)) << s.Since(prompt.at);
}

TEST(Thinking, AWordThatIsNoCommandIsReportedAndTheSearchGoesOn) {
  Session s(Arguments(kLongThought));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("Nf3\n"));
  ASSERT_TRUE(s.WaitFor("ok.\nunknown command/command not legal now.\n", sent)) << s.Since(sent);
  s.Pause(0.3);
  EXPECT_EQ(s.Since(sent).find("Black(1): "), npos) << s.Since(sent);
  std::size_t stop = s.size();
  s.Write("?\n");
  EXPECT_TRUE(s.WaitForPattern(MovePattern(0, 1), stop, 20));
}

TEST(Thinking, AnOverlongWordIsOneUnknownWord) {
  Session s(Arguments(kLongThought));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write(std::string(3000, 'x') + "\n.\n"));
  // The search survives it and answers the progress request after it.
  Found progress = s.WaitForPattern("nodes:\\d+ maxd:\\d+\n", sent);
  ASSERT_TRUE(progress) << s.Since(sent).substr(0, 2000);
  const std::string during = s.Between(sent, progress.at);
  EXPECT_EQ(Count(during, "unknown command/command not legal now.\n"), 1) << during.substr(0, 2000);
  EXPECT_EQ(Count(during, "ok.\n"), 2) << during.substr(0, 2000);
  std::size_t stop = s.size();
  s.Write("?\n");
  EXPECT_TRUE(s.WaitForPattern(MovePattern(0, 1), stop, 20));
}

}  // namespace
