// Input typed while the program thinks on its own time: "?" makes it move
// at once, "." shows where the search stands, settings such as "sd" take
// effect at once, and commands that would pull the position or the tables
// from under the search are refused.  The program (Black) thinks about its
// reply to 1. e4 with a minute to spare ("st 60"), so whatever ends that
// search early is the input's doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/child.h"
#include "pipe/referee.h"
#include "pipe/reports.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// Longer than any wait below: a search that is not stopped by the input
// cannot end in time.
const std::vector<std::string> LONG_THOUGHT = {"st=60", "ponder=off"};

// The program's "time used" for its move, in seconds, from the line after it.
double TimeUsed(Child& s, std::size_t from) {
  Found used = s.WaitForLine(Beginning("              time used: "), from);
  if (!used) return 1e9;
  std::string t = Words(used.groups[0]).back();
  std::size_t colon = t.find(':');
  if (colon != std::string::npos)
    return 60.0 * std::stod(t.substr(0, colon)) + std::stod(t.substr(colon + 1));
  return std::stod(t);  // "  1.5s"
}

// The answer to ".": "time:%s nodes:%ld maxd:%ld", then "ply:left/size  "
// for ply 1 and for each deeper ply up to the one being searched, eight to
// a line, and a line end.
struct Progress {
  bool complete = false;
  long nodes = 0;
  int deepest = 0;
  struct Ply {
    int ply, left, size;
  };
  std::vector<Ply> plies;
  std::string text;
};

Progress ReadProgress(Child& s, std::size_t from) {
  Progress p;
  Found head = s.WaitForLine(Beginning("time:"), from);
  if (!head) return p;
  std::vector<std::string> words = Words(head.groups[0]);
  for (const std::string& w : words) {
    if (w.rfind("nodes:", 0) == 0) p.nodes = std::stol(w.substr(6));
    if (w.rfind("maxd:", 0) == 0) p.deepest = std::stoi(w.substr(5));
  }
  p.text = head.groups[0] + "\n";
  // The lines of plies: a full line holds eight, and the report ends with a
  // line that is not full (an empty one after a full line).
  std::size_t next = head.end;
  for (;;) {
    Found line = s.WaitForLine([](const std::string&, std::vector<std::string>&) { return true; }, next);
    if (!line) return p;
    next = line.end;
    p.text += line.groups[0] + "\n";
    int on_line = 0;
    for (const std::string& entry : Words(line.groups[0])) {
      Progress::Ply ply{};
      if (std::sscanf(entry.c_str(), "%d:%d/%d", &ply.ply, &ply.left, &ply.size) != 3) return p;
      p.plies.push_back(ply);
      on_line++;
    }
    if (on_line == 0 || p.plies.back().ply % 8 != 0) break;
  }
  p.complete = true;
  return p;
}

TEST(Thinking, MoveNowEndsTheSearchWithItsBestMove) {
  Child s(Arguments(LONG_THOUGHT));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("?\n"));
  Found answer = s.WaitForLine(ProgramMove(0, 1), sent, 20);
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
  Child s(Arguments(LONG_THOUGHT));
  ASSERT_TRUE(ThinkAboutE4(s, 3)) << s.output();
  std::size_t first = s.size();
  ASSERT_TRUE(s.Write(".\n"));
  Progress one = ReadProgress(s, first);
  ASSERT_TRUE(one.complete) << s.Since(first);
  EXPECT_GT(one.nodes, 0) << one.text;
  EXPECT_GE(one.deepest, 3) << one.text;  // the third iteration is done
  // After 1. e4 Black has 20 legal moves, all in the root list; then come
  // the deeper plies in order, each with no more moves left than it has.
  ASSERT_FALSE(one.plies.empty());
  EXPECT_EQ(one.plies[0].ply, 1) << one.text;
  EXPECT_EQ(one.plies[0].size, 20) << one.text;
  for (std::size_t i = 0; i < one.plies.size(); i++) {
    EXPECT_EQ(one.plies[i].ply, static_cast<int>(i) + 1) << one.text;
    EXPECT_GE(one.plies[i].left, 0) << one.text;
    EXPECT_LE(one.plies[i].left, one.plies[i].size) << one.text;
  }
  // The search went on: a second request finds it further on, no move made.
  s.Pause(0.3);
  std::size_t second = s.size();
  ASSERT_TRUE(s.Write(".\n"));
  Progress two = ReadProgress(s, second);
  ASSERT_TRUE(two.complete) << s.Since(second);
  EXPECT_GT(two.nodes, one.nodes);
  EXPECT_EQ(s.Since(first).find("Black(1): "), npos) << s.Since(first);
  std::size_t sent = s.size();
  s.Write("?\n");
  EXPECT_TRUE(s.WaitForLine(ProgramMove(0, 1), sent, 20));
}

