// Thinking on the opponent's time, seen from outside: the program replies
// to 1. e4, names the move it expects ("White(2): Nf3 [pondering]") and
// searches on; what the opponent then types decides what happens to that
// search.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/child.h"
#include "pipe/referee.h"
#include "pipe/reports.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// The program (Black) has answered 1. e4 and ponders on its prediction.
struct Pondering {
  std::string reply;      // the program's first move
  std::string predicted;  // the move it ponders on
  std::size_t line = 0;   // where the "[pondering]" line starts
};

// Plays 1. e4 and waits until the ponder search has reported a first
// iteration.  Time-limited searches ("st 1") for the program's own moves;
// the ponder search itself has no limit.
::testing::AssertionResult StartPondering(Child& s, Pondering& p) {
  if (!s.running()) return ::testing::AssertionFailure() << "the program did not start";
  if (!s.WaitFor("White(1): ", 0)) return ::testing::AssertionFailure() << "no first prompt:\n" << s.output();
  s.Write("e4\n");
  Found reply = s.WaitForLine(ProgramMove(0, 1), 0);
  if (!reply) return ::testing::AssertionFailure() << "no reply to 1. e4:\n" << s.output();
  Found ponder = s.WaitForLine(PonderLine(1, 2), reply.end);
  if (!ponder) return ::testing::AssertionFailure() << "no ponder line:\n" << s.Since(reply.at);
  if (!s.WaitFor("-> ", ponder.end))
    return ::testing::AssertionFailure() << "the ponder search reports nothing:\n" << s.Since(ponder.at);
  p.reply = reply.groups[1];
  p.predicted = ponder.groups[1];
  p.line = ponder.at;
  return ::testing::AssertionSuccess();
}

TEST(Pondering, ThePredictedReplyContinuesThePonderSearch) {
  Child s(Arguments({"st=1"}));
  Pondering p;
  ASSERT_TRUE(StartPondering(s, p));
  Referee board({"e4", p.reply});
  ASSERT_TRUE(board.Legal(p.predicted)) << p.predicted;

  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write(p.predicted + "\n"));
  Found answer = s.WaitForLine(ProgramMove(0, 2), sent);
  ASSERT_TRUE(answer) << s.Since(p.line);
  const std::string after = s.Between(sent, answer.at);
  // The move was read by the search, echoed by the main loop...
  EXPECT_NE(after.find("ok.\n"), npos) << after;
  EXPECT_NE(after.find("White(2): " + p.predicted + "\n"), npos) << after;
  // ...and answered without a new search: no search header, no fresh
  // first iteration.
  EXPECT_EQ(after.find(HEADER), npos) << after;
  EXPECT_EQ(Count(s.Between(p.line, answer.at), HEADER), 1) << s.Between(p.line, answer.at);
  // The answer is the ponder search's own choice, the first move of the
  // last line it reported, and it is legal where it is played.
  EXPECT_EQ(answer.groups[1], LastBestMove(s.Between(p.line, answer.at))) << s.Between(p.line, answer.at);
  ASSERT_TRUE(board.Play(p.predicted));
  EXPECT_TRUE(board.Legal(answer.groups[1])) << answer.groups[1];

  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
  // The game file holds the four half-moves in order.
  char expected[64];
  std::snprintf(expected, sizeof expected, "%10s%10s%10s%10s ", "e4", p.reply.c_str(), p.predicted.c_str(),
                answer.groups[1].c_str());
  EXPECT_EQ(s.File("game.001").substr(0, 41), expected) << s.File("game.001");
}

TEST(Pondering, AnotherReplyStopsThePonderSearchAndIsAnswered) {
  Child s(Arguments({"st=1"}));
  Pondering p;
  ASSERT_TRUE(StartPondering(s, p));
  // 2. Ba6 leaves the bishop to be taken (by the b-pawn or the knight).
  Referee board({"e4", p.reply});
  const std::string bishop = board.Written("Ba6");
  if (bishop.empty() || !board.Play("Ba6") || !board.Legal("bxa6"))
    GTEST_SKIP() << "the program's first move " << p.reply << " leaves no loose bishop on a6";
  ASSERT_NE(p.predicted, bishop);

  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("Ba6\n"));
  Found answer = s.WaitForLine(ProgramMove(0, 2), sent);
  ASSERT_TRUE(answer) << s.Since(p.line);
  const std::string after = s.Between(sent, answer.at);
  EXPECT_NE(after.find("ok.\n"), npos) << after;
  std::size_t echo = after.find("White(2): Ba6\n");
  ASSERT_NE(echo, npos) << after;
  // A new search of the position after 2. Ba6, from the first iteration.
  std::size_t header = after.find(std::string(HEADER) + "1)\n");
  EXPECT_NE(header, npos) << after;
  EXPECT_GT(header, echo) << after;
  // The bishop is taken.
  const std::string& m = answer.groups[1];
  EXPECT_TRUE(m.size() >= 3 && m.compare(m.size() - 3, 3, "xa6") == 0) << m;

  s.Write("quit\n");
  EXPECT_EQ(s.Finish(), 0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%10s%10s%10s%10s ", "e4", p.reply.c_str(), bishop.c_str(),
                m.c_str());
  EXPECT_EQ(s.File("game.001").substr(0, 41), expected);
}

