// Passed pawns escorted by their king, outside passed pawns, and pawn races.
#include "support.h"

namespace {
using evaltest::EvaluatePawnsAt;
using evaltest::EvaluationTest;
using evaltest::SetRoot;

struct PassedCase {
  const char* name;
  const char* board;
  int expected;
};
void PrintTo(const PassedCase& c, std::ostream* os) {
  *os << Quoted(c.board) << ": passed pawns " << c.expected;
}

class SupportedPasserTest : public EvaluationTest, public ::testing::WithParamInterface<PassedCase> {};

TEST_P(SupportedPasserTest, KingNextToTheFrontPawn) {
  const PassedCase& c = GetParam();
  SetRoot(c.board);
  evaltest::Pawns p = EvaluatePawnsAt(1);
  EXPECT_EQ(EvaluatePassedPawns(1, p.b_passed, p.w_passed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SupportedPasserTest,
                         ::testing::Values(PassedCase{"white_sixth_rank", "4k3/8/4P3/4K3/8/8/8/8 w", 500},
                                           PassedCase{"white_seventh_rank", "k7/3KP3/8/8/8/8/8/8 w", 1000},
                                           PassedCase{"king_two_squares_away", "4k3/8/4P3/8/4K3/8/8/8 w", 0},
                                           PassedCase{"white_fourth_rank", "4k3/8/8/8/4P3/4K3/8/8 w", 0},
                                           PassedCase{"black_third_rank", "8/8/8/8/8/3p4/4k3/K7 w", -500},
                                           PassedCase{"both", "8/8/4P3/4K3/8/3p4/4k3/8 w", 500 - 500}),
                         CaseName());

class OutsidePasserTest : public EvaluationTest, public ::testing::WithParamInterface<PassedCase> {};

TEST_P(OutsidePasserTest, FurtherOutThanTheOpponentsPasser) {
  const PassedCase& c = GetParam();
  SetRoot(c.board);
  evaltest::Pawns p = EvaluatePawnsAt(1);
  EXPECT_EQ(EvaluateOutsidePassedPawns(1, p.b_passed, p.w_passed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutsidePasserTest,
                         ::testing::Values(
                             // White's a-pawn against Black's e-pawn; no pieces: outside_passed[0].
                             PassedCase{"white_outside", "4k3/7p/8/4p3/P7/8/7P/4K3 w", 500},
                             // The same with a black rook: outside_passed[5].
                             PassedCase{"white_outside_against_rook", "r3k3/7p/8/4p3/P7/8/7P/4K3 w", 200},
                             // Without an enemy passed pawn there is no bonus at all.
                             PassedCase{"no_enemy_passer", "4k3/7p/8/8/P7/8/7P/4K3 w", 0},
                             PassedCase{"black_outside", "4k3/7p/8/p7/4P3/8/7P/4K3 w", -500}),
                         CaseName());

struct RaceCase {
  const char* name;
  const char* board;  // the side to move in the description is the one on move
  int expected;
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << Quoted(c.board) << ": pawn race " << c.expected; }

class RaceTest : public EvaluationTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(RaceTest, Result) {
  const RaceCase& c = GetParam();
  SetRoot(c.board);
  evaltest::Pawns p = EvaluatePawnsAt(1);
  BoardState before = position[1];
  EXPECT_EQ(EvaluatePassedPawnRacess(1, wtm, p.b_passed, p.w_passed), c.expected);
  // The occupancy changed for the queening test is restored.
  EXPECT_EQ(position[1].w_occupied, before.w_occupied);
  EXPECT_EQ(position[1].b_occupied, before.b_occupied);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaceTest,
                         ::testing::Values(
                             // King in front of its pawn on the sixth rank.
                             RaceCase{"king_on_sixth", "3k4/8/3K4/3P4/8/8/8/8 w", 9000},
                             // Two ranks in front, the enemy king farther from the pawn.
                             RaceCase{"king_two_ranks_ahead", "5k2/3K4/8/3P4/8/8/8/8 w", 9000},
                             // One rank in front: the opposition decides.
                             RaceCase{"opposition_white_to_move", "8/2k5/8/2K5/3P4/8/8/8 w", 0},
                             RaceCase{"opposition_black_to_move", "8/2k5/8/2K5/3P4/8/8/8 b", 9000},
                             // Rook pawn with the king on the knight file.
                             RaceCase{"rook_pawn", "8/8/1K6/P7/8/8/8/7k w", 9000},
                             // The enemy king one step from the corner: no rule, and it catches
                             // the pawn.
                             RaceCase{"rook_pawn_king_near_corner", "1k6/8/1K6/P7/8/8/8/8 w", 0},
                             // The black mirror of the rook-pawn rules, a- and h-file.
                             RaceCase{"black_rook_pawn_a", "7K/8/8/8/8/p7/1k6/8 b", -9000},
                             RaceCase{"black_rook_pawn_h", "K7/8/8/7p/6k1/8/8/8 b", -9000},
                             // A runner the enemy king cannot catch: 8 - 3 moves, the own king
                             // not in front, 9000 + 100 x 4.
                             RaceCase{"runner", "7k/8/8/8/P7/8/8/4K3 b", 9400},
                             // Both sides run; White queens first and the new queen checks.
                             RaceCase{"race_white_first_checks", "k7/8/7P/8/8/p7/8/7K w", 9200},
                             // The same with Black to move: Black queens first with check.
                             RaceCase{"race_black_first_checks", "k7/8/7P/8/8/p7/8/7K b", -9100},
                             // White queens first, but neither checks nor wins the other queen
                             // (the black king guards a1).
                             RaceCase{"race_queen_guarded", "8/8/7P/8/8/p7/8/1k5K w", 0},
                             // No runner, but a protected passed pawn.
                             RaceCase{"protected_passer", "8/3k4/8/3P4/2P5/8/8/K7 w", 300}),
                         CaseName());
}  // namespace
