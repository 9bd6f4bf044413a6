// Moves in standard algebraic notation, as PGN readers expect them.
#include "driver/pgn.h"

#include <cstdio>
#include <cstring>

#include "moves/moves.h"

// Whether `side` has a legal move in position[ply] (position[ply + 1] is
// scratch).
static bool HasLegalMove(int ply, int side) {
  Move moves[512];
  const BoardState& p = position[ply];
  const Move* end = GenerateMoves(ply, 1, side, ~(side ? p.w_occupied : p.b_occupied), 1, moves);
  for (const Move* m = moves; m < end; m++) {
    MakeMove(ply, *m, side);
    const BoardState& after = position[ply + 1];
    if (!Attacked(side ? after.white_king : after.black_king, ply + 1, !side)) return true;
  }
  return false;
}

const char* StandardMoveText(Move move, int ply, int side) {
  static char text[16];
  std::snprintf(text, sizeof text, "%s", OutputMove(&move, ply, side));
  // The check sign is worked out below: the program's notation gives none
  // for castling.
  if (char* sign = std::strchr(text, '+')) *sign = 0;
  if (!std::strcmp(text, "o-o")) std::snprintf(text, sizeof text, "O-O");
  if (!std::strcmp(text, "o-o-o")) std::snprintf(text, sizeof text, "O-O-O");
  MakeMove(ply, move, side);
  const BoardState& after = position[ply + 1];
  if (Attacked(side ? after.black_king : after.white_king, ply + 1, side))
    std::strcat(text, HasLegalMove(ply + 1, !side) ? "+" : "#");
  return text;
}
