// Pawn structure.  The positions are end games, where advancement is worth
// nothing, so the scores are the structure terms alone.
#include <string>

#include "support.h"

namespace {
using evaltest::EvaluatePawnsAt;
using evaltest::EvaluationTest;
using evaltest::SetRoot;

struct PawnCase {
  const char* name;
  const char* board;
  int score;
  int w_passed, b_passed, w_weak, b_weak;
};
// A set of files as letters ("-" for none); the a-file is the top bit.
std::string Files(int set) {
  std::string letters;
  for (int file = 0; file < 8; file++)
    if (set & (0x80 >> file)) letters += static_cast<char>('a' + file);
  return letters.empty() ? "-" : letters;
}
void PrintTo(const PawnCase& c, std::ostream* os) {
  *os << Quoted(c.board) << ": pawns " << c.score << ", passed files " << Files(c.w_passed) << '/'
      << Files(c.b_passed) << ", weak files " << Files(c.w_weak) << '/' << Files(c.b_weak);
}

class PawnStructureTest : public EvaluationTest, public ::testing::WithParamInterface<PawnCase> {};

TEST_P(PawnStructureTest, ScoresAndFileSets) {
  const PawnCase& c = GetParam();
  SetRoot(c.board);
  ASSERT_EQ(end_game, 1);
  for (int pass = 0; pass < 2; pass++) {  // computed, then from the table
    int hits = pawn_hashes;
    evaltest::Pawns p = EvaluatePawnsAt(1);
    EXPECT_EQ(pawn_hashes, hits + pass);
    EXPECT_EQ(p.score, c.score);
    EXPECT_EQ(p.w_passed, c.w_passed);
    EXPECT_EQ(p.b_passed, c.b_passed);
    EXPECT_EQ(p.w_weak, c.w_weak);
    EXPECT_EQ(p.b_weak, c.b_weak);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PawnStructureTest,
    ::testing::Values(
        // Doubled isolated c-pawns: isolated[2] once, for the front pawn;
        // the isolated black c7 pawn gives isolated[1] back.
        PawnCase{"doubled_isolated", "4k3/2p5/8/8/2P5/8/2P5/4K3 w", -300 + 100, 0, 0, 0x20, 0x20},
        // Passed e6 with d5: 500 + connected_passer[5], and d5 itself
        // passed and connected: 400 + connected_passer[4].
        PawnCase{"connected_passers", "4k3/8/4P3/3P4/8/8/8/4K3 w", 800 + 600, 0x18, 0, 0, 0},
        // A lone pawn on a7: passed (600) and isolated (-100).
        PawnCase{"lone_a7", "4k3/P7/8/8/8/8/8/4K3 w", 600 - 100, 0x80, 0, 0x80, 0},
        // d3 is backward (c5 controls d4, nothing defends it); without a
        // black rook that costs 100 and the file is not weak.
        PawnCase{"backward_no_rook", "4k3/8/8/2p5/4P3/3P4/8/4K3 w", -100 + 300 + 100 + 100, 0x08, 0, 0, 0x20},
        // With a black rook and no black pawn ahead of it: 300, weak file.
        PawnCase{"backward_rook", "r3k3/8/8/2p5/4P3/3P4/8/4K3 w", -300 + 300 + 100 + 100, 0x08, 0, 0x10,
                 0x20},
        // A pawn on its second rank whose next square is quiet but whose
        // double step runs into an enemy pawn's attack.
        PawnCase{"backward_double_step", "r3k3/8/8/2p5/4P3/8/3P4/4K3 w", -300 + 300 + 100, 0x08, 0, 0x10,
                 0x20},
        // Black doubled d-pawns are judged by the rear pawn (d6, backward
        // on a file without white pawns, with a white rook: +300), while
        // the front pawn d4 and e5 are connected passers.
        PawnCase{"black_rear_pawn", "4k3/8/3p4/4p3/2Pp4/8/8/4K2R w", -100 + 300 - 400 - 200 - 300 - 100, 0,
                 0x18, 0x20, 0x10},
        // A set-up may leave pawns on the first or last rank: a white pawn
        // on a8 has no square in front of it (700 as passed, never
        // backward) and backs up b7 (600 + connected_passer[6]).
        PawnCase{"pawn_on_last_rank", "P3k3/1P6/8/8/8/8/8/4K3 w", 700 + 600 + 500, 0xC0, 0, 0, 0},
        PawnCase{"pawns_on_edge_ranks", "P3k2p/8/8/8/8/8/8/p3K2P w", -100 + 700 - 100 + 100 + 100 - 700, 0x80,
                 0x80, 0x81, 0x81}),
    CaseName());

TEST_F(EvaluationTest, BlockedPairsAreDislikedByTheRootSide) {
  // Four blocked pairs; everything else is the same for either root side.
  const char* board = "4k3/8/8/pp4pp/PP4PP/8/8/4K3 w";
  SetRoot(board);
  int white_root = EvaluatePawnsAt(1).score;
  SetRoot(board);
  root_wtm = 0;
  wtm = 0;
  PrepareEvaluation(0);
  int black_root = EvaluatePawnsAt(1).score;
  EXPECT_EQ(white_root - black_root, -2 * 600);
  // The pairs are symmetric, so the rest cancels: -600 and +600 exactly.
  EXPECT_EQ(white_root, -600);
  EXPECT_EQ(black_root, 600);
}

TEST_F(EvaluationTest, RooksArePartOfThePawnKey) {
  // The same pawns with and without a black rook are two entries; the
  // table must hand back the right one for each.
  const char* without = "4k3/8/8/2p5/4P3/3P4/8/4K3 w";
  const char* with = "r3k3/8/8/2p5/4P3/3P4/8/4K3 w";
  SetRoot(without);
  EXPECT_EQ(EvaluatePawnsAt(1).score, 400);
  SetBoardFromText(with);
  position[1] = position[0];
  EXPECT_EQ(position[1].pawn_hash_key, position[0].pawn_hash_key);
  int hits = pawn_hashes;
  EXPECT_EQ(EvaluatePawnsAt(1).score, 200);
  EXPECT_EQ(pawn_hashes, hits);
  SetBoardFromText(without);
  position[1] = position[0];
  EXPECT_EQ(EvaluatePawnsAt(1).score, 400);
  SetBoardFromText(with);
  position[1] = position[0];
  EXPECT_EQ(EvaluatePawnsAt(1).score, 200);
}

TEST_F(EvaluationTest, AdvancementCountsTheFrontPawnsOnly) {
  // Middle game (queens and rooks on), so advancement counts: a white
  // pawn on d4 is two steps forward (2 x 10), the rear c2/c4 pair counts
  // only c4 (2 x -10), Black's e5 is two steps forward (2 x 10).
  SetRoot("r2qk2r/8/8/4p3/2PP4/8/2P5/R2QK2R w");
  move_number = 30;
  PrepareEvaluation(1);
  ASSERT_EQ(middle_game, 1);
  // Structure of the same position in the end game.
  evaltest::Pawns middle = EvaluatePawnsAt(1);
  for (int& v : pawn_value_w) v = 0;
  for (int& v : pawn_value_b) v = 0;
  ClearPawnHash();
  evaltest::Pawns structure = EvaluatePawnsAt(1);
  EXPECT_EQ(middle.score - structure.score, 2 * 10 + 2 * -10 - 2 * 10);
}

TEST_F(EvaluationTest, WorksWithoutATable) {
  ASSERT_EQ(AllocatePawnHash(0), 1);
  SetRoot("4k3/8/4P3/3P4/8/8/8/4K3 w");
  int hits = pawn_hashes;
  EXPECT_EQ(EvaluatePawnsAt(1).score, 1400);
  EXPECT_EQ(EvaluatePawnsAt(1).score, 1400);
  EXPECT_EQ(pawn_hashes, hits);
  ASSERT_EQ(AllocatePawnHash(12), 1);
}

}  // namespace
