// Positions in Forsyth-Edwards notation: reading, writing, and making one
// the game position.
#ifndef PELLIK_DRIVER_FEN_H
#define PELLIK_DRIVER_FEN_H

#include "board/board.h"

struct FenPosition {
  BoardState record;  // complete: every derived field set
  int wtm;
  int move_number;
  // Half-moves since the last capture or pawn move, as the text gives it
  // (the record's own fifty-move counter stops at 100).
  int halfmove_clock = 0;
};
inline constexpr int FEN_ERROR_SIZE = 96;
// How much a position must hold up to be read.
enum class FenTrust : int {
  // From a user or a front end: one king a side, no pawn on an end rank, no
  // more pieces than promotions give, castling rights and an en-passant
  // square backed by the pieces, the side that has just moved not in check.
  playable,
  // The start of a game file: whatever the program itself was set up with
  // ("setboard" and "edit" take any board), so that the record replays.
  // Only the form is checked.
  recorded,
};
// Reads "board side castling en-passant [half-moves [move-number]]".  1 when
// the text is a position the program can play from (or, recorded, one it
// wrote); otherwise 0 with the reason in error, and nothing else changed.
int ParseFen(const char* text, FenPosition& fen, char* error, int error_size,
             FenTrust trust = FenTrust::playable);
// Makes a parsed position the game position (position[0], wtm, move_number)
// with a fresh repetition history.
void SetGamePosition(const FenPosition& fen);
// The FEN of a record with the given side to move, move number and
// half-move clock (-1: the record's own fifty-move counter).  An en-passant
// square is written only when a capture there is legal.
void FormatFen(const BoardState& record, int white_to_move, int number, char* text, int size,
               int halfmoves = -1);

#endif  // PELLIK_DRIVER_FEN_H
