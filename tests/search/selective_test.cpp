// The selective search: what it leaves out must never change a mate, a draw
// by rule or a stalemate, and it still finds the tactics the full-width
// search finds.
#include "common/cases.h"
#include "search/support.h"

namespace {

class SelectiveTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    selective_search = 1;
  }
  void TearDown() override {
    selective_search = 0;
    SearchTest::TearDown();
  }
};

struct MateCase {
  const char* name;
  const char* board;
  int moves;                  // mate in this many moves
  const char* key = nullptr;  // the only first move that mates so soon
};
void PrintTo(const MateCase& c, std::ostream* os) { *os << Quoted(c.board) << ": mate in " << c.moves; }

// Textbook mates whose length is easy to check by hand.  Most of their moves
// are quiet: the rook ladder and the king-and-rook mate are made of the very
// moves the selective search reduces or leaves out near the leaves.
const MateCase mate_cases[] = {
    {"BackRankWhite", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w", 1},
    {"QueenCornerWhite", "7k/8/6K1/8/8/8/8/Q7 w", 1},
    {"LadderBlack", "1r4k1/r7/8/8/8/8/8/7K b", 2},
    {"KingAndRookWhite", "k7/8/2K5/8/8/8/8/7R w", 2},
    {"KingAndRookBlack", "7r/8/8/8/8/2k5/8/K7 b", 2},
    {"LongLadderWhite", "8/6k1/8/8/8/8/1R6/R5K1 w", 3},
    {"LongLadderBlack", "r5k1/1r6/8/8/8/8/6K1/8 b", 3},
    // Sacrifices (Win at Chess 14): 1.Qxh7+ Kf8 2.Bf6, a bishop given up on
    // its square, the kind of move the selective search leaves out near the
    // leaves when the exchange there loses.
    {"BishopSacrificeWhite", "r2rb1k1/pp1q1p1p/2n1p1p1/2bp4/5P2/PP1BPR1Q/1BPN2PP/R5K1 w", 4, "Qxh7"},
};

class SelectiveMateTest : public SelectiveTest, public ::testing::WithParamInterface<MateCase> {};

TEST_P(SelectiveMateTest, FoundWithTheRightDistance) {
  const MateCase& c = GetParam();
  Setup(c.board);
  int side = wtm;
  int value = SearchTo(2 * c.moves + 2);
  EXPECT_EQ(value, MATE - 2 * c.moves);
  ASSERT_GE(pv[1].path_length, 1);
  EXPECT_TRUE(Legal(0, side, pv[1].path[1]));
  if (c.key) {
    EXPECT_EQ(pv[1].path[1], Parse(c.key, side));
  }
}

INSTANTIATE_TEST_SUITE_P(Mates, SelectiveMateTest, ::testing::ValuesIn(mate_cases), CaseName());

TEST_F(SelectiveTest, TheMatedSideSeesItsMateComing) {
  // Black to move can only delay the ladder: 1...Kh8 2.Ra8+ (or the other
  // rook) mates, and every other move is mated at once or a move later.
  // White: Kg1, rooks a7 and b6; Black: Kg8.
  Setup("6k1/R7/1R6/8/8/8/8/6K1 b");
  int value = SearchTo(8);
  EXPECT_EQ(value, -(MATE - 3));
}

TEST_F(SelectiveTest, TheFiftyMoveRuleStillHolds) {
  // A queen up, but the 100th ply without a capture or a pawn move is
  // about to be played, and no move mates: every move draws.
  Setup("7k/8/8/8/8/8/8/K5Q1 w");
  position[0].rule_50_moves = 99;
  position[1] = position[0];
  int value = SearchTo(8);
  EXPECT_EQ(value, DrawScore());
}

TEST_F(SelectiveTest, AStalemateTrapIsAvoidedAndAStalemateIsSeen) {
  // White to move must not play Qg6 (stalemate); it has the mate Qg7 in
  // one.  Black: Kh8; White: Kf7 ... queen on g5.
  Setup("7k/5K2/8/6Q1/8/8/8/8 w");
  int value = SearchTo(6);
  EXPECT_EQ(value, MATE - 2);
  // Black, stalemated already, scores the draw.
  Setup("7k/5K2/6Q1/8/8/8/8/8 b");
  EXPECT_EQ(SearchTo(6), DrawScore());
}

TEST_F(SelectiveTest, SearchesDeeperThanTheFullWidthSearchForTheSameNodes) {
  // The middle-game position of the bench at depth 8: the selective search
  // needs far fewer nodes for it.
  Setup("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w");
  SearchTo(8);
  int selective_nodes = nodes_searched;
  selective_search = 0;
  Setup("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w");
  SearchTo(8);
  EXPECT_LT(selective_nodes * 4, nodes_searched);
}

}  // namespace
