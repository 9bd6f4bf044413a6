// Moves that can answer a check: king steps to squares the opponent does not
// attack and, against a single checker, captures of the checker and
// interpositions on the line between a checking slider and the king.  Pinned
// pieces are not filtered out: the caller makes each move and tests.
#include "moves/generate.h"
#include "moves/moves.h"

namespace {

template <int W>
[[gnu::always_inline]] inline Move* EvasionsSideBody(int ply, BitBoard target, int checkers,
                                                     int check_direction, int king_square, Move* list) {
  const BoardState& p = position[ply];
  const BitBoard own = W ? p.w_occupied : p.b_occupied;
  const BitBoard enemy = W ? p.b_occupied : p.w_occupied;

  // Step 1: king steps.  Attacks are looked at with the king still on its
  // square, so a step further along the checking line would look safe; the
  // check direction rules it out.  A set-up may leave a side without a king
  // (its record then names a1): no king steps from a square it is not on.
  BitBoard steps = p.board[king_square] == (W ? king : -king) ? king_attacks[king_square] & ~own : 0;
  while (steps) {
    const int to = FirstOne(steps);
    steps = WithoutSquare(steps, to);
    if (!Attacked(to, ply, !W) && directions[king_square][to] != check_direction)
      *list++ = MakeMoveWord(king_square, to, king, EnemyOn<W>(p, to));
  }
  if (checkers != 1) return list;

  // Step 2: the checker itself joins the interposition squares; every other
  // piece moves only there.
  target = (target & ~own) | (AttacksTo(king_square, ply) & enemy);
  list = PieceMoves<W, knight>(p, W ? p.w_knight : p.b_knight, target, list,
                               [](int s, const BoardState&) { return knight_attacks[s]; });
  list = PieceMoves<W, bishop>(p, W ? p.w_bishop : p.b_bishop, target, list,
                               [](int s, const BoardState& b) { return AttacksBishop(s, b); });
  list = PieceMoves<W, rook>(p, W ? p.w_rook : p.b_rook, target, list,
                             [](int s, const BoardState& b) { return AttacksRook(s, b); });
  list = PieceMoves<W, queen>(p, W ? p.w_queen : p.b_queen, target, list,
                              [](int s, const BoardState& b) { return AttacksQueen(s, b); });

  // Pawn pushes onto the line; promotions always in all four pieces, since a
  // knight promotion may be the only answer.
  const BitBoard pawns = W ? p.w_pawn : p.b_pawn;
  const BitBoard empty = ~Occupied(p);
  const BitBoard ahead = Forward<W>(pawns, 8) & empty;
  const BitBoard doubles = Forward<W>(ahead & (W ? mask_advance_2_w : mask_advance_2_b), 8) & empty & target;
  list = PawnMoves<W>(doubles, 16, nullptr, true, list);
  list = PawnMoves<W>(ahead & target, 8, nullptr, true, list);

  // Step 3: pawn captures of the checker, and en passant: it removes the
  // checker when the pawn that just stepped twice gives the check, and it
  // interposes when the passed-over square is on the line.
  BitBoard capturable = target & enemy;
  if (const BitBoard ep = EnPassantSquare<W>(p)) {
    const int square = FirstOne(ep);
    if ((target & ep) || (target & set_mask[W ? square - 8 : square + 8])) capturable |= ep;
  }
  if (W) {
    list = PawnMoves<W>(Forward<W>(pawns & ~file_mask[0], 7) & capturable, 7, &p, true, list);
    list = PawnMoves<W>(Forward<W>(pawns & ~file_mask[7], 9) & capturable, 9, &p, true, list);
  } else {
    list = PawnMoves<W>(Forward<W>(pawns & ~file_mask[0], 9) & capturable, 9, &p, true, list);
    list = PawnMoves<W>(Forward<W>(pawns & ~file_mask[7], 7) & capturable, 7, &p, true, list);
  }
  return list;
}

// Built twice, as the full generator is.
template <int W>
[[gnu::noinline]] Move* EvasionsSidePlain(int ply, BitBoard target, int checkers, int check_direction,
                                          int king_square, Move* list) {
  return EvasionsSideBody<W>(ply, target, checkers, check_direction, king_square, list);
}
template <int W>
[[gnu::noinline, PELLIK_TARGET("popcnt,lzcnt,bmi")]] Move* EvasionsSideCounted(int ply, BitBoard target,
                                                                               int checkers,
                                                                               int check_direction,
                                                                               int king_square, Move* list) {
  return EvasionsSideBody<W>(ply, target, checkers, check_direction, king_square, list);
}

}  // namespace

Move* GenerateCheckEvasions(int ply, int wtm, BitBoard target, int checkers, int check_direction,
                            int king_square, Move* list) {
  if (bit_instructions)
    return wtm ? EvasionsSideCounted<1>(ply, target, checkers, check_direction, king_square, list)
               : EvasionsSideCounted<0>(ply, target, checkers, check_direction, king_square, list);
  return wtm ? EvasionsSidePlain<1>(ply, target, checkers, check_direction, king_square, list)
             : EvasionsSidePlain<0>(ply, target, checkers, check_direction, king_square, list);
}
