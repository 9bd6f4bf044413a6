// Games and moves in the notation other chess programs read: moves in
// standard algebraic notation, the game as PGN.
#ifndef PELLIK_DRIVER_PGN_H
#define PELLIK_DRIVER_PGN_H

#include "board/board.h"

// The move of `side` in position[ply] in standard algebraic notation: the
// program's own notation with castling as "O-O"/"O-O-O" and "#" for a move
// that mates.  Uses position[ply + 1] and position[ply + 2] as scratch.  The
// text lives in a static buffer valid until the next call.
const char* StandardMoveText(Move move, int ply, int side);

#endif  // PELLIK_DRIVER_PGN_H
