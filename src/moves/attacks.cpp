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
  return (p.w_pawn & b_pawn_attacks[square]) | (p.b_pawn & w_pawn_attacks[square]) |
         ((p.w_knight | p.b_knight) & knight_attacks[square]) |
         (AttacksBishop(square, p) & p.bishops_queens) | (AttacksRook(square, p) & p.rooks_queens) |
         ((p.w_king | p.b_king) & king_attacks[square]);
}

int Attacked(int square, int ply, int by_white) {
  const BoardState& p = position[ply];
  // Cheapest tests first: the lookups of the sliders come last but one.
  if (by_white) {
    if (p.w_pawn & b_pawn_attacks[square]) return 1;
    if (p.w_knight & knight_attacks[square]) return 1;
    if (p.w_occupied & p.bishops_queens & AttacksBishop(square, p)) return 1;
    if (p.w_occupied & p.rooks_queens & AttacksRook(square, p)) return 1;
    if (p.w_king & king_attacks[square]) return 1;
  } else {
    if (p.b_pawn & w_pawn_attacks[square]) return 1;
    if (p.b_knight & knight_attacks[square]) return 1;
    if (p.b_occupied & p.bishops_queens & AttacksBishop(square, p)) return 1;
    if (p.b_occupied & p.rooks_queens & AttacksRook(square, p)) return 1;
    if (p.b_king & king_attacks[square]) return 1;
  }
  return 0;
}
