// The game phase and the per-search preparation of the pawn tables and
// caches.
#include <cstring>

#include "support.h"

namespace {
using evaltest::EvaluationTest;
using evaltest::SetRoot;

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

struct PhaseCase {
  const char* name;
  const char* board;
  int move;
  int opening, middle_game, end_game;
};
void PrintTo(const PhaseCase& c, std::ostream* os) {
  *os << Quoted(c.board) << " at move " << c.move << ": opening " << c.opening << ", middle game "
      << c.middle_game << ", end game " << c.end_game;
}

class PhaseTest : public EvaluationTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseTest, DecidesThePhaseOfTheRoot) {
  const PhaseCase& c = GetParam();
  SetRoot(c.board);
  move_number = c.move;
  Phase();
  EXPECT_EQ(opening, c.opening);
  EXPECT_EQ(middle_game, c.middle_game);
  EXPECT_EQ(end_game, c.end_game);
  EXPECT_EQ(opening + middle_game + end_game, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhaseTest,
    ::testing::Values(
        PhaseCase{"initial_position", INITIAL, 1, 1, 0, 0},
        PhaseCase{"move_21_with_castling_rights", INITIAL, 21, 0, 1, 0},
        PhaseCase{"move_20_still_opening", INITIAL, 20, 1, 0, 0},
        // White has castled and developed all four minor pieces.
        PhaseCase{"developed_and_castled", "rnbqkbnr/pppppppp/8/8/2B5/2NB1N2/PPPP1PPP/R2Q1RK1 w kq", 10, 0, 1,
                  0},
        // Only the side to move at the root counts: Black is undeveloped.
        PhaseCase{"other_side_undeveloped", "rnbqkbnr/pppppppp/8/8/2B5/2NB1N2/PPPP1PPP/R2Q1RK1 b kq", 10, 1,
                  0, 0},
        // Castled but a knight still at home.
        PhaseCase{"knight_at_home", "rnbqkbnr/pppppppp/8/8/2B5/3B1N2/PPPP1PPP/RN1Q1RK1 w kq", 10, 1, 0, 0},
        // Two rooks and two minor pieces each: 16 units.
        PhaseCase{"sixteen_units_each", "r1b1k1nr/pppppppp/8/8/8/8/PPPPPPPP/R1B1K1NR w", 30, 0, 0, 1},
        // One side with 17 units keeps the middle game.
        PhaseCase{"seventeen_units", "r1b1k1nr/pppppppp/8/8/8/8/PPPPPPPP/R1BQK2R w", 30, 0, 1, 0},
        PhaseCase{"pawn_ending", "4k3/pppp4/8/8/8/8/4PPPP/4K3 w", 1, 0, 0, 1}),
    CaseName());

TEST_F(EvaluationTest, PawnTablesFollowThePhase) {
  // Opening: each step forward adds the file's advancement weight once more.
  SetRoot(INITIAL);
  ASSERT_EQ(opening, 1);
  const int opening_advance[8] = {-20, -20, 10, 10, 10, -20, -50, -50};
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(pawn_advance[f], opening_advance[f]);
    EXPECT_EQ(pawn_value_w[8 + f], 0);  // start rank
    EXPECT_EQ(pawn_value_w[16 + f], opening_advance[f]);
    EXPECT_EQ(pawn_value_w[48 + f], 5 * opening_advance[f]);
    EXPECT_EQ(pawn_value_b[48 + f], 0);  // start rank
    EXPECT_EQ(pawn_value_b[40 + f], opening_advance[f]);
    EXPECT_EQ(pawn_value_b[8 + f], 5 * opening_advance[f]);
  }
  // Middle game.
  SetRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  move_number = 25;
  PrepareEvaluation(1);
  ASSERT_EQ(middle_game, 1);
  const int middle_advance[8] = {-40, -30, -10, 10, 10, -20, -30, -40};
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(pawn_value_w[24 + f], 2 * middle_advance[f]);
    EXPECT_EQ(pawn_value_b[32 + f], 2 * middle_advance[f]);
  }
  // End game: advancement is worth nothing.
  SetRoot("4k3/pppp4/8/8/8/8/4PPPP/4K3 w");
  ASSERT_EQ(end_game, 1);
  for (int s = 0; s < 64; s++) {
    EXPECT_EQ(pawn_value_w[s], 0);
    EXPECT_EQ(pawn_value_b[s], 0);
  }
}

TEST_F(EvaluationTest, PawnStormsAgainstAKingOnTheOtherWing) {
  // No castling rights, white king g1, black king c8, White's minor pieces
  // at home (opening).
  SetRoot("2kr1bnr/pppqpppp/2n5/8/8/8/PPPPPPPP/RNBQ1RK1 w");
  ASSERT_EQ(opening, 1);
  for (int f = 0; f < 8; f++) {
    for (int r = 0; r < 8; r++) {
      int s = 8 * r + f;
      int phase_w = (r > 1 ? r - 1 : 0) * pawn_advance[f];
      int phase_b = (r < 6 ? 6 - r : 0) * pawn_advance[f];
      if (f <= 2)
        EXPECT_EQ(pawn_value_w[s], r < 2 ? 0 : 30 * (r - 1)) << s;
      else
        EXPECT_EQ(pawn_value_w[s], phase_w) << s;
      if (f >= 5)
        EXPECT_EQ(pawn_value_b[s], r == 7 ? 0 : 30 * (6 - r)) << s;
      else
        EXPECT_EQ(pawn_value_b[s], phase_b) << s;
    }
  }
  EXPECT_EQ(pawn_value_w[A3], 30);
  EXPECT_EQ(pawn_value_w[C8], 180);
  EXPECT_EQ(pawn_value_b[H6], 0 + 30);
  EXPECT_EQ(pawn_value_b[F1], 180);
  // A castling right left to either side: no storm.
  SetRoot("2kr1bnr/pppqpppp/2n5/8/8/8/PPPPPPPP/RNBQK2R w K");
  EXPECT_EQ(pawn_value_w[A4], 2 * pawn_advance[0]);
  EXPECT_EQ(pawn_value_b[H3], 4 * pawn_advance[7]);
}

