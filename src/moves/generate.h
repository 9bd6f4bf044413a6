// Building blocks shared by the two move generators (movgen.cpp and
// evasions.cpp).  W is 1 for White and 0 for Black; every test on it folds
// away at compile time.
#ifndef PELLIK_MOVES_GENERATE_H
#define PELLIK_MOVES_GENERATE_H

#include <bit>

#include "moves/moves.h"

// Whether the processor counts the bits of a set (popcnt) and the zeros
// before its first and after its last bit (lzcnt, tzcnt) in one instruction
// each.  The generators are built twice, for every x86-64 processor and for
// those, and this chooses, once at start-up (movgen.cpp).
extern bool bit_instructions;

namespace generate_detail {

// A set moved n ranks-and-files towards the opponent: towards higher square
// numbers for White, which is a right shift because a1 is the top bit.
template <int W>
constexpr BitBoard Forward(BitBoard set, int n) {
  return W ? set >> n : set << n;
}

// A set without its square `first`, the one FirstOne found: the bit is
// cleared by a shift, not a table look-up, so that a loop over the squares
// of a set waits only on the bit scan from one square to the next.
constexpr BitBoard WithoutSquare(BitBoard set, int first) { return set ^ SquareBit(first); }
static_assert(WithoutSquare(0x8000000000000001ull, A1) == 1 &&
              WithoutSquare(0x8000000000000001ull, H8) == 1ull << 63);

// The absolute code of the enemy piece on a square, 0 when empty.
template <int W>
inline int EnemyOn(const BoardState& p, int square) {
  return W ? -p.board[square] : p.board[square];
}

// The en-passant target as a set, but only when it fits the board: the
// square empty, on the right rank, with an enemy pawn just behind it.  A
// set-up that names some other square then simply offers no capture.
template <int W>
inline BitBoard EnPassantSquare(const BoardState& p) {
  if (!p.enpassant_target) return 0;
  const int square = FirstOne(p.enpassant_target);
  if (Rank(square) != (W ? 5 : 2) || p.board[square]) return 0;
  if (p.board[W ? square - 8 : square + 8] != (W ? -pawn : pawn)) return 0;
  return set_mask[square];
}

// The moves `move(to)` to the squares of `destinations`, written in the
// order of the squares, a1 first.  The set is counted, and the loop takes it
// from its least significant bit, the highest square, filling the segment
// from its end: a step clears that bit with a subtraction and an and, so
// the next step waits on nothing else, neither a bit scan nor the move
// written.
template <typename MoveTo>
inline Move* MovesTo(BitBoard destinations, Move* list, MoveTo move) {
  if (!destinations) return list;
  Move* const end = list + Popcntl(destinations);
  Move* slot = end;
  while (destinations) {
    *--slot = move(63 - std::countr_zero(destinations));
    destinations &= destinations - 1;
  }
  return end;
}

// Moves of one piece kind from each square of `pieces` to the squares that
// `attacks` gives, restricted to `target`; squares in FirstOne order.  A
// piece that captures nothing writes its moves without looking at board[].
template <int W, int KIND, typename Attacks>
inline Move* PieceMoves(const BoardState& p, BitBoard pieces, BitBoard target, Move* list, Attacks attacks) {
  while (pieces) {
    const int from = FirstOne(pieces);
    pieces = WithoutSquare(pieces, from);
    const Move base = MakeMoveWord(from, 0, KIND);
    const BitBoard destinations = attacks(from, p) & target;
    if (!destinations) continue;
    if (destinations & (W ? p.b_occupied : p.w_occupied))
      list = MovesTo(destinations, list, [&](int to) {
        return base | static_cast<Move>(to << 6) | static_cast<Move>(EnemyOn<W>(p, to) << 15);
      });
    else
      list = MovesTo(destinations, list, [&](int to) { return base | static_cast<Move>(to << 6); });
  }
  return list;
}

// A pawn move to the last rank becomes the promotions, queen first; the
// under-promotions only when asked for.
inline Move* Promotions(Move base, bool all_four, Move* list) {
  *list++ = base | (static_cast<Move>(queen) << 18);
  if (all_four) {
    *list++ = base | (static_cast<Move>(rook) << 18);
    *list++ = base | (static_cast<Move>(bishop) << 18);
    *list++ = base | (static_cast<Move>(knight) << 18);
  }
  return list;
}

// Pawn moves to each square of `destinations`, made from the square `delta`
// behind it.  For captures `captures` is the position (an empty destination
// is then the en-passant capture); for pushes it is null.  A set that
// reaches the last rank, where one square may give four moves, is walked
// from a1 one square at a time.
template <int W>
inline Move* PawnMoves(BitBoard destinations, int delta, const BoardState* captures, bool all_four,
                       Move* list) {
  const auto move = [&](int to) {
    int captured = 0;
    if (captures) {
      captured = EnemyOn<W>(*captures, to);
      if (!captured) captured = pawn;
    }
    return MakeMoveWord(W ? to - delta : to + delta, to, pawn, captured);
  };
  if (!(destinations & RankBits(W ? 7 : 0))) return MovesTo(destinations, list, move);
  while (destinations) {
    const int to = FirstOne(destinations);
    destinations = WithoutSquare(destinations, to);
    if (Rank(to) == (W ? 7 : 0))
      list = Promotions(move(to), all_four, list);
    else
      *list++ = move(to);
  }
  return list;
}

}  // namespace generate_detail

using generate_detail::EnemyOn;
using generate_detail::EnPassantSquare;
using generate_detail::Forward;
using generate_detail::PawnMoves;
using generate_detail::PieceMoves;
using generate_detail::Promotions;
using generate_detail::WithoutSquare;

#endif  // PELLIK_MOVES_GENERATE_H
