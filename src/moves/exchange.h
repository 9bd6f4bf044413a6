// Building blocks of the static exchange (swap.cpp and enprise.cpp).
#ifndef PELLIK_MOVES_EXCHANGE_H
#define PELLIK_MOVES_EXCHANGE_H

#include "moves/moves.h"

// One entry per capture of an exchange; a square has at most 31 attackers.
inline constexpr int SWAP_LIST_SIZE = 32;

inline int AbsoluteCode(const BoardState& p, int square) {
  return p.board[square] < 0 ? -p.board[square] : p.board[square];
}

// The square of side's least valuable piece among `attackers` (pawns,
// knights, bishops, rooks, queens, king; the lowest square within a kind),
// or -1 when the side has none left.
inline int NextAttacker(const BoardState& p, BitBoard attackers, int side) {
  const BitBoard sets[6] = {side ? p.w_pawn : p.b_pawn,     side ? p.w_knight : p.b_knight,
                            side ? p.w_bishop : p.b_bishop, side ? p.w_rook : p.b_rook,
                            side ? p.w_queen : p.b_queen,   side ? p.w_king : p.b_king};
  for (const BitBoard set : sets)
    if (const BitBoard hit = set & attackers) return FirstOne(hit);
  return -1;
}

namespace exchange_detail {
// The eight directions of the `directions` table as indices 1 to 8 (0 for
// no line): first the four towards higher squares, then the four towards
// lower ones; the odd indices are ranks and files.
constexpr int DirectionIndex(int direction) {
  switch (direction) {
    case 1: return 1;
    case 7: return 2;
    case 8: return 3;
    case 9: return 4;
    case -1: return 5;
    case -7: return 6;
    case -8: return 7;
    case -9: return 8;
    default: return 0;
  }
}
constexpr std::int8_t MakeIndexTable(int d) { return static_cast<std::int8_t>(DirectionIndex(d - 9)); }
inline constexpr std::int8_t direction_index[19] = {
    MakeIndexTable(0),  MakeIndexTable(1),  MakeIndexTable(2),  MakeIndexTable(3),  MakeIndexTable(4),
    MakeIndexTable(5),  MakeIndexTable(6),  MakeIndexTable(7),  MakeIndexTable(8),  MakeIndexTable(9),
    MakeIndexTable(10), MakeIndexTable(11), MakeIndexTable(12), MakeIndexTable(13), MakeIndexTable(14),
    MakeIndexTable(15), MakeIndexTable(16), MakeIndexTable(17), MakeIndexTable(18)};
static_assert(direction_index[9 + 1] == 1 && direction_index[9 - 9] == 8 && direction_index[9 + 2] == 0);
inline constexpr BitBoard no_ray[65] = {};
// The squares beyond a square in each direction, by direction index.
inline const BitBoard* const rays[9] = {no_ray,         mask_plus1dir,  mask_plus7dir,
                                        mask_plus8dir,  mask_plus9dir,  mask_minus1dir,
                                        mask_minus7dir, mask_minus8dir, mask_minus9dir};
}  // namespace exchange_detail

// The slider uncovered when the piece on `from` leaves the line from
// `target` through `from`: the first occupied square beyond `from` in that
// direction, if a rook or queen (rank, file) or bishop or queen (diagonal)
// of either colour stands there; the occupancy is the unchanged one of the
// position, so pieces that already took part still block.  Found without a
// branch: the nearest blocker is the lowest square of the ray's occupied
// squares towards higher squares (their most significant bit; the extra
// bit keeps the scan defined on an empty set and is masked off again) and
// the highest towards lower ones (their least significant bit).
inline BitBoard XrayBehind(const BoardState& p, int from, int target) {
  const int index = exchange_detail::direction_index[directions[target][from] + 9];
  const BitBoard blockers = exchange_detail::rays[index][from] & Occupied(p);
  const BitBoard lowest_square = set_mask[FirstOne(blockers | 1)] & blockers;
  const BitBoard highest_square = blockers & (0 - blockers);
  const BitBoard nearest = index <= 4 ? lowest_square : highest_square;
  return nearest & (index & 1 ? p.rooks_queens : p.bishops_queens);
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
