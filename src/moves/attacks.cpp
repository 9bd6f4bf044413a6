// Attack queries: open lines, the squares one piece attacks, every piece that
// attacks a square, and whether one side attacks a square at all.  They only
// read position[ply] and the start-up tables.
#include "moves/moves.h"

int Attack(int from, int to, int ply) {
  // obstructed[][] is the whole board for squares that share no line, so the
  // test fails for them whatever stands where.
  return (obstructed[from][to] & Occupied(position[ply])) == 0;
}

BitBoard AttacksFrom(int square, int ply, int wtm) {
  const BoardState& p = position[ply];
  switch (p.board[square] < 0 ? -p.board[square] : p.board[square]) {
    case pawn: return wtm ? w_pawn_attacks[square] : b_pawn_attacks[square];
    case knight: return knight_attacks[square];
    case king: return king_attacks[square];
    case bishop: return AttacksBishop(square, p);
    case rook: return AttacksRook(square, p);
    case queen: return AttacksQueen(square, p);
    default: return 0;
  }
}

BitBoard AttacksTo(int square, int ply) {
  const BoardState& p = position[ply];
  // A white pawn attacks the square from where a black pawn on it would
  // attack, and the other way round.
  BitBoard attackers = (p.w_pawn & b_pawn_attacks[square]) | (p.b_pawn & w_pawn_attacks[square]) |
                       ((p.w_knight | p.b_knight) & knight_attacks[square]) |
                       ((p.w_king | p.b_king) & king_attacks[square]);
  // The rotated lookups only when a slider of the kind stands on one of the
  // square's lines at all; on an empty board's lines there usually is none.
  if (p.bishops_queens & bishop_attacks[square]) attackers |= AttacksBishop(square, p) & p.bishops_queens;
  if (p.rooks_queens & rook_attacks[square]) attackers |= AttacksRook(square, p) & p.rooks_queens;
  return attackers;
}

namespace {
template <int W>
int AttackedBy(int square, const BoardState& p) {
  // Cheapest tests first; a slider is looked up only when one of the kind
  // stands on the square's lines of an empty board.
  if ((W ? p.w_pawn : p.b_pawn) & (W ? b_pawn_attacks[square] : w_pawn_attacks[square])) return 1;
  if ((W ? p.w_knight : p.b_knight) & knight_attacks[square]) return 1;
  if ((W ? p.w_king : p.b_king) & king_attacks[square]) return 1;
  const BitBoard own = W ? p.w_occupied : p.b_occupied;
  const BitBoard diagonal = own & p.bishops_queens & bishop_attacks[square];
  if (diagonal && (diagonal & AttacksBishop(square, p))) return 1;
  const BitBoard straight = own & p.rooks_queens & rook_attacks[square];
  if (straight && (straight & AttacksRook(square, p))) return 1;
  return 0;
}
}  // namespace

int Attacked(int square, int ply, int by_white) {
  return by_white ? AttackedBy<1>(square, position[ply]) : AttackedBy<0>(square, position[ply]);
}
