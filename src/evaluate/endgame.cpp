// Endgame knowledge: driving the bare king to the edge (or, with bishop and
// knight, to a corner of the bishop's colour), and the draws a side without
// pawns cannot avoid.
#include "common/game.h"
#include "evaluate/evaluate.h"

// No pawn and too little to mate: under a rook, or two knights.
static int ShortOfMatingMaterial(BitBoard pawns, int pieces, BitBoard bishops) {
  if (pawns) return 0;
  return pieces < 5 || (pieces == 6 && !bishops);
}

int EvaluateMate(int ply) {
  const BoardState& p = position[ply];
  const BoardState& root = position[1];
  // Steps 1 and 2: the search began in king, bishop and knight against
  // king; the corner depends on the colour of the root's bishop.
  const int root_pawnless = !root.w_pawn && !root.b_pawn;
  if (root_pawnless && root.black_pieces == 0 && root.white_pieces == 6 && Popcnt(root.w_bishop) == 1)
    return (root.w_bishop & dark_squares) ? b_n_mate_dark_squares[p.black_king]
                                          : b_n_mate_light_squares[p.black_king];
  if (root_pawnless && root.white_pieces == 0 && root.black_pieces == 6 && Popcnt(root.b_bishop) == 1)
    return (root.b_bishop & dark_squares) ? -b_n_mate_dark_squares[p.white_king]
                                          : -b_n_mate_light_squares[p.white_king];
  // Step 3: a clear material edge drives the weaker king to the edge.
  if (p.white_pieces > p.black_pieces + 3) return mate[p.black_king];
  if (p.black_pieces > p.white_pieces + 3) return -mate[p.white_king];
  return 0;
}

template <const EvalWeights& W>
int EvaluateDrawsWith(int ply, int score) {
  const BoardState& p = position[ply];
  // Step 1: pawns on both sides: nothing to say.
  if (p.w_pawn && p.b_pawn) return score;
  const int white_short = ShortOfMatingMaterial(p.w_pawn, p.white_pieces, p.w_bishop);
  const int black_short = ShortOfMatingMaterial(p.b_pawn, p.black_pieces, p.b_bishop);
  // Step 2: no pawns at all.
  if (!p.w_pawn && !p.b_pawn) {
    if ((p.white_pieces == 5 && p.black_pieces == 5) || (white_short && black_short))
      return root_wtm ? DrawScore() : -DrawScore();
    return score;
  }
  // Steps 3 and 4: only the other side has pawns, so a side short of
  // mating material cannot be better than the material says.
  if (!p.w_pawn && white_short && score > 0) return score - MaterialWith<W>(p);
  if (!p.b_pawn && black_short && score < 0) return score - MaterialWith<W>(p);
  return score;
}

template int EvaluateDrawsWith<design_weights>(int, int);
template int EvaluateDrawsWith<tuned_weights>(int, int);
template int EvaluateDrawsWith<trial_weights>(int, int);

int EvaluateDraws(int ply, int score) {
  return WithWeightsInForce([&]<const EvalWeights & W>() { return EvaluateDrawsWith<W>(ply, score); });
}
