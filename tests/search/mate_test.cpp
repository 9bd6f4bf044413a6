// Forced mates, a single legal reply, and the root values of positions
// without a legal move.
#include "common/cases.h"
#include "search/support.h"

namespace {

struct MateCase {
  const char* name;
  const char* board;
  int moves;  // mate in this many moves
};
void PrintTo(const MateCase& c, std::ostream* os) { *os << Quoted(c.board) << ": mate in " << c.moves; }

// Every position is a textbook mate whose length is easy to check by hand:
// back-rank mates, the rook ladder, and king-and-rook mates, for both colours.
const MateCase mate_cases[] = {
    {"BackRankWhite", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w", 1},
    {"BackRankBlack", "3r2k1/5ppp/8/8/8/8/5PPP/6K1 b", 1},
    {"QueenCornerWhite", "7k/8/6K1/8/8/8/8/Q7 w", 1},
    {"LadderWhite", "7k/8/8/8/8/8/R7/1R4K1 w", 2},
    {"LadderBlack", "1r4k1/r7/8/8/8/8/8/7K b", 2},
    {"KingAndRookWhite", "k7/8/2K5/8/8/8/8/7R w", 2},
    {"KingAndRookBlack", "7r/8/8/8/8/2k5/8/K7 b", 2},
    {"LongLadderWhite", "8/6k1/8/8/8/8/1R6/R5K1 w", 3},
    {"LongLadderBlack", "r5k1/1r6/8/8/8/8/6K1/8 b", 3},
};

class MateTest : public SearchTest, public ::testing::WithParamInterface<MateCase> {};

TEST_P(MateTest, FoundAtFixedDepthWithTheRightDistance) {
  const MateCase& c = GetParam();
  Setup(c.board);
  int side = wtm;
  int value = SearchTo(2 * c.moves + 2);
  // A mate in n moves is found at ply 2n + 1 below the root: 65536 - (2n).
  EXPECT_EQ(value, MATE - 2 * c.moves);
  EXPECT_EQ((MATE - value) / 2, c.moves);
  ASSERT_GE(pv[1].path_length, 1);
  EXPECT_TRUE(Legal(0, side, pv[1].path[1]));
  if (c.moves == 1) {
    // The move itself mates: the opponent is in check with no reply.
    MakeMove(0, pv[1].path[1], side);
    const BoardState& after = position[1];
    EXPECT_TRUE(Attacked(side ? after.black_king : after.white_king, 1, side));
  }
}

INSTANTIATE_TEST_SUITE_P(Mates, MateTest, ::testing::ValuesIn(mate_cases), CaseName());

TEST_F(SearchTest, MateScoreIsNotAnnouncedBeyondTheMateFound) {
  // The search stops at the iteration that finds the mate: a mate in 2 is
  // not searched on to the depth limit.
  Setup("k7/8/2K5/8/8/8/8/7R w");
  SearchTo(20);
  EXPECT_LT(iteration_depth, 20);
}

TEST_F(SearchTest, SingleLegalReplyIsPlayedWithoutASearch) {
  // The white king on a1 is checked by the queen on b2 and must take it.
  Setup("k7/8/8/8/8/8/1q6/K7 w");
  int value_before = last_search_value = 1234;
  int value = SearchTo(6);
  EXPECT_EQ(nodes_searched, 1);
  ASSERT_EQ(pv[1].path_length, 1);
  EXPECT_EQ(pv[1].path[1], Parse("Kxb2", 1));
  // No search, so the value is the previous one.
  EXPECT_EQ(value, value_before);
}

TEST_F(SearchTest, StalemateAtTheRootScoresTheDrawScore) {
  // Black king a8, white queen b6: no legal move and not in check.
  Setup("k7/8/1Q6/8/8/8/8/7K b");
  int value = SearchTo(6);
  EXPECT_EQ(value, DrawScore());
  EXPECT_EQ(last_search_value, DrawScore());
  EXPECT_EQ(nodes_searched, 1);
  EXPECT_EQ(pv[1].path_length, 0);
}

TEST_F(SearchTest, CheckmatedAtTheRootScoresMinus65535) {
  Setup("k7/1Q6/1K6/8/8/8/8/8 b");
  int value = SearchTo(6);
  EXPECT_EQ(value, -65535);
  EXPECT_EQ(nodes_searched, 1);
  EXPECT_EQ(pv[1].path_length, 0);
}

TEST_F(SearchTest, BeingMatedGivesTheNegativeDistance) {
  // White (king h1, pawn h4) is mated by Rb1 after either of its moves: the
  // rook on a2 holds the second rank.
  Setup("6k1/8/8/8/7P/1r6/r7/7K w");
  int value = SearchTo(6);
  EXPECT_EQ(value, -(MATE - 3));  // mated at ply 3 below the root
}

}  // namespace