TEST(Thinking, ADepthLimitTypedDuringTheSearchTakesEffect) {
  Child s(Arguments(LONG_THOUGHT));
  ASSERT_TRUE(ThinkAboutE4(s, 5)) << s.output();
  std::size_t sent = s.size();
  std::vector<int> before = IterationDepths(s.output());
  int reached = *std::max_element(before.begin(), before.end());
  ASSERT_TRUE(s.Write("sd 4\n"));
  // The iteration under way is the last one: the move comes long before the
  // minute is over.
  Found answer = s.WaitForLine(ProgramMove(0, 1), sent, 30);
  ASSERT_TRUE(answer) << s.Since(sent);
  const std::string after = s.Between(sent, answer.at);
  EXPECT_NE(after.find("ok.\nsearch depth set to 4.\n"), npos) << after;
  for (int depth : IterationDepths(after)) EXPECT_LE(depth, reached + 2) << after;
  EXPECT_LT(TimeUsed(s, answer.end), 30.0);

  // The next search stops at the fourth iteration.
  ASSERT_TRUE(s.WaitFor("White(2): ", answer.end));
  std::size_t next = s.size();
  ASSERT_TRUE(s.Write("d4\n"));
  Found second = s.WaitForLine(ProgramMove(0, 2), next, 30);
  ASSERT_TRUE(second) << s.Since(next);
  std::vector<int> depths = IterationDepths(s.Between(next, second.at));
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 4})) << s.Between(next, second.at);
}

TEST(Thinking, ChangingTheTableSizeIsRefusedUntilTheSearchIsOver) {
  Child s(Arguments(LONG_THOUGHT));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  // The refusal, then half a second in which the rest of the refused line
  // could show up as input of its own, then "move now".
  std::string failed =
      s.Play({After(0, "hash 16\n"), When("ok.\ncommand not legal now.\n", ""), After(0.5, "?\n")}, sent);
  ASSERT_EQ(failed, "") << s.Since(sent);
  Found answer = s.WaitForLine(ProgramMove(0, 1), sent, 20);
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
  Child s(Arguments(LONG_THOUGHT));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("Nf3\n"));
  ASSERT_TRUE(s.WaitFor("ok.\nunknown command/command not legal now.\n", sent)) << s.Since(sent);
  s.Pause(0.3);
  EXPECT_EQ(s.Since(sent).find("Black(1): "), npos) << s.Since(sent);
  std::size_t stop = s.size();
  s.Write("?\n");
  EXPECT_TRUE(s.WaitForLine(ProgramMove(0, 1), stop, 20));
}

TEST(Thinking, AnOverlongWordIsOneUnknownWord) {
  Child s(Arguments(LONG_THOUGHT));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write(std::string(3000, 'x') + "\n.\n"));
  // The search survives it and answers the progress request after it.
  Found progress = s.WaitForLine(Beginning("time:"), sent);
  ASSERT_TRUE(progress) << s.Since(sent).substr(0, 2000);
  const std::string during = s.Between(sent, progress.at);
  EXPECT_EQ(Count(during, "unknown command/command not legal now.\n"), 1) << during.substr(0, 2000);
  EXPECT_EQ(Count(during, "ok.\n"), 2) << during.substr(0, 2000);
  std::size_t stop = s.size();
  s.Write("?\n");
  EXPECT_TRUE(s.WaitForLine(ProgramMove(0, 1), stop, 20));
}

}  // namespace

// The side to move and the game itself stay as they are while the program
// thinks: "white", "black" and "new" wait for the search to end.
TEST(Thinking, SideAndNewGameCommandsAreRefusedUntilTheSearchIsOver) {
  Child s(Arguments(LONG_THOUGHT));
  ASSERT_TRUE(ThinkAboutE4(s, 4)) << s.output();
  std::size_t sent = s.size();
  std::string failed =
      s.Play({After(0, "black\n"), When("ok.\ncommand not legal now.\n", ""), After(0, "white\n"),
              When("ok.\ncommand not legal now.\n", ""), After(0, "new\n"),
              When("ok.\ncommand not legal now.\n", ""), After(0.3, "?\n")},
             sent);
  ASSERT_EQ(failed, "") << s.Since(sent);
  Found answer = s.WaitForLine(ProgramMove(0, 1), sent, 20);
  ASSERT_TRUE(answer) << s.Since(sent);
  // The game goes on from the reply, with White to move at move 2.
  ASSERT_TRUE(s.WaitFor("White(2): ", answer.end)) << s.Since(sent);
  EXPECT_EQ(s.Since(sent).find("ERROR"), npos) << s.Since(sent);
}
