// Several lines that reach the program in one piece while it searches, as a
// front end sends them: every line is handled once, in order, and nothing is
// left over for the next prompt.
#include <gtest/gtest.h>

#include <string>

#include "common/child.h"
#include "pipe/referee.h"
#include "pipe/reports.h"

namespace {

constexpr std::size_t npos = std::string::npos;

TEST(TypeAhead, FourLinesInOneWriteWhileThinking) {
  Child s(Arguments({"st=60", "ponder=off"}));
  // Once the fourth iteration is done: two settings, a progress request and
  // "move now", in one write.
  std::string failed = s.Play({When("White(1): ", "e4\n"), When("    4-> ", "")}, 0);
  ASSERT_EQ(failed, "") << s.output();
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("noise 100\n.\nst 20\n?\n"));
  Found answer = s.WaitForLine(ProgramMove(0, 1), sent, 20);
  ASSERT_TRUE(answer) << s.Since(sent);
  const std::string during = s.Between(sent, answer.at);
  EXPECT_EQ(Count(during, "ok.\n"), 4) << during;
  EXPECT_EQ(Count(during, "noise level set to 100.\n"), 1) << during;
  EXPECT_EQ(Count(during, " nodes:"), 1) << during;
  EXPECT_EQ(Count(during, "search time set to 20.\n"), 1) << during;
  // In the order they were sent.
  EXPECT_LT(during.find("noise level"), during.find(" nodes:")) << during;
  EXPECT_LT(during.find(" nodes:"), during.find("search time")) << during;
  EXPECT_EQ(during.find("unknown command"), npos) << during;
  EXPECT_EQ(during.find("illegal move"), npos) << during;
  // Nothing was left for the main loop: the prompt stands alone.
  Found prompt = s.WaitFor("White(2): ", answer.end);
  ASSERT_TRUE(prompt);
  s.Pause(0.5);
  EXPECT_EQ(s.Since(prompt.end), "");
  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_NE(s.Since(prompt.end).find("execution complete.\n"), npos) << s.Since(prompt.end);
}

// The program (Black) has answered 1. e4 and ponders; returns the predicted
// move, and the position of the ponder line in `line`.
std::string PonderAfterE4(Child& s, std::size_t& line, std::string& reply) {
  if (!s.running() || !s.WaitFor("White(1): ", 0)) return "";
  s.Write("e4\n");
  Found answer = s.WaitForLine(ProgramMove(0, 1), 0);
  if (!answer) return "";
  Found ponder = s.WaitForLine(PonderLine(1, 2), answer.end);
  if (!ponder || !s.WaitFor("-> ", ponder.end)) return "";
  line = ponder.at;
  reply = answer.groups[1];
  return ponder.groups[1];
}

TEST(TypeAhead, ACommandAndThePredictedMoveInOneWriteWhilePondering) {
  Child s(Arguments({"st=1"}));
  std::size_t line = 0;
  std::string reply;
  std::string predicted = PonderAfterE4(s, line, reply);
  ASSERT_FALSE(predicted.empty()) << s.output();
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("noise 100\n" + predicted + "\n"));
  Found answer = s.WaitForLine(ProgramMove(0, 2), sent);
  ASSERT_TRUE(answer) << s.Since(line);
  const std::string during = s.Between(sent, answer.at);
  EXPECT_EQ(Count(during, "ok.\n"), 2) << during;
  EXPECT_EQ(Count(during, "noise level set to 100.\n"), 1) << during;
  EXPECT_EQ(Count(during, "White(2): " + predicted + "\n"), 1) << during;
  // The predicted move, so the ponder search simply went on.
  EXPECT_EQ(during.find(HEADER), npos) << during;
  EXPECT_EQ(during.find("illegal move"), npos) << during;
}

TEST(TypeAhead, AnotherMoveAndACommandInOneWriteWhilePondering) {
  Child s(Arguments({"st=1"}));
  std::size_t line = 0;
  std::string reply;
  std::string predicted = PonderAfterE4(s, line, reply);
  ASSERT_FALSE(predicted.empty()) << s.output();
  Referee board({"e4", reply});
  if (!board.Play("Ba6") || !board.Legal("bxa6"))
    GTEST_SKIP() << "the program's first move " << reply << " leaves no loose bishop on a6";
  std::size_t sent = s.size();
  // The move stops the ponder search; the command waits in the input until
  // the program's own search polls it.
  ASSERT_TRUE(s.Write("Ba6\nnoise 100\n"));
  Found answer = s.WaitForLine(ProgramMove(0, 2), sent);
  ASSERT_TRUE(answer) << s.Since(line);
  Found next = s.WaitForLine(PonderLine(1, 3), answer.end);
  ASSERT_TRUE(next) << s.Since(answer.at);
  const std::string during = s.Between(sent, next.at);
  EXPECT_EQ(Count(during, "White(2): Ba6\n"), 1) << during;
  EXPECT_EQ(Count(during, "noise level set to 100.\n"), 1) << during;
  EXPECT_EQ(Count(during, "ok.\n"), 2) << during;
  EXPECT_EQ(during.find("illegal move"), npos) << during;
  EXPECT_EQ(during.find("unknown command"), npos) << during;
  const std::string& m = answer.groups[1];
  EXPECT_TRUE(m.size() >= 3 && m.compare(m.size() - 3, 3, "xa6") == 0) << m;
}

TEST(TypeAhead, MovesAndATakeBackInOneWriteDuringAnalysis) {
  Child s(Arguments({"ponder=off"}));
  ASSERT_TRUE(s.WaitFor("White(1): ", 0));
  s.Write("analyze\n");
  ASSERT_TRUE(s.WaitForLine(IterationDone(2), 0)) << s.output();
  std::size_t sent = s.size();
  // The first move stops the analysis; each of the others is waiting when
  // the next search begins, and stops it in turn.
  ASSERT_TRUE(s.Write("e4\ne5\nNf3\nback\nNc3\n"));
  Found last = s.WaitFor("analyze.White(2): Nc3\n", sent, 20);
  ASSERT_TRUE(last) << s.Since(sent);
  const std::string during = s.Between(sent, last.end);
  std::size_t at = 0;
  for (const char* shown : {"analyze.White(1): e4\n", "analyze.Black(1): e5\n", "analyze.White(2): Nf3\n",
                            "analyze.Black(2): ", "analyze.White(2): Nc3\n"}) {
    std::size_t next = during.find(shown, at);
    ASSERT_NE(next, npos) << shown << " after " << at << ":\n" << during;
    at = next + 1;
  }
  EXPECT_EQ(Count(during, "analyze."), 5) << during;
  EXPECT_EQ(during.find("illegal move"), npos) << during;
  // The analysis goes on after 1. e4 e5 2. Nc3, Black to move.
  std::size_t exit = s.size();
  s.Write("exit\n");
  ASSERT_TRUE(s.WaitFor("analyze.Black(2): analyze complete.\nBlack(2): ", exit, 10)) << s.Since(exit);
  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.File("game.001").substr(0, 30), "        e4        e5       Nc3");
}

}  // namespace
