// The move generator: pseudo-legal moves of one side, restricted to a set of
// destination squares, appended in a fixed order (castling, knights, bishops,
// rooks, queens, king, pawn double steps, single steps, captures towards the
// a-file, captures towards the h-file).  Move ordering sorts stably from this
// order, so it must not change.  Whether a move leaves the mover's own king
// in check is the caller's business.
#include "moves/generate.h"
#include "moves/moves.h"

bool bit_instructions = ProcessorHasBitInstructions();

namespace {

template <int W>
[[gnu::always_inline]] inline Move* GenerateSideBody(int ply, int depth, BitBoard target, int pawn_captures,
                                                     Move* list) {
  const BoardState& p = position[ply];
  const BitBoard occupied = Occupied(p);
  const BitBoard empty = ~occupied;
  // A move onto an own piece is no move; such squares never count as targets.
  target &= ~(W ? p.w_occupied : p.b_occupied);

  // Step 1: castling.  The rights are kept exact by MakeMove; the king and
  // rook are still looked at so that a set-up with rights that do not fit
  // the board can never move a piece that is not there.
  const int castle = W ? p.w_castle : p.b_castle;
  if (castle) {
    constexpr int base = W ? 0 : 56;
    const int own_king = W ? king : -king, own_rook = W ? rook : -rook;
    if (p.board[base + E1] == own_king) {
      const bool king_side = (castle & 1) && (target & SquareBit(base + G1)) &&
                             !(occupied & (SquareBit(base + F1) | SquareBit(base + G1))) &&
                             p.board[base + H1] == own_rook;
      const bool queen_side =
          (castle & 2) && (target & SquareBit(base + C1)) &&
          !(occupied & (SquareBit(base + B1) | SquareBit(base + C1) | SquareBit(base + D1))) &&
          p.board[base + A1] == own_rook;
      // The king's own square is looked at once for both.
      if ((king_side || queen_side) && !Attacked(base + E1, ply, !W)) {
        if (king_side && !Attacked(base + F1, ply, !W) && !Attacked(base + G1, ply, !W))
          *list++ = MakeMoveWord(base + E1, base + G1, king);
        if (queen_side && !Attacked(base + D1, ply, !W) && !Attacked(base + C1, ply, !W))
          *list++ = MakeMoveWord(base + E1, base + C1, king);
      }
    }
  }

  // Steps 2-4: knights, bishops, rooks, queens, king.
  list = PieceMoves<W, knight>(p, W ? p.w_knight : p.b_knight, target, list,
                               [](int s, const BoardState&) { return knight_attacks[s]; });
  list = PieceMoves<W, bishop>(p, W ? p.w_bishop : p.b_bishop, target, list,
                               [](int s, const BoardState& b) { return AttacksBishop(s, b); });
  list = PieceMoves<W, rook>(p, W ? p.w_rook : p.b_rook, target, list,
                             [](int s, const BoardState& b) { return AttacksRook(s, b); });
  list = PieceMoves<W, queen>(p, W ? p.w_queen : p.b_queen, target, list,
                              [](int s, const BoardState& b) { return AttacksQueen(s, b); });
  list = PieceMoves<W, king>(p, W ? p.w_king : p.b_king, target, list,
                             [](int s, const BoardState&) { return king_attacks[s]; });

  // Step 5: pawn pushes.  With pawn_captures set, pushes to the last rank
  // come out even when that square is not in target (they win material like
  // a capture).
  const BitBoard pawns = W ? p.w_pawn : p.b_pawn;
  const BitBoard last_rank = rank_mask[W ? 7 : 0];
  BitBoard allowed = empty & target;
  if (pawn_captures) allowed |= empty & last_rank;
  const BitBoard ahead = Forward<W>(pawns, 8);
  const BitBoard doubles = Forward<W>(ahead & empty & (W ? mask_advance_2_w : mask_advance_2_b), 8) & allowed;
  list = PawnMoves<W>(doubles, 16, 0, depth > 0, list);
  list = PawnMoves<W>(ahead & allowed, 8, 0, depth > 0, list);

  // Step 6: pawn captures, towards the a-file first.
  if (pawn_captures) {
    const BitBoard capturable = (target & (W ? p.b_occupied : p.w_occupied)) | EnPassantSquare<W>(p);
    if (W) {
      list = PawnMoves<W>(Forward<W>(pawns & ~file_mask[0], 7) & capturable, 7, &p, depth > 0, list);
      list = PawnMoves<W>(Forward<W>(pawns & ~file_mask[7], 9) & capturable, 9, &p, depth > 0, list);
    } else {
      list = PawnMoves<W>(Forward<W>(pawns & ~file_mask[0], 9) & capturable, 9, &p, depth > 0, list);
      list = PawnMoves<W>(Forward<W>(pawns & ~file_mask[7], 7) & capturable, 7, &p, depth > 0, list);
    }
  }
  return list;
}

// The generator built twice from one body: for every x86-64 processor, and
// for those that count and scan bits in one instruction each.
template <int W>
[[gnu::noinline]] Move* GenerateSidePlain(int ply, int depth, BitBoard target, int pawn_captures,
                                          Move* list) {
  return GenerateSideBody<W>(ply, depth, target, pawn_captures, list);
}
template <int W>
[[gnu::noinline, PELLIK_TARGET("popcnt,lzcnt,bmi")]] Move* GenerateSideCounted(int ply, int depth,
                                                                               BitBoard target,
                                                                               int pawn_captures,
                                                                               Move* list) {
  return GenerateSideBody<W>(ply, depth, target, pawn_captures, list);
}

}  // namespace

Move* GenerateMoves(int ply, int depth, int wtm, BitBoard target, int pawn_captures, Move* list) {
  if (bit_instructions)
    return wtm ? GenerateSideCounted<1>(ply, depth, target, pawn_captures, list)
               : GenerateSideCounted<0>(ply, depth, target, pawn_captures, list);
  return wtm ? GenerateSidePlain<1>(ply, depth, target, pawn_captures, list)
             : GenerateSidePlain<0>(ply, depth, target, pawn_captures, list);
}
