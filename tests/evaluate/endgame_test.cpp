// Endgame knowledge: the mating term, the pawnless draws and bishops of
// opposite colours.
#include "support.h"

namespace {
using evaltest::EvaluationTest;
using evaltest::SetPly;
using evaltest::SetRoot;

struct MateCase {
  const char* name;
  const char* board;
  int expected;
};
void PrintTo(const MateCase& c, std::ostream* os) { *os << Quoted(c.board) << ": mate term " << c.expected; }

class MateTermTest : public EvaluationTest, public ::testing::WithParamInterface<MateCase> {};

TEST_P(MateTermTest, Term) {
  SetRoot(GetParam().board);
  EXPECT_EQ(EvaluateMate(1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MateTermTest,
                         ::testing::Values(MateCase{"rook_king_on_d4", "8/8/8/8/3k4/8/8/R3K3 w", 1200},
                                           MateCase{"rook_king_on_e5", "8/8/8/4k3/8/8/8/R3K3 w", 1200},
                                           MateCase{"rook_king_in_corner", "8/8/8/8/8/8/8/k3K2R w", 4800},
                                           MateCase{"rook_king_on_b7", "8/1k6/8/8/8/8/8/4K2R w", 3600},
                                           MateCase{"two_knights", "8/8/8/8/3k4/8/8/1N2K1N1 w", 1200},
                                           MateCase{"queen_against_rook", "7k/8/8/8/8/8/8/r2QK3 w", 4800},
                                           MateCase{"rook_against_bishop", "7k/8/8/8/8/8/8/b2RK3 w", 0},
                                           MateCase{"black_rook", "8/8/8/8/8/8/8/K5kr b", -4800},
                                           // Bishop and knight: light-squared bishop (f1) mates in a8 or h1.
                                           MateCase{"bn_light_a8", "k7/8/8/8/8/8/8/1N2KB2 w", 2000},
                                           MateCase{"bn_light_h1", "8/8/8/8/8/8/8/1N2KB1k w", 2000},
                                           MateCase{"bn_light_a1", "8/8/8/8/8/8/8/k1N1KB2 w", -2000},
                                           MateCase{"bn_light_h8", "7k/8/8/8/8/8/8/1N2KB2 w", -2000},
                                           // Dark-squared bishop (c1): the signs swap.
                                           MateCase{"bn_dark_a8", "k7/8/8/8/8/8/8/1NB1K3 w", -2000},
                                           MateCase{"bn_dark_h8", "7k/8/8/8/8/8/8/1NB1K3 w", 2000},
                                           MateCase{"bn_dark_centre", "8/8/8/3k4/8/8/8/1NB1K3 w", -500},
                                           // Black with bishop and knight, dark bishop (f8), white king a1.
                                           MateCase{"bn_black_dark", "5bn1/8/8/8/8/8/8/K3k3 b", -2000}),
                         CaseName());

TEST_F(EvaluationTest, BishopAndKnightTableFollowsTheRoot) {
  // Below a bishop-and-knight root, a pawnless position keeps the corner
  // table even after the knight has gone.
  SetRoot("k7/8/8/8/8/8/8/1N2KB2 w");
  SetPly(3, "k7/8/8/8/8/8/8/4KB2 w", 0);
  EXPECT_EQ(EvaluateMate(3), 2000);
}

struct DrawCase {
  const char* name;
  const char* board;
  int score;     // White-relative score handed to the draw step
  int expected;  // 99999 stands for the draw score for the root side
};
void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << Quoted(c.board) << ": " << c.score << " becomes ";
  if (c.expected == 99999)
    *os << "the draw score";
  else
    *os << c.expected;
}

class DrawStepTest : public EvaluationTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawStepTest, Adjusts) {
  const DrawCase& c = GetParam();
  SetRoot(c.board);
  int expected = c.expected;
  if (expected == 99999) expected = root_wtm ? DrawScore() : -DrawScore();
  EXPECT_EQ(EvaluateDraws(1, c.score), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawStepTest,
    ::testing::Values(DrawCase{"pawns_on_both_sides", "4k3/p7/8/8/8/8/P7/4K3 w", 1234, 1234},
                      DrawCase{"rook_against_bare_king", "8/8/8/8/3k4/8/8/R3K3 w", 5000, 5000},
                      DrawCase{"two_knights", "8/8/8/8/3k4/8/8/1N2K1N1 w", 5000, 99999},
                      DrawCase{"two_knights_black_root", "8/8/8/8/3k4/8/8/1N2K1N1 b", 5000, 99999},
                      DrawCase{"bishop_and_knight", "8/8/8/8/3k4/8/8/1N2KB2 w", 5000, 5000},
                      DrawCase{"rook_against_rook", "r3k3/8/8/8/8/8/8/R3K3 w", 300, 99999},
                      DrawCase{"minor_against_minor", "n3k3/8/8/8/8/8/8/B3K3 w", -300, 99999},
                      DrawCase{"rook_against_minor", "n3k3/8/8/8/8/8/8/R3K3 w", 2500, 2500},
                      // Bishop against two pawns: a winning-looking score falls back to
                      // the material (1500) it exceeds; a losing one stays.
                      DrawCase{"bishop_against_pawns_ahead", "8/8/8/4k3/8/p6p/8/2B1K3 w", 1800, 1800 - 1500},
                      DrawCase{"bishop_against_pawns_behind", "8/8/8/4k3/8/p6p/8/2B1K3 w", -200, -200},
                      DrawCase{"pawns_against_knight", "2n1k3/8/8/8/8/8/PP6/4K3 w", -1700,
                               -1700 - (2000 - 3500)},
                      DrawCase{"pawns_against_rook", "2r1k3/8/8/8/8/8/PP6/4K3 w", -1700, -1700}),
    CaseName());

class OppositeBishopsTest : public EvaluationTest {
 protected:
  void SetUp() override {
    EvaluationTest::SetUp();
    saved_draw_score_ = default_draw_score;
  }
  void TearDown() override {
    default_draw_score = saved_draw_score_;
    EvaluationTest::TearDown();
  }

