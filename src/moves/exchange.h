// Building blocks of the static exchange (swap.cpp and enprise.cpp).
#ifndef PELLIK_MOVES_EXCHANGE_H
#define PELLIK_MOVES_EXCHANGE_H

#include "moves/moves.h"

// One entry per capture of an exchange; a square has at most 31 attackers.
inline constexpr int SWAP_LIST_SIZE = 32;

inline int AbsoluteCode(const BoardState& p, int square) {
  return p.board[square] < 0 ? -p.board[square] : p.board[square];
}

// The square of side S's least valuable piece among `attackers` (pawns,
// knights, bishops, rooks, queens, king; the lowest square within a kind),
// with its value, or -1 when the side has none left (`attackers` are pieces
// of the board, so a side with none of its squares among them has none).
template <int S>
inline int LeastAttacker(const BoardState& p, BitBoard attackers, int* value) {
  if (!(attackers & (S ? p.w_occupied : p.b_occupied))) return -1;
  if (const BitBoard hit = attackers & (S ? p.w_pawn : p.b_pawn)) {
    *value = piece_values[pawn];
    return FirstOne(hit);
  }
  if (const BitBoard hit = attackers & (S ? p.w_knight : p.b_knight)) {
    *value = piece_values[knight];
    return FirstOne(hit);
  }
  if (const BitBoard hit = attackers & (S ? p.w_bishop : p.b_bishop)) {
    *value = piece_values[bishop];
    return FirstOne(hit);
  }
  if (const BitBoard hit = attackers & (S ? p.w_rook : p.b_rook)) {
    *value = piece_values[rook];
    return FirstOne(hit);
  }
  if (const BitBoard hit = attackers & (S ? p.w_queen : p.b_queen)) {
    *value = piece_values[queen];
    return FirstOne(hit);
  }
  *value = piece_values[king];
  return FirstOne(attackers & (S ? p.w_king : p.b_king));
}

// The same square for a side known only at run time.
inline int NextAttacker(const BoardState& p, BitBoard attackers, int side) {
  int value;
  return side ? LeastAttacker<1>(p, attackers, &value) : LeastAttacker<0>(p, attackers, &value);
}

// The slider uncovered when the piece on `from` leaves the line from
// `target` through `from`: the first occupied square beyond `from` in that
// direction, if a rook or queen (rank, file) or bishop or queen (diagonal)
// of either colour stands there; the occupancy is the unchanged one of the
// position, so pieces that already took part still block.
inline BitBoard XrayBehind(const BoardState& p, int from, int target) {
  switch (directions[target][from]) {
    case 1: return AttacksRank(from, p) & mask_plus1dir[from] & p.rooks_queens;
    case -1: return AttacksRank(from, p) & mask_minus1dir[from] & p.rooks_queens;
    case 8: return AttacksFile(from, p) & mask_plus8dir[from] & p.rooks_queens;
    case -8: return AttacksFile(from, p) & mask_minus8dir[from] & p.rooks_queens;
    case 7: return AttacksDiaga1(from, p) & mask_plus7dir[from] & p.bishops_queens;
    case -7: return AttacksDiaga1(from, p) & mask_minus7dir[from] & p.bishops_queens;
    case 9: return AttacksDiagh1(from, p) & mask_plus9dir[from] & p.bishops_queens;
    case -9: return AttacksDiagh1(from, p) & mask_minus9dir[from] & p.bishops_queens;
    default: return 0;
  }
}

// Minimax back-up of the balances: the side that would make capture k
// chooses between stopping before it and making it; the first capture is
// never declined.
inline int BackUp(int* list, int n) {
  if (n == 0) return 0;
  for (int k = n - 1; k > 0; k--) {
    if (k % 2 == 0)
      list[k - 1] = list[k - 1] > list[k] ? list[k - 1] : list[k];
    else
      list[k - 1] = list[k - 1] < list[k] ? list[k - 1] : list[k];
  }
  return list[0];
}

#endif  // PELLIK_MOVES_EXCHANGE_H
