// Opening development, including how castling rights were used or lost on
// the way from the root.
#include "support.h"

namespace {
using evaltest::EvaluationTest;
using evaltest::SetPly;
using evaltest::SetRoot;

struct DevelopmentCase {
  const char* name;
  const char* board;
  int expected;
};
void PrintTo(const DevelopmentCase& c, std::ostream* os) {
  *os << Quoted(c.board) << ": development " << c.expected;
}

class DevelopmentTest : public EvaluationTest, public ::testing::WithParamInterface<DevelopmentCase> {};

TEST_P(DevelopmentTest, AtTheRoot) {
  SetRoot(GetParam().board);
  EXPECT_EQ(EvaluateDevelopment(1), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DevelopmentTest,
    ::testing::Values(
        // w = -400 + 400 - 150 - 150 - 200 = -500, b = +500.
        DevelopmentCase{"initial_position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 0},
        // 1.d4 d5 2.Nc3: the c2 pawn is blocked (-100).  w = -100 - 300 +
        // 400 - 75 (e2) - 75 (Bf1) - 200 = -350; b = 75 + 75 + 200 = 350.
        DevelopmentCase{"c_pawn_blocked", "rnbqkbnr/ppp1pppp/8/3p4/3P4/2N5/PPP1PPPP/R1BQKBNR b KQkq", 0},
        // 1.d4 d5 2.Nf3: the same without the blocked c-pawn.
        DevelopmentCase{"c_pawn_free", "rnbqkbnr/ppp1pppp/8/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R b KQkq", 100},
        // A piece in front of the unmoved e-pawn: w = -300 + 400 - 100
        // (e3 taken) - 150 (d2, e2) - 75 (Bf1 shut in) - 200 = -425,
        // b = 150 + 150 + 200 = 500.
        DevelopmentCase{"e_pawn_blocked", "rnbqkbnr/pppppppp/8/8/8/4B3/PPPPPPPP/RN1QKBNR w KQkq",
                        -300 + 400 - 100 - 150 - 75 - 200 + 500}),
    CaseName());

// After 1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5, White to move with both rights.
constexpr const char* ITALIAN = "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq";

// The development of `after` reached at ply 2 by `move` from the root,
// minus that of the same board taken as the root (where no castling right
// can have been lost on the way).
int CastlingTerm(const char* root, const char* after, Move move) {
  SetRoot(after);
  int baseline = EvaluateDevelopment(1);
  SetRoot(root);
  SetPly(2, after, move);
  return EvaluateDevelopment(2) - baseline;
}

TEST_F(EvaluationTest, KingMoveThatLosesTheRights) {
  EXPECT_EQ(CastlingTerm(ITALIAN, "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1K1R b kq",
                         MakeMoveWord(E1, F1, king)),
            -300 - 200);
}

TEST_F(EvaluationTest, CastlingToTheSaferWing) {
  // g1 behind f2, g2, h2 scores 0; c1 behind a2, b2, c2 scores 3: no
  // penalty, and no "not castled" penalty either.
  EXPECT_EQ(CastlingTerm(ITALIAN, "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq",
                         MakeMoveWord(E1, G1, king)),
            0);
}

TEST_F(EvaluationTest, CastlingToTheWeakerWing) {
  // No white pawn on f, g or h: g1 scores 12 + 12 + 5 = 29, c1 scores 3.
  // With F = 31 / 2 + 15 = 30: a = -870, c = -90, so 3 x 780 and the
  // side counts as not castled (-200).
  EXPECT_EQ(
      CastlingTerm("r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP4/RNBQK2R w KQkq",
                   "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP4/RNBQ1RK1 b kq", MakeMoveWord(E1, G1, king)),
      -3 * 780 - 200);
}

TEST_F(EvaluationTest, BlackLosesTheRightsByARookMove) {
  // Black to move at the root plays ...Rh8-g8 at ply 1.
  const char* root = "rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq";
  const char* after = "rnbqk1r1/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQq";
  // Black keeps the queen-side right, so "not castled" was already due;
  // the rook move adds 300 for White's side of the sum.
  EXPECT_EQ(CastlingTerm(root, after, MakeMoveWord(H8, G8, rook)), 300);
}

TEST_F(EvaluationTest, RightsLostLaterInTheSearch) {
  // White to move at the root: 4.d3 at ply 1, ...Nf6 at ply 2, and the
  // king walks at ply 3.
  SetRoot(ITALIAN);
  SetPly(2, "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R b KQkq", MakeMoveWord(D2, D3, pawn));
  SetPly(3, "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq", MakeMoveWord(G8, F6, knight));
  const char* after = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP1KPPP/RNBQ3R b kq";
  SetPly(4, after, MakeMoveWord(E1, E2, king));
  int at_ply = EvaluateDevelopment(4);
  SetRoot(after);
  EXPECT_EQ(at_ply - EvaluateDevelopment(1), -300 - 200);
}

TEST_F(EvaluationTest, RightLostToACapturedRook) {
  // The h1 rook is taken by Black at ply 2: White made no move that lost
  // the right, so only "not castled" (the queen-side right is still held)
  // applies, as at a root without the king-side right.
  SetRoot("rnbqk2r/pppp1ppp/5n2/4p3/2B1P3/5N1b/PPPP1P1P/RNBQK2R w KQkq");
  SetPly(2, "rnbqk2r/pppp1ppp/5n2/4p3/2B1P3/3P1N1b/PPP2P1P/RNBQK2R b KQkq", MakeMoveWord(D2, D3, pawn));
  const char* after = "rnbqk2r/pppp1ppp/5n2/4p3/2B1P3/3P1N2/PPP2P1P/RNBQK2b w Qkq";
  SetPly(3, after, MakeMoveWord(H3, H1, bishop, rook));
  int at_ply = EvaluateDevelopment(3);
  SetRoot(after);
  EXPECT_EQ(at_ply, EvaluateDevelopment(1));
}
}  // namespace
