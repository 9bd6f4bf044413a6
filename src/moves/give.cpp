// Would a move check the opponent's king?  Decided before the move is made,
// from position[ply] and the occupancy the move leaves behind: the piece that
// lands on the to-square may check directly, and a slider of the mover may be
// uncovered by the square the move empties (the from-square, or the square of
// a pawn taken en passant).
#include "moves/moves.h"

namespace {

constexpr bool Straight(int direction) {
  return direction == 1 || direction == -1 || direction == 8 || direction == -8;
}

// Does a slider of `kind` on `square` reach `king` over the occupancy
// `occupied`?  obstructed[][] is the whole board for unaligned squares, and
// `occupied` always holds `square`, so those never pass.
bool SliderReaches(int kind, int square, int king_square, BitBoard occupied) {
  const int direction = directions[square][king_square];
  if (!direction) return false;
  if (Straight(direction) ? (kind & 6) != 6 : (kind & 5) != 5) return false;
  return (obstructed[square][king_square] & occupied) == 0;
}

// Looking from the king through the emptied square: is the first piece on
// that ray (over the occupancy after the move) a slider of the mover that
// moves along it?  The piece that just moved is left to the direct test.
template <int W>
bool Uncovers(const BoardState& p, int king_square, int emptied, int to, BitBoard occupied) {
  const int direction = directions[king_square][emptied];
  if (!direction) return false;
  const BitBoard blockers = Ray(king_square, direction) & occupied;
  if (!blockers) return false;
  const int nearest = direction > 0 ? FirstOne(blockers) : LastOne(blockers);
  if (nearest == to) return false;
  const int code = W ? p.board[nearest] : -p.board[nearest];
  if (code <= 0) return false;
  return Straight(direction) ? (code & 6) == 6 : (code & 5) == 5;
}

template <int W>
int GiveCheckSide(int ply, Move move) {
  const BoardState& p = position[ply];
  const int king_square = W ? p.black_king : p.white_king;
  const int from = From(move), to = To(move), piece = Piece(move);
  const int lands = Promote(move) ? Promote(move) : piece;
  BitBoard after = (Occupied(p) & clear_mask[from]) | set_mask[to];
  int taken_en_passant = -1;
  if (piece == pawn && Captured(move) == pawn && !p.board[to]) {
    taken_en_passant = W ? to - 8 : to + 8;
    after &= clear_mask[taken_en_passant];
  }
  // Step 1: direct checks by the piece that lands on `to`.
  switch (lands) {
    case pawn:
      if ((W ? w_pawn_attacks[to] : b_pawn_attacks[to]) & set_mask[king_square]) return 1;
      break;
    case knight:
      if (knight_attacks[to] & set_mask[king_square]) return 1;
      break;
    case bishop:
    case rook:
    case queen:
      if (SliderReaches(lands, to, king_square, after)) return 1;
      break;
    case king:
      // Castling checks, if at all, with the rook on its new square.
      if (to - from == 2 || from - to == 2) {
        const int rook_from = to > from ? to + 1 : to - 2;
        const int rook_to = to > from ? to - 1 : to + 1;
        after = (after & clear_mask[rook_from]) | set_mask[rook_to];
        if (SliderReaches(rook, rook_to, king_square, after)) return 1;
      }
      break;
    default: return 0;
  }
  // Step 2: discovered checks through the squares the move empties.
  if (Uncovers<W>(p, king_square, from, to, after)) return 1;
  if (taken_en_passant >= 0 && Uncovers<W>(p, king_square, taken_en_passant, to, after)) return 1;
  return 0;
}

}  // namespace

int GiveCheck(int ply, int wtm, const Move* move) {
  return wtm ? GiveCheckSide<1>(ply, *move) : GiveCheckSide<0>(ply, *move);
}
