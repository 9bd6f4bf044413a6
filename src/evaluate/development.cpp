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
        factor = p.black_pieces / 2 + 15;
        a = -factor * EvaluateKingSafetyW(ply, t);
        c = -factor * EvaluateKingSafetyW(ply, o);
      } else {
        int o = t == G8 ? C8 : G8;
        factor = p.white_pieces / 2 + 15;
        a = -factor * EvaluateKingSafetyB(ply, t);
        c = -factor * EvaluateKingSafetyB(ply, o);
      }
      if (a + 50 < c) {
        *penalised = 1;
        return 3 * (c - a);
      }
      return 0;
    }
    // Lost by a king or rook move without castling.
    *penalised = 1;
    return 300;
  }
  // The right went without a move of this side (the rook was captured).
  return 0;
}

int EvaluateDevelopment(int ply) {
  const BoardState& p = position[ply];
  const BitBoard occupied = Occupied(p);
  const BitBoard white_minors = p.w_knight | p.w_bishop;
  const BitBoard black_minors = p.b_knight | p.b_bishop;
  int w = 0, b = 0;
  // Step 1: in queen's-pawn positions the c-pawn must not be blocked.
  if (p.w_pawn & set_mask[D4]) {
    if ((p.w_pawn & set_mask[C2]) && (white_minors & set_mask[C3])) w = -100;
    if ((p.b_pawn & set_mask[C7]) && (black_minors & set_mask[C6])) b = 100;
  }
  // Step 2: minor pieces at home (both counts go into w).
  int white_home = Popcnt(white_minors & white_minor_pieces);
  int black_home = Popcnt(black_minors & black_minor_pieces);
  w -= 100 * white_home;
  w += 100 * black_home;
  // Step 3: the queen out before the minor pieces.
  if (white_home >= 2 && !(p.w_queen & set_mask[D1])) w -= 100;
  if (black_home >= 2 && !(p.b_queen & set_mask[D8])) b += 100;
  // Step 4: a centre pawn on its home square with a piece in front of it.
  if (((p.w_pawn & set_mask[D2]) && (occupied & set_mask[D3])) ||
      ((p.w_pawn & set_mask[E2]) && (occupied & set_mask[E3])))
    w -= 100;
  if (((p.b_pawn & set_mask[D7]) && (occupied & set_mask[D6])) ||
      ((p.b_pawn & set_mask[E7]) && (occupied & set_mask[E6])))
    b += 100;
  // Step 5: centre pawns not yet moved.
  w -= 75 * Popcnt(p.w_pawn & white_center_pawns);
  b += 75 * Popcnt(p.b_pawn & black_center_pawns);
  // Step 6: bishops hemmed in by their own pieces.
  for (BitBoard set = p.w_bishop; set; set &= clear_mask[FirstOne(set)])
    if (!(AttacksBishop(FirstOne(set), p) & ~p.w_occupied)) w -= 75;
  for (BitBoard set = p.b_bishop; set; set &= clear_mask[FirstOne(set)])
    if (!(AttacksBishop(FirstOne(set), p) & ~p.b_occupied)) b += 75;
  // Steps 7 and 8: how the king-side castling right held at the root was
  // lost on the way to this position.
  int white_penalised = 0, black_penalised = 0;
  if ((position[1].w_castle & 1) && !(p.w_castle & 1))
    w -= CastlingPenalty(ply, root_wtm ? 2 : 3, 1, &white_penalised);
  if ((position[1].b_castle & 1) && !(p.b_castle & 1))
    b += CastlingPenalty(ply, root_wtm + 2, 0, &black_penalised);
  // Step 9: not castled (yet).
  if (white_penalised || p.w_castle) w -= 200;
  if (black_penalised || p.b_castle) b += 200;
  return w + b;
}
