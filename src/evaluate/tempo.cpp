// Two small terms that look at the search path rather than the board:
// wasted moves in the opening, and trading when ahead or behind.
#include "common/game.h"
#include "evaluate/evaluate.h"

// A capture on the square where the previous move landed.  At ply 1 the
// previous move is not known (0), so nothing there is a recapture.
static int IsRecapture(Move m, Move previous) { return Captured(m) && previous && To(m) == To(previous); }

template <const EvalWeights& W>
int EvaluateTempoWith(int ply) {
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
  return root_wtm ? -W.wasted_move * wasted : W.wasted_move * wasted;
}

template <const EvalWeights& W>
int EvaluateTradesWith(int ply) {
  const BoardState& now = position[ply];
  const BoardState& game = position[0];
  const int m = now.material_evaluation;
  int v = 0;
  const int edge = W.trade_threshold, ahead = W.trade_pieces_ahead;
  const int pawns = W.trade_pawns_behind, pieces = W.trade_pieces_behind;
  if (root_wtm) {
    if (m > edge)
      v = ahead * (game.black_pieces - now.black_pieces);
    else if (m < -edge)
      v = 2 *
          (pawns * (game.black_pawns - now.black_pawns) - pieces * (game.white_pieces - now.white_pieces));
    return v;
  }
  if (m < -edge)
    v = ahead * (game.white_pieces - now.white_pieces);
  else if (m > edge)
    v = 2 * (pawns * (game.white_pawns - now.white_pawns) - pieces * (game.black_pieces - now.black_pieces));
  return -v;
}

template int EvaluateTempoWith<design_weights>(int);
template int EvaluateTempoWith<tuned_weights>(int);
template int EvaluateTempoWith<trial_weights>(int);
template int EvaluateTradesWith<design_weights>(int);
template int EvaluateTradesWith<tuned_weights>(int);
template int EvaluateTradesWith<trial_weights>(int);

int EvaluateTempo(int ply) {
  return WithWeightsInForce([&]<const EvalWeights & W>() { return EvaluateTempoWith<W>(ply); });
}

int EvaluateTrades(int ply) {
  return WithWeightsInForce([&]<const EvalWeights & W>() { return EvaluateTradesWith<W>(ply); });
}
