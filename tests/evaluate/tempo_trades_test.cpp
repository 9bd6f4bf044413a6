// Terms that look at the search path: wasted moves in the opening, and
// trading down when ahead or behind.
#include <vector>

#include "support.h"

namespace {
using evaltest::EvaluationTest;
using evaltest::SetRoot;

// One path of moves for EvaluateTempo and the score it should give. The first move belongs to the
// root side and the two sides then alternate, so moves at even plies are the opponent's.
struct TempoCase {
  const char* name;
  int root_white;
  std::vector<Move> path;  // current_move[1], current_move[2], ...
  // White-relative like the other evaluation terms: one wasted move costs the root side 75, so it
  // reads -75 for a White root and +75 for a Black one.
  int expected;
};
// Used by GoogleTest to describe a failing case. Moves appear as bare from and to squares, so the
// moving piece and any capture have to be looked up in the case itself.
void PrintTo(const TempoCase& c, std::ostream* os) {
  *os << (c.root_white ? "White" : "Black") << " at the root, path";
  for (Move m : c.path) *os << ' ' << SquareText(From(m)) << SquareText(To(m));
  *os << ": tempo " << c.expected;
}

class TempoTest : public EvaluationTest, public ::testing::WithParamInterface<TempoCase> {};

// Only the move path and the root side are set up here. No board is loaded, so everything a case
// needs must be in its move words.
TEST_P(TempoTest, WastedMoves) {
  const TempoCase& c = GetParam();
  // Without this, moves left by an earlier and longer case would remain on the path behind the new
  // ones.
  for (Move& m : current_move) m = 0;
  root_wtm = c.root_white;
  for (std::size_t i = 0; i < c.path.size(); i++) current_move[i + 1] = c.path[i];
  // The argument is the ply reached after the last move, one more than the number of moves: a
  // five-move path fills plies 1 to 5 and is evaluated at ply 6.
  EXPECT_EQ(EvaluateTempo(static_cast<int>(c.path.size()) + 1), c.expected);
}

// A recapture lands on the square the previous move went to. In knight_recaptures the last move
// takes on d4, where Black's knight has just arrived, so it is free and only plies 1 and 3 count:
// -150. In queen_takes_not_recapturing the move before Qh5xe5 went to c6, so that capture costs 75
// on top of the early Qd1-h5.
INSTANTIATE_TEST_SUITE_P(
    Cases, TempoTest,
    ::testing::Values(
        TempoCase{"develops_a_knight", 1, {MakeMoveWord(G1, F3, knight)}, 0},
        TempoCase{"moves_a_knight_twice", 1, {MakeMoveWord(F3, G5, knight)}, -75},
        TempoCase{"pawn_first_step", 1, {MakeMoveWord(E2, E4, pawn)}, 0},
        TempoCase{"pawn_second_step", 1, {MakeMoveWord(E4, E5, pawn)}, -75},
        TempoCase{"pawn_capture", 1, {MakeMoveWord(E4, D5, pawn, pawn)}, 0},
        TempoCase{"early_queen", 1, {MakeMoveWord(D1, H5, queen)}, -75},
        TempoCase{"king_from_back_rank", 1, {MakeMoveWord(E1, E2, king)}, 0},
        TempoCase{"castling", 1, {MakeMoveWord(E1, G1, king)}, 0},
        TempoCase{"king_again", 1, {MakeMoveWord(E2, E3, king)}, -75},
        // A capture at ply 1 has no previous move to take back.
        TempoCase{"capture_at_the_root", 1, {MakeMoveWord(F3, E5, knight, pawn)}, -75},
        // Recaptures: by a piece off the back rank, by the queen from home
        // and by the queen from elsewhere all count nothing.
        TempoCase{"knight_recaptures",
                  1,
                  {MakeMoveWord(C4, F7, bishop, pawn), MakeMoveWord(E8, F7, king, bishop),
                   MakeMoveWord(D2, F3, knight), MakeMoveWord(C6, D4, knight),
                   MakeMoveWord(F3, D4, knight, knight)},
                  -75 /* Bc4xf7: a piece off its back rank, not a recapture */ - 75 /* Nd2-f3 */},
        TempoCase{"queen_recaptures_from_home",
                  1,
                  {MakeMoveWord(G1, F3, knight), MakeMoveWord(C8, G4, bishop), MakeMoveWord(B1, C3, knight),
                   MakeMoveWord(G4, F3, bishop, knight), MakeMoveWord(D1, F3, queen, bishop)},
                  0},
        TempoCase{"queen_takes_not_recapturing",
                  1,
                  {MakeMoveWord(E2, E4, pawn), MakeMoveWord(E7, E5, pawn), MakeMoveWord(D1, H5, queen),
                   MakeMoveWord(B8, C6, knight), MakeMoveWord(H5, E5, queen, pawn)},
                  -75 - 75},
        // Only the root side's moves count; Black's wasted moves do not.
        TempoCase{"opponent_moves_ignored",
                  1,
                  {MakeMoveWord(G1, F3, knight), MakeMoveWord(G8, F6, knight), MakeMoveWord(B1, C3, knight),
                   MakeMoveWord(F6, G4, knight)},
                  0},
        TempoCase{"black_root", 0, {MakeMoveWord(F6, G4, knight), MakeMoveWord(G1, F3, knight)}, 75},
        TempoCase{"black_pawn_second_step", 0, {MakeMoveWord(E5, E4, pawn)}, 75},
        TempoCase{"black_pawn_first_step", 0, {MakeMoveWord(E7, E5, pawn)}, 0}),
    CaseName());

// A material balance together with the amounts each side has lost since the game position. The
// piece amounts are in the units of white_pieces and black_pieces, not in numbers of men.
struct TradeCase {
  const char* name;
  int root_white;
  int material;                                                      // material_evaluation at the ply
  int d_white_pieces, d_black_pieces, d_white_pawns, d_black_pawns;  // traded since the game position
  int expected;                                                      // White-relative
};
void PrintTo(const TradeCase& c, std::ostream* os) {
  *os << (c.root_white ? "White" : "Black") << " at the root, material " << c.material << ", traded pieces "
      << c.d_white_pieces << '/' << c.d_black_pieces << " and pawns " << c.d_white_pawns << '/'
      << c.d_black_pawns << ": trades " << c.expected;
}

class TradeTest : public EvaluationTest, public ::testing::WithParamInterface<TradeCase> {};

// The game position stays at full strength in position[0], while a reduced copy at ply 3 plays the
// position reached by search. The difference between the two is what has been traded.
TEST_P(TradeTest, Term) {
  const TradeCase& c = GetParam();
  SetRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  // Must come after SetRoot, which sets root_wtm from the side to move in the text and would
  // overwrite a Black root with White.
  root_wtm = c.root_white;
  position[3] = position[0];
  position[3].material_evaluation = c.material;
  // Only the counters are lowered; the copied board still holds all its men. The subtraction is
  // done in int, hence the cast back to the narrow field.
  position[3].white_pieces = static_cast<std::int8_t>(position[3].white_pieces - c.d_white_pieces);
  position[3].black_pieces = static_cast<std::int8_t>(position[3].black_pieces - c.d_black_pieces);
  position[3].white_pawns = static_cast<std::int8_t>(position[3].white_pawns - c.d_white_pawns);
  position[3].black_pawns = static_cast<std::int8_t>(position[3].black_pawns - c.d_black_pawns);
  EXPECT_EQ(EvaluateTrades(3), c.expected);
}

// The side ahead gains 10 for each unit of pieces the opponent has lost, and its own losses do not
// enter: 6 units give 60, although White gave up 3. The side behind gets 2 * (15 * 2 - 5 * 3) = 30
// for two enemy pawns gone against three units of its own pieces. Black's results have the sign
// turned. A balance of 1000 still counts as level, while 1500 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, TradeTest,
    ::testing::Values(TradeCase{"white_ahead_trades_pieces", 1, 2000, 3, 6, 0, 0, 10 * 6},
                      TradeCase{"white_behind_trades_pawns", 1, -2000, 3, 0, 0, 2, 2 * (15 * 2 - 5 * 3)},
                      TradeCase{"level", 1, 1000, 3, 6, 1, 2, 0},
                      TradeCase{"black_ahead_trades_pieces", 0, -1500, 3, 0, 0, 0, -(10 * 3)},
                      TradeCase{"black_behind_trades_pawns", 0, 1500, 0, 3, 2, 0, -(2 * (15 * 2 - 5 * 3))},
                      TradeCase{"black_level", 0, -1000, 9, 9, 2, 2, 0}),
    CaseName());
}  // namespace