// Number of non-empty pawn-table entries.
int UsedPawnEntries() {
  int n = 0;
  for (int i = 0; i < pawn_hash_table_size; i++) n += pawn_hash_table[i] != 0 || pawn_hash_table_x[i] != 0;
  return n;
}

TEST_F(EvaluationTest, CachesAreClearedOnlyWhenPhaseOrSideChanges) {
  ASSERT_EQ(AllocateTranspositionTables(8), 1);
  SetRoot(INITIAL);
  // A stored entry: move, evaluation code, value, type exact, key and depth,
  // written in the current generation.
  const std::uint64_t word1 = 12345u | (std::uint64_t{131072 + 77} << 21) |
                              (std::uint64_t{131072 + 500} << 41) | (std::uint64_t{1} << 61);
  const std::uint64_t word2 =
      0xABCDEF123456ull | (std::uint64_t{7} << 48) | (static_cast<std::uint64_t>(trans_generation) << 56);
  trans_ref_w[3].word1 = trans_ref_b[5].word1 = word1;
  trans_ref_w[3].word2 = trans_ref_b[5].word2 = word2;
  evaltest::EvaluatePawnsAt(1);
  EvaluateKingSafetyW(1, E1);
  ASSERT_EQ(UsedPawnEntries(), 1);

  // Same side, same phase: nothing is cleared.
  PrepareEvaluation(1);
  EXPECT_EQ(UsedPawnEntries(), 1);
  EXPECT_EQ(trans_ref_w[3].word1, word1);
  EXPECT_EQ(trans_ref_b[5].word1, word1);
  EXPECT_EQ(TransType(trans_ref_w[3]), trans_exact);
  EXPECT_EQ(TransEval(trans_ref_b[5]), 131072 + 77);

  // Only the side to move changes: both caches are invalidated.
  position[0].b_castle = position[1].b_castle = 3;
  wtm = 0;
  root_wtm = 0;
  PrepareEvaluation(0);
  EXPECT_EQ(UsedPawnEntries(), 0);
  // The move, the value and the depth survive; the evaluation code reads as
  // "none" and the type as "no value".
  for (const TransEntry* e : {&trans_ref_w[3], &trans_ref_b[5]}) {
    EXPECT_EQ(TransMove(*e), 12345u);
    EXPECT_EQ(TransEval(*e), 131072);
    EXPECT_EQ(TransValue(*e), 131072 + 500);
    EXPECT_EQ(TransType(*e), trans_no_value);
    EXPECT_EQ(TransDepth(*e), 7);
    EXPECT_EQ(e->word2 & TRANS_KEY_BITS, 0xABCDEF123456ull);
  }
  // The king-safety table is kept.
  int before = king_hashes;
  EvaluateKingSafetyW(1, E1);
  EXPECT_EQ(king_hashes, before + 1);

  // A change of phase alone clears again.
  evaltest::EvaluatePawnsAt(1);
  ASSERT_EQ(UsedPawnEntries(), 1);
  move_number = 30;
  PrepareEvaluation(0);
  ASSERT_EQ(middle_game, 1);
  EXPECT_EQ(UsedPawnEntries(), 0);
  move_number = 1;
  AllocateTranspositionTables(0);
}

TEST_F(EvaluationTest, MissingTablesAreSkipped) {
  ASSERT_EQ(AllocatePawnHash(0), 1);
  EXPECT_EQ(pawn_hash_table, nullptr);
  EXPECT_EQ(pawn_hash_table_size, 0);
  AllocateTranspositionTables(0);
  SetRoot(INITIAL);
  wtm = root_wtm = 0;
  PrepareEvaluation(0);  // nothing to clear, nothing to crash on
  EXPECT_EQ(opening, 1);
  ASSERT_EQ(AllocatePawnHash(12), 1);
}

TEST_F(EvaluationTest, TableAllocation) {
  EXPECT_EQ(AllocatePawnHash(10), 1);
  EXPECT_EQ(pawn_hash_table_size, 1024);
  EXPECT_EQ(log_pawn_hash_table_size, 10);
  EXPECT_EQ(pawn_hash_mask, 1023u);
  EXPECT_EQ(UsedPawnEntries(), 0);
  EXPECT_EQ(AllocateKingHash(9), 1);
  EXPECT_EQ(king_hash_table_size, 512);
  EXPECT_EQ(king_hash_mask, 511u);
  // Sizes out of range are refused and change nothing.
  EXPECT_EQ(AllocatePawnHash(-1), -1);
  EXPECT_EQ(AllocatePawnHash(MAX_LOG_HASH_SIZE + 1), -1);
  EXPECT_EQ(AllocateKingHash(99), -1);
  EXPECT_EQ(pawn_hash_table_size, 1024);
  EXPECT_NE(pawn_hash_table, nullptr);
  EXPECT_EQ(king_hash_table_size, 512);
  // Size 0 removes a table.
  EXPECT_EQ(AllocateKingHash(0), 1);
  EXPECT_EQ(king_hash_table, nullptr);
  EXPECT_EQ(king_hash_table_size, 0);
  EXPECT_EQ(log_king_hash_table_size, 0);
  ClearKingHash();  // absent: skipped
  EXPECT_EQ(AllocatePawnHash(12), 1);
  EXPECT_EQ(AllocateKingHash(12), 1);
}
}  // namespace
