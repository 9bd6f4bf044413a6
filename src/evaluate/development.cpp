// Opening development: pieces still at home, blocked and unmoved centre
// pawns, an early queen, bishops without a move, and above all castling.
// The score is built as a White part w and a Black part b.
#include "common/game.h"
#include "evaluate/evaluate.h"

// A castling move is the king moving two files.
static int IsCastling(Move m) { return Piece(m) == king && (From(m) - To(m) == 2 || To(m) - From(m) == 2); }

// The penalty for the way one side lost its king-side castling right during
// the search, or 0 with *penalised left alone.  `first_ply` is the first ply
// whose position follows a move of this side; the side's positions come
// every second ply from there.
template <const EvalWeights& W>
static int CastlingPenalty(int ply, int first_ply, int white, int* penalised) {
  for (int i = first_ply; i <= ply; i += 2) {
    int rights = white ? position[i].w_castle : position[i].b_castle;
    if (rights & 1) continue;
    // The move at ply i - 1 took the right away.
    Move m = current_move[i - 1];
    int rights_before = white ? position[i - 1].w_castle : position[i - 1].b_castle;
    if (IsCastling(m)) {
      if (rights_before != 3) return 0;
      // Castled with both wings open to it: was the other wing clearly safer?
      const BoardState& p = position[ply];
      int t = To(m);
      int factor, a, c;
      if (white) {
        int o = t == G1 ? C1 : G1;
        factor = p.black_pieces / 2 + W.safety_offset;
        a = -factor * EvaluateKingSafetyWWith<W>(ply, t);
        c = -factor * EvaluateKingSafetyWWith<W>(ply, o);
      } else {
        int o = t == G8 ? C8 : G8;
        factor = p.white_pieces / 2 + W.safety_offset;
        a = -factor * EvaluateKingSafetyBWith<W>(ply, t);
        c = -factor * EvaluateKingSafetyBWith<W>(ply, o);
      }
      if (a + W.castle_margin < c) {
        *penalised = 1;
        return W.castle_wrong_wing * (c - a);
      }
      return 0;
    }
    // Lost by a king or rook move without castling.
    *penalised = 1;
    return W.castle_lost;
  }
  // The right went without a move of this side (the rook was captured).
  return 0;
}

template <const EvalWeights& W>
int EvaluateDevelopmentWith(int ply) {
  const BoardState& p = position[ply];
  const BitBoard occupied = Occupied(p);
  const BitBoard white_minors = p.w_knight | p.w_bishop;
  const BitBoard black_minors = p.b_knight | p.b_bishop;
  int w = 0, b = 0;
  // Step 1: in queen's-pawn positions the c-pawn must not be blocked.
  if (p.w_pawn & SquareBit(D4)) {
    if ((p.w_pawn & SquareBit(C2)) && (white_minors & SquareBit(C3))) w = -W.blocked_c_pawn;
    if ((p.b_pawn & SquareBit(C7)) && (black_minors & SquareBit(C6))) b = W.blocked_c_pawn;
  }
  // Step 2: minor pieces at home (both counts go into w).  The home squares
  // lie on the back ranks, and the unmoved centre pawns on the second.
  int white_home = CountOnRank(white_minors & white_minor_pieces, 0);
  int black_home = CountOnRank(black_minors & black_minor_pieces, 7);
  w -= W.minor_at_home * white_home;
  w += W.minor_at_home * black_home;
  // Step 3: the queen out before the minor pieces.
  if (white_home >= 2 && !(p.w_queen & SquareBit(D1))) w -= W.early_queen;
  if (black_home >= 2 && !(p.b_queen & SquareBit(D8))) b += W.early_queen;
  // Step 4: a centre pawn on its home square with a piece in front of it.
  // (The square in front of a white pawn is its bit shifted right by 8, of
  // a black pawn shifted left by 8.)
  if (p.w_pawn & (occupied << 8) & (SquareBit(D2) | SquareBit(E2))) w -= W.blocked_centre_pawn;
  if (p.b_pawn & (occupied >> 8) & (SquareBit(D7) | SquareBit(E7))) b += W.blocked_centre_pawn;
  // Step 5: centre pawns not yet moved.
  w -= W.unmoved_centre_pawn * CountOnRank(p.w_pawn & white_center_pawns, 1);
  b += W.unmoved_centre_pawn * CountOnRank(p.b_pawn & black_center_pawns, 6);
  // Step 6: bishops hemmed in by their own pieces.  A bishop has a move
  // unless an own piece stands on every square diagonally next to it (the
  // squares a pawn of either colour on its square would attack): the first
  // square of each diagonal is empty, an enemy's or the end of the line.
  for (BitBoard set = p.w_bishop; set; set &= set - 1) {
    int q = LastOne(set);
    if (!((w_pawn_attacks[q] | b_pawn_attacks[q]) & ~p.w_occupied)) w -= W.bishop_shut_in;
  }
  for (BitBoard set = p.b_bishop; set; set &= set - 1) {
    int q = LastOne(set);
    if (!((w_pawn_attacks[q] | b_pawn_attacks[q]) & ~p.b_occupied)) b += W.bishop_shut_in;
  }
  // Steps 7 and 8: how the king-side castling right held at the root was
  // lost on the way to this position.
  int white_penalised = 0, black_penalised = 0;
  if ((position[1].w_castle & 1) && !(p.w_castle & 1))
    w -= CastlingPenalty<W>(ply, root_wtm ? 2 : 3, 1, &white_penalised);
  if ((position[1].b_castle & 1) && !(p.b_castle & 1))
    b += CastlingPenalty<W>(ply, root_wtm + 2, 0, &black_penalised);
  // Step 9: not castled (yet).
  if (white_penalised || p.w_castle) w -= W.not_castled;
  if (black_penalised || p.b_castle) b += W.not_castled;
  return w + b;
}

template int EvaluateDevelopmentWith<design_weights>(int);
template int EvaluateDevelopmentWith<tuned_weights>(int);
template int EvaluateDevelopmentWith<trial_weights>(int);

int EvaluateDevelopment(int ply) {
  return WithWeightsInForce([&]<const EvalWeights & W>() { return EvaluateDevelopmentWith<W>(ply); });
}
