// The numbers the evaluation reads, gathered in one table, and the two sets
// of them the program carries: the design's values (the default) and values
// fitted to game results (the "tuned" setting).
//
// Every term keeps its code; only the numbers it multiplies or adds come
// from a table.  The evaluation is built once for each table (a template on
// the table), so that with the design's values every number is a constant
// of the code, as it was before the table existed.
#ifndef PELLIK_EVALUATE_WEIGHTS_H
#define PELLIK_EVALUATE_WEIGHTS_H

#include "board/board.h"

struct EvalWeights {
  // Material, in thousandths of a pawn.
  int pawn, knight, bishop, rook, queen;
  // Phase: the end game begins when neither side has more than
  // `end_game_pieces` units of pieces; the opening lasts no longer than
  // `opening_moves` moves.
  int end_game_pieces, opening_moves;
  // Pawn advancement per file in the opening, the middle game and the end
  // game, and the storm step against a king on the other wing.
  int pawn_advance[3][8];
  int pawn_storm;
  // Pawn structure.
  int isolated[10];
  int pawn_ram[10];
  int connected_passer[8];
  int passed_rank;                       // per rank a passed pawn has advanced
  int backward_1, backward_2;            // square in front held by 1 / 2 enemy pawns more
  int backward_open_1, backward_open_2;  // the same on a file an enemy rook may use
  // Passed pawns beyond the pawn table.
  int supported_passer[8];
  int outside_passed[128];
  // Piece-square tables.
  int knight_value_w[64], knight_value_b[64];
  int bishop_value_w[64], bishop_value_b[64];
  int queen_value_w[64], queen_value_b[64];
  int king_value_w[64], king_value_b[64];
  // Kings.
  int king_no_flight;
  // King safety: while both sides have more than `safety_pieces` units, each
  // king's count is scaled by the enemy's pieces / 2 + `safety_offset`; a
  // count above `safety_target` calls the root side's pieces home, and one
  // `safety_margin` above the other's earns the queen `queen_attack`.
  int safety_pieces, safety_offset, safety_target, safety_margin;
  int shelter_centre, shelter_centre_open;
  int shelter_a[4];  // the corner file: own pawn on the third, fourth rank, none (file closed), none (file
                     // open)
  int shelter_b[4];  // the file beside it, the same way
  int shelter_c[4];  // the third file: third, fourth rank, own pawn elsewhere on it, none
  int shelter_storm_3, shelter_storm_4;  // per pawn counted on the third / fourth rank
  int shelter_c_f_file, shelter_rank_step, shelter_corner;
  // Knights.
  int knight_outpost, knight_tropism;
  // Bishops.
  int bishop_mobility, bishop_base, bishop_trapped, bishop_fianchetto, bishop_pair;
  // Rooks.
  int rook_mobility, rook_open, rook_open_doubled, rook_closed, rook_no_open_reach, rook_behind_passer;
  int rook_tropism, rook_seventh, rook_seventh_doubled;
  // Queens.
  int queen_attack, queen_mobility, queen_base, queen_seventh;
  int queen_tropism, queen_tropism_file, queen_tropism_rank;
  // Development.
  int blocked_c_pawn, minor_at_home, early_queen, blocked_centre_pawn, unmoved_centre_pawn, bishop_shut_in;
  int castle_margin, castle_wrong_wing, castle_lost, not_castled;
  // Tempo and trades.
  int wasted_move;
  int trade_threshold, trade_pieces_ahead, trade_pawns_behind, trade_pieces_behind;
  // Endgame scaling: bishops of opposite colours keep this many 256ths.
  int opposite_bishops_scale;
};

