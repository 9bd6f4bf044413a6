// Is a move remembered from elsewhere (the transposition table, a killer, a
// predicted reply, the tail of a principal variation) pseudo-legal here?  The
// answer decides whether MakeMove may be given it; a move that passes can be
// made without corrupting the record, though it may leave the mover's own
// king in check.
#include "moves/moves.h"

namespace {

template <int W>
int Castling(int ply, int from, int to) {
  const BoardState& p = position[ply];
  constexpr int base = W ? 0 : 56;
  const int castle = W ? p.w_castle : p.b_castle;
  const BitBoard occupied = Occupied(p);
  const int own_rook = W ? rook : -rook;
  if (from != base + E1) return 0;
  if (to == base + G1) {
    return (castle & 1) && p.board[base + H1] == own_rook &&
           !(occupied & (set_mask[base + F1] | set_mask[base + G1])) && !Attacked(base + E1, ply, !W) &&
           !Attacked(base + F1, ply, !W) && !Attacked(base + G1, ply, !W);
  }
  if (to == base + C1) {
    return (castle & 2) && p.board[base + A1] == own_rook &&
           !(occupied & (set_mask[base + B1] | set_mask[base + C1] | set_mask[base + D1])) &&
           !Attacked(base + C1, ply, !W) && !Attacked(base + D1, ply, !W) && !Attacked(base + E1, ply, !W);
  }
  return 0;
}

template <int W>
int ValidSide(int ply, Move move) {
  const BoardState& p = position[ply];
  const int from = From(move), to = To(move), piece = Piece(move);
  const int captured = Captured(move), promotion = Promote(move);
  // Step 1: the mover must stand on the from-square.  Bits above the
  // promotion field are never set in a real move.
  if (!piece || (move >> 21) || p.board[from] != (W ? piece : -piece)) return 0;
  if (captured == king) return 0;
  if (piece == pawn) {
    // Step 2: pawns.  A pawn reaching the last rank must promote, and only
    // there, to a piece it may become.
    const bool last_rank = Rank(to) == (W ? 7 : 0);
    if (last_rank ? !(promotion == knight || promotion == bishop || promotion == rook || promotion == queen)
                  : promotion != 0)
      return 0;
    const int forward = W ? to - from : from - to;
    if (forward == 8) return !captured && !p.board[to];
    if (forward == 16)
      return !captured && Rank(from) == (W ? 1 : 6) && !p.board[W ? from + 8 : from - 8] && !p.board[to];
    if (!captured || !((W ? w_pawn_attacks[from] : b_pawn_attacks[from]) & set_mask[to])) return 0;
    if (!p.board[to])
      return captured == pawn && p.enpassant_target == set_mask[to] &&
             p.board[W ? to - 8 : to + 8] == (W ? -pawn : pawn);
  } else if (promotion) {
    return 0;
  }
  // Step 3: castling, the only king move of two files.
  if (piece == king && (to - from == 2 || from - to == 2)) return !captured && Castling<W>(ply, from, to);
  // Step 4: the general test.
  if (p.board[to] != (W ? -captured : captured)) return 0;
  return (AttacksFrom(from, ply, W) & set_mask[to]) != 0;
}

}  // namespace

int ValidMove(int ply, int wtm, Move move) { return wtm ? ValidSide<1>(ply, move) : ValidSide<0>(ply, move); }