 private:
  int saved_draw_score_ = 0;
};

TEST_F(OppositeBishopsTest, DrawScoreIsHalvedRoundingDown) {
  // An odd negative draw score shows the rounding towards minus infinity.
  default_draw_score = 5;
  SetRoot("b3k3/8/8/8/8/8/8/B3K3 w");  // a8 light, a1 dark
  int draw = DrawScore();
  ASSERT_LT(draw, 0);
  ASSERT_NE(draw % 2, 0);
  EXPECT_EQ(Evaluate(1, 1, -99999, 99999), (draw - 1) / 2);
  // Bishops of one colour: the draw score as it is.
  SetRoot("1b2k3/8/8/8/8/8/8/B3K3 w");  // b8 dark
  EXPECT_EQ(Evaluate(1, 1, -99999, 99999), DrawScore());
}

TEST_F(OppositeBishopsTest, HalvesTheWholeScore) {
  // Bishops of opposite colours with blocked a-pawns.  Counting White's
  // bishop as 4 units instead of 3 changes nothing else in this position
  // (no passed pawn, no trade, no king safety), but ends the halving.
  SetRoot("b3k3/p7/8/8/3K4/8/P7/B7 w");
  int halved = Evaluate(1, 1, -99999, 99999);
  int cached = static_eval[1] > 0 ? static_eval[1] - 1 : static_eval[1];
  EXPECT_EQ(cached, halved);
  static_eval[1] = 0;
  position[1].white_pieces = 4;
  int whole = Evaluate(1, 1, -99999, 99999);
  EXPECT_NE(whole, 0);
  EXPECT_EQ(halved, whole >> 1);
}
}  // namespace