namespace evaluate_detail {
struct Squares64 {
  int v[64];
};
// A table written as a diagram, rank 8 first, turned into square order.
constexpr Squares64 SquaresFromDiagram(const int (&rows)[64]) {
  Squares64 t{};
  for (int r = 0; r < 8; r++)
    for (int f = 0; f < 8; f++) t.v[8 * r + f] = rows[8 * (7 - r) + f];
  return t;
}
// Edge squares, the next ring in, the ring c3-f6 and the four centre squares.
constexpr Squares64 SquareRings(int edge, int inner, int ring, int centre) {
  Squares64 t{};
  for (int s = 0; s < 64; s++) {
    int f = s & 7, r = s >> 3;
    int away = f < r ? f : r;  // distance from the a-file / rank 1
    int away2 = (7 - f) < (7 - r) ? 7 - f : 7 - r;
    int d = away < away2 ? away : away2;  // distance to the nearest edge
    t.v[s] = d == 0 ? edge : d == 1 ? inner : d == 2 ? ring : centre;
  }
  return t;
}

constexpr void Copy(int (&to)[64], const Squares64& from) {
  for (int s = 0; s < 64; s++) to[s] = from.v[s];
}
template <int N>
constexpr void Copy(int (&to)[N], const int (&from)[N]) {
  for (int i = 0; i < N; i++) to[i] = from[i];
}

constexpr EvalWeights DesignWeights() {
  EvalWeights w{};
  w.pawn = piece_values[pawn];
  w.knight = piece_values[knight];
  w.bishop = piece_values[bishop];
  w.rook = piece_values[rook];
  w.queen = piece_values[queen];
  w.end_game_pieces = 16;
  w.opening_moves = 20;
  constexpr int advance[3][8] = {
      {-20, -20, 10, 10, 10, -20, -50, -50},
      {-40, -30, -10, 10, 10, -20, -30, -40},
      {0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (int phase = 0; phase < 3; phase++) Copy(w.pawn_advance[phase], advance[phase]);
  w.pawn_storm = 30;
  Copy(w.isolated, {0, 100, 300, 600, 1000, 1300, 1400, 1500, 1600, 0});
  Copy(w.pawn_ram, {0, 0, 200, 400, 600, 1000, 1300, 1500, 1800, 0});
  Copy(w.connected_passer, {0, 100, 100, 100, 200, 300, 500, 0});
  w.passed_rank = 100;
  w.backward_1 = 100;
  w.backward_2 = 200;
  w.backward_open_1 = 300;
  w.backward_open_2 = 400;
  Copy(w.supported_passer, {0, 0, 0, 0, 200, 500, 1000, 0});
  for (int i = 0; i < 128; i++) w.outside_passed[i] = i <= 2 ? 500 : i <= 4 ? 300 : i <= 8 ? 200 : 100;
  Copy(w.knight_value_w, SquareRings(-100, 0, 20, 40));
  Copy(w.knight_value_b, SquareRings(-100, 0, 20, 40));
  Copy(w.bishop_value_w, SquareRings(-5, 0, 5, 10));
  Copy(w.bishop_value_b, SquareRings(-5, 0, 5, 10));
  Copy(w.queen_value_w, SquareRings(-10, 0, 10, 20));
  Copy(w.queen_value_b, SquareRings(-10, 0, 10, 20));
  // The white king in the end game, by rank from rank 8 down; the black
  // king's table is its mirror.
  // clang-format off
  constexpr Squares64 king = SquaresFromDiagram({
      -80, -40, -40, -40, -40, -40, -40, -80,  //
      40,  80,  80,  80,  80,  80,  80,  40,   //
      40,  80,  120, 120, 120, 120, 80,  40,   //
      -10, 40,  80,  80,  80,  80,  40,  -10,  //
      -20, 0,   40,  80,  80,  40,  0,   -20,  //
      -30, 0,   0,   40,  40,  0,   0,   -30,  //
      -40, -40, 0,   0,   0,   0,   -40, -40,  //
      -80, -40, -40, -40, -40, -40, -40, -80});
  // clang-format on
  Copy(w.king_value_w, king);
  for (int s = 0; s < 64; s++) w.king_value_b[s] = king.v[(7 - (s >> 3)) * 8 + (s & 7)];
  w.king_no_flight = 100;
  w.safety_pieces = 16;
  w.safety_offset = 15;
  w.safety_target = 10;
  w.safety_margin = 10;
  w.shelter_centre = 6;
  w.shelter_centre_open = 9;
  Copy(w.shelter_a, {4, 9, 12, 27});
  Copy(w.shelter_b, {3, 9, 12, 27});
  Copy(w.shelter_c, {2, 3, 3, 5});
  w.shelter_storm_3 = 12;
  w.shelter_storm_4 = 8;
  w.shelter_c_f_file = 3;
  w.shelter_rank_step = 3;
  w.shelter_corner = 4;
  w.knight_outpost = 100;
  w.knight_tropism = 4;
  w.bishop_mobility = 10;
  w.bishop_base = 70;
  w.bishop_trapped = 1500;
  w.bishop_fianchetto = 200;
  w.bishop_pair = 150;
  w.rook_mobility = 10;
  w.rook_open = 30;
  w.rook_open_doubled = 80;
  w.rook_closed = 70;
  w.rook_no_open_reach = 100;
  w.rook_behind_passer = 100;
  w.rook_tropism = 4;
  w.rook_seventh = 200;
  w.rook_seventh_doubled = 300;
  w.queen_attack = 200;
  w.queen_mobility = 5;
  w.queen_base = 70;
  w.queen_seventh = 130;
  w.queen_tropism = 40;
  w.queen_tropism_file = 8;
  w.queen_tropism_rank = 4;
  w.blocked_c_pawn = 100;
  w.minor_at_home = 100;
  w.early_queen = 100;
  w.blocked_centre_pawn = 100;
  w.unmoved_centre_pawn = 75;
  w.bishop_shut_in = 75;
  w.castle_margin = 50;
  w.castle_wrong_wing = 3;
  w.castle_lost = 300;
  w.not_castled = 200;
  w.wasted_move = 75;
  w.trade_threshold = 1000;
  w.trade_pieces_ahead = 10;
  w.trade_pawns_behind = 15;
  w.trade_pieces_behind = 5;
  w.opposite_bishops_scale = 128;
  return w;
}
}  // namespace evaluate_detail

// The design's values.
inline constexpr EvalWeights design_weights = evaluate_detail::DesignWeights();

// Which table the evaluation reads: the design's (the default), the fitted
// one ("tuned on"), or a table a fitting program changes as it runs.
enum class WeightSet { design, tuned, trial };
extern WeightSet weights_in_force;
extern EvalWeights trial_weights;

#endif  // PELLIK_EVALUATE_WEIGHTS_H
