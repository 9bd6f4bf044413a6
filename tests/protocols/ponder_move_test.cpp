// Every move comes with the reply the program expects, whenever the
// position after the move has a legal reply: UCI's "bestmove X ponder Y"
// and xboard's "hint", also where the search's line ends with the move (a
// depth of one, a line cut at a table hit, a forced move).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "driver/protocol.h"
#include "engine.h"

namespace {

struct PonderCase {
  const char* name;
  const char* fen;  // "" for the initial position
  const char* go;
  bool reply;  // whether the position after the move has a legal reply
};

std::vector<PonderCase> PonderCases() {
  return {
      {"initial position, depth 1", "", "go depth 1", true},
      {"line cut at a table hit", "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 2 8",
       "go depth 8", true},
      {"many captures, depth 2", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "go depth 2", true},
      {"short fixed time", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9",
       "go movetime 50", true},
      {"forced move", "k7/8/1K6/8/8/8/8/R7 b - - 0 1", "go depth 3", true},
      {"forced move on the clock", "k7/8/1K6/8/8/8/8/R7 b - - 0 1", "go wtime 5000 btime 5000", true},
      // Mate in one: nothing to reply.
      {"mating move", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 3", false},
  };
}

class PonderMove : public ::testing::TestWithParam<PonderCase> {
 protected:
  void TearDown() override { RefereeStart(); }
};

TEST_P(PonderMove, BestMoveCarriesTheExpectedReply) {
  const PonderCase& c = GetParam();
  Engine engine;
  ASSERT_TRUE(Greet(engine, "uci"));
  engine.WriteLine(std::string(c.fen).empty() ? "position startpos" : std::string("position fen ") + c.fen);
  engine.WriteLine(c.go);
  std::string best;
  ASSERT_TRUE(engine.ReadUntilPrefix("bestmove ", &best, 60));
  RefereeStart(c.fen);
  ASSERT_TRUE(RefereePlay(Word(best, "bestmove"))) << best;
  std::string reply = Word(best, "ponder");
  if (c.reply) {
    ASSERT_FALSE(reply.empty()) << best;
    EXPECT_TRUE(RefereePlay(reply)) << best;
  } else {
    EXPECT_EQ(std::string::npos, best.find(" ponder")) << best;
  }
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

void PrintTo(const PonderCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, PonderMove, ::testing::ValuesIn(PonderCases()), CaseName());

// xboard's "hint" after a move found at depth 1, whose line is that move.
TEST(XboardHint, NamesTheExpectedReplyAfterAShallowMove) {
  Engine engine;
  ASSERT_TRUE(Greet(engine, "xboard"));
  for (const char* line : {"new", "easy", "sd 1", "go"}) engine.WriteLine(line);
  std::string move;
  ASSERT_TRUE(engine.ReadUntilPrefix("move ", &move, 30));
  engine.WriteLine("hint");
  std::string hint;
  ASSERT_TRUE(engine.ReadUntilPrefix("Hint: ", &hint, 30));
  RefereeStart();
  ASSERT_TRUE(RefereePlay(Word(move, "move"))) << move;
  EXPECT_TRUE(RefereePlay(Word(hint, "Hint:"))) << hint;
  RefereeStart();
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

}  // namespace
