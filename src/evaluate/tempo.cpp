// Two small terms that look at the search path rather than the board:
// wasted moves in the opening, and trading when ahead or behind.
#include "common/game.h"
#include "evaluate/evaluate.h"

// A capture on the square where the previous move landed.  At ply 1 the
// previous move is not known (0), so nothing there is a recapture.
static int IsRecapture(Move m, Move previous) { return Captured(m) && previous && To(m) == To(previous); }

int EvaluateTempo(int ply) {
  const int back_rank = root_wtm ? 0 : 7;
  int wasted = 0;
  for (int i = 1; i < ply; i += 2) {
    Move m = current_move[i];
    if (!m) continue;
    int piece = Piece(m);
    int from_rank = Rank(From(m));
    int recapture = IsRecapture(m, current_move[i - 1]);
    if (piece == pawn) {
      // A second step of the same pawn while pieces wait at home.
      int beyond_start = root_wtm ? from_rank > 1 : from_rank < 6;
      if (!Captured(m) && beyond_start) wasted++;
    } else if (from_rank != back_rank) {
      // A piece moving again, unless it takes back.
      if (!recapture) wasted++;
    } else if (piece == queen && !recapture) {
      // The queen leaving home early.
      wasted++;
    }
  }
  return root_wtm ? -75 * wasted : 75 * wasted;
}

int EvaluateTrades(int ply) {
  const BoardState& now = position[ply];
  const BoardState& game = position[0];
  const int m = now.material_evaluation;
  int v = 0;
  if (root_wtm) {
    if (m > 1000)
      v = 10 * (game.black_pieces - now.black_pieces);
    else if (m < -1000)
      v = 2 * (15 * (game.black_pawns - now.black_pawns) - 5 * (game.white_pieces - now.white_pieces));
    return v;
  }
  if (m < -1000)
    v = 10 * (game.white_pieces - now.white_pieces);
  else if (m > 1000)
    v = 2 * (15 * (game.white_pawns - now.white_pawns) - 5 * (game.black_pieces - now.black_pieces));
  return -v;
}
