// The selective search's decisions: how much less deeply a late move is
// searched, which moves near the end of a line are not searched at all, and
// how much the null move saves.  Search asks these only while
// selective_search is on.
#include "common/game.h"
#include "search/search.h"

namespace {

// The natural logarithm, worked out at compile time (x > 0): ln x =
// 2 atanh((x - 1) / (x + 1)), whose series converges for every x > 0.
constexpr double Ln(double x) {
  const double y = (x - 1) / (x + 1);
  const double y2 = y * y;
  double term = y, sum = 0;
  for (int k = 1; k < 200; k += 2) {
    sum += term / k;
    term *= y2;
  }
  return 2 * sum;
}
static_assert(Ln(1.0) == 0.0);
static_assert(Ln(2.718281828459045) > 0.999999 && Ln(2.718281828459045) < 1.000001);

inline constexpr int REDUCTION_SIZE = 64;

// The reduction of the m-th move of a node of depth d: it grows with the
// logarithm of both, so that a deep node's late moves lose several plies and
// a shallow node's early ones none.
struct ReductionTable {
  int r[REDUCTION_SIZE][REDUCTION_SIZE] = {};
};
// Each logarithm is worked out once, so that the table stays within what
// every compiler evaluates at compile time.
constexpr ReductionTable MakeReductions() {
  double ln[REDUCTION_SIZE] = {};
  for (int i = 1; i < REDUCTION_SIZE; i++) ln[i] = Ln(i);
  ReductionTable t;
  for (int d = 1; d < REDUCTION_SIZE; d++)
    for (int m = 1; m < REDUCTION_SIZE; m++) t.r[d][m] = static_cast<int>(0.75 + ln[d] * ln[m] / 2.25);
  return t;
}
inline constexpr ReductionTable reductions = MakeReductions();
static_assert(reductions.r[1][63] == 0, "a node of depth 1 reduces nothing");
static_assert(reductions.r[3][4] == 1 && reductions.r[8][10] == 2 && reductions.r[20][40] == 5);

}  // namespace

int LateMoveReduction(int depth, int moves) {
  if (depth < 1 || moves < 1) return 0;
  return reductions.r[depth < REDUCTION_SIZE ? depth : REDUCTION_SIZE - 1]
                     [moves < REDUCTION_SIZE ? moves : REDUCTION_SIZE - 1];
}

bool SelectivePruningAllowed(int ply, int side, int alpha, int beta) {
  // A side with only king and pawns is left alone: the race of the pawns is
  // more than the evaluation can see, and every tempo counts (zugzwang).
  const BoardState& p = position[ply];
  if (!(side ? p.white_pieces : p.black_pieces)) return false;
  // Near a mate the bounds are exact distances: nothing may be guessed.
  return alpha > -MATE_BOUND && beta < MATE_BOUND;
}

bool NullMoveNeedsVerifying(int ply, int side, int depth) {
  // Zugzwang is for endings: the side to move has at most a rook or two
  // minor pieces.  A search of the same node at ply 2 would report to the
  // root as a root move's result, so the verification stays deeper.
  const BoardState& p = position[ply];
  return ply > 2 && depth > 0 && (side ? p.white_pieces : p.black_pieces) <= 6;
}

int NullMoveReduction(int depth, int eval, int beta) {
  // Three plies, one more for every four of depth, and more again when the
  // position stands well above beta (up to three for three pawns).
  int margin = (eval - beta) / 1000;
  return 3 + depth / 4 + (margin < 3 ? margin : 3);
}

bool QuiesceCaptureHopeless(int ply, Move move, int side, int stand_pat, int alpha) {
  if (!Captured(move) || Promote(move)) return false;
  const BoardState& after = position[ply + 1];
  if ((side ? after.black_pieces : after.white_pieces) <= 6) return false;
  if (stand_pat + piece_values[Captured(move)] + QUIESCE_DELTA_MARGIN > alpha) return false;
  return !KingAttacked(ply + 1, !side);
}