TEST(Pondering, MoveNowIsIgnoredWhilePondering) {
  Child s(Arguments({"st=1"}));
  Pondering p;
  ASSERT_TRUE(StartPondering(s, p));
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("?\n"));
  ASSERT_TRUE(s.WaitFor("ok.\n", sent));
  // The ponder search is still there to answer a progress request.
  std::size_t asked = s.size();
  ASSERT_TRUE(s.Write(".\n"));
  ASSERT_TRUE(s.WaitForLine(Beginning("time:"), asked)) << s.Since(sent);
  // Nothing was played, nothing echoed, no new search began.
  std::string meanwhile = s.Since(sent);
  EXPECT_EQ(meanwhile.find("Black(2): "), npos) << meanwhile;
  EXPECT_EQ(meanwhile.find("White(2): ?"), npos) << meanwhile;
  EXPECT_EQ(meanwhile.find(HEADER), npos) << meanwhile;
  // And the predicted move is still answered from it.
  std::size_t moved = s.size();
  ASSERT_TRUE(s.Write(p.predicted + "\n"));
  Found answer = s.WaitForLine(ProgramMove(0, 2), moved);
  ASSERT_TRUE(answer) << s.Since(sent);
  EXPECT_EQ(s.Between(moved, answer.at).find(HEADER), npos) << s.Since(sent);
}

TEST(Pondering, ACommandThatNeedsTheSearchStoppedEndsPonderingAndRuns) {
  Child s(Arguments({"st=1"}));
  Pondering p;
  ASSERT_TRUE(StartPondering(s, p));
  std::size_t sent = s.size();
  ASSERT_TRUE(s.Write("hash 16\n"));
  // 2^16 entries: 4 * 65536 + 16384 words.
  Found done = s.WaitFor("hash table memory = 278528 64-bit words.\n", sent);
  ASSERT_TRUE(done) << s.Since(sent);
  const std::string before = s.Between(sent, done.at);
  EXPECT_NE(before.find("ok.\n"), npos) << before;
  EXPECT_NE(before.find("White(2): hash\n"), npos) << before;
  EXPECT_EQ(before.find("command not legal now."), npos) << before;
  // Then the program ponders again, and the opponent's move is still awaited.
  Found again = s.WaitForLine(PonderLine(1, 2), done.end);
  ASSERT_TRUE(again) << s.Since(sent);
  EXPECT_EQ(s.Since(sent).find("Black(2): "), npos) << s.Since(sent);
  ASSERT_TRUE(s.WaitFor(HEADER, again.end));
  std::size_t moved = s.size();
  ASSERT_TRUE(s.Write(again.groups[1] + "\n"));
  ASSERT_TRUE(s.WaitForLine(ProgramMove(0, 2), moved)) << s.Since(sent);
}

TEST(Pondering, AnUnreadableMoveIsReportedAndThePonderSearchGoesOn) {
  Child s(Arguments({"st=1"}));
  Pondering p;
  ASSERT_TRUE(StartPondering(s, p));
  std::size_t sent = s.size();
  // Not a command, and no legal move for White.
  ASSERT_TRUE(s.Write("Ke3\n"));
  ASSERT_TRUE(s.WaitFor("ok.\nillegal move.\n", sent)) << s.Since(sent);
  std::size_t moved = s.size();
  ASSERT_TRUE(s.Write(p.predicted + "\n"));
  Found answer = s.WaitForLine(ProgramMove(0, 2), moved);
  ASSERT_TRUE(answer) << s.Since(sent);
  EXPECT_EQ(s.Between(sent, answer.at).find(HEADER), npos) << s.Since(sent);
}

}  // namespace
