// King safety of pawn shelters, and its hash table.
#include "support.h"

namespace {
using evaltest::EvaluationTest;
using evaltest::SetRoot;

struct ShelterCase {
  const char* name;
  const char* board;
  int white;  // 1 for the white king, 0 for the black one
  int square;
  int expected;
};
void PrintTo(const ShelterCase& c, std::ostream* os) {
  *os << Quoted(c.board) << ": the " << (c.white ? "white" : "black") << " king on " << SquareText(c.square)
      << " scores " << c.expected;
}

class ShelterTest : public EvaluationTest, public ::testing::WithParamInterface<ShelterCase> {};

TEST_P(ShelterTest, Score) {
  const ShelterCase& c = GetParam();
  SetRoot(c.board);
  for (int pass = 0; pass < 2; pass++) {  // computed, then from the table
    int hits = king_hashes;
    int s = c.white ? EvaluateKingSafetyW(1, c.square) : EvaluateKingSafetyB(1, c.square);
    EXPECT_EQ(s, c.expected);
    EXPECT_EQ(king_hashes, hits + pass);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShelterTest,
    ::testing::Values(
        ShelterCase{"intact", "6k1/8/8/8/8/8/5PPP/6K1 w", 1, G1, 0},
        ShelterCase{"fianchetto", "6k1/8/8/8/8/6P1/5P1P/6K1 w", 1, G1, 0 + 3 + 0 + 12},
        ShelterCase{"no_pawns_on_the_wing", "6k1/8/8/8/8/8/PPP5/6K1 w", 1, G1, 27 + 27 + 5},
        ShelterCase{"initial_position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 1, E1, 6},
        ShelterCase{"initial_position_black", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 0, E8, 6},
        ShelterCase{"corner", "6k1/8/8/8/8/8/5PPP/7K w", 1, H1, 4},
        ShelterCase{"centre_open_files", "4k3/8/8/8/8/8/PP3PPP/3K4 w", 1, D1, 6 + 27},
        // Three ranks up the board: 3 for each rank left behind.
        ShelterCase{"king_walked_up", "6k1/8/8/8/8/6K1/5PPP/8 w", 1, G3, 6},
        // Queen side: a, b and c are the shelter files; c-file king +3.
        ShelterCase{"queen_side", "4k3/8/8/8/8/1P6/P1P5/2K5 w", 1, C1, 0 + 3 + 0 + 12 + 3},
        // Black's fianchetto costs only the shelter value (3): the counting
        // terms look for white pawns on the sixth and fifth ranks.
        ShelterCase{"black_fianchetto", "6k1/5p1p/6p1/8/8/8/8/6K1 w", 0, G8, 3},
        // Black's third- and fourth-rank squares count white pawns.
        ShelterCase{"white_pawn_near_black_king", "6k1/5ppp/7P/8/8/8/8/6K1 w", 0, G8, 12},
        ShelterCase{"black_pawn_near_white_king", "6k1/8/8/8/8/7p/5PPP/6K1 w", 1, G1, 0}),
    CaseName());

TEST_F(EvaluationTest, KingSquareIsPartOfTheKingKey) {
  SetRoot("6k1/8/8/8/8/6P1/5P1P/6K1 w");
  int hits = king_hashes;
  EXPECT_EQ(EvaluateKingSafetyW(1, G1), 15);
  EXPECT_EQ(EvaluateKingSafetyW(1, G2), 18);  // one rank up: +3
  EXPECT_EQ(EvaluateKingSafetyB(1, G1), EvaluateKingSafetyB(1, G1));
  EXPECT_EQ(EvaluateKingSafetyW(1, G1), 15);
  EXPECT_EQ(EvaluateKingSafetyW(1, G2), 18);
  EXPECT_EQ(king_hashes, hits + 3);
  // Another ply with the same pawns reuses the entry.
  position[2] = position[1];
  hits = king_hashes;
  EXPECT_EQ(EvaluateKingSafetyW(2, G1), 15);
  EXPECT_EQ(king_hashes, hits + 1);
}

TEST_F(EvaluationTest, KingSafetyWithoutATable) {
  ASSERT_EQ(AllocateKingHash(0), 1);
  SetRoot("6k1/8/8/8/8/6P1/5P1P/6K1 w");
  int hits = king_hashes;
  EXPECT_EQ(EvaluateKingSafetyW(1, G1), 15);
  EXPECT_EQ(EvaluateKingSafetyW(1, G1), 15);
  EXPECT_EQ(king_hashes, hits);
  ASSERT_EQ(AllocateKingHash(12), 1);
}
}  // namespace
