// Fuzz target: board descriptions.  The bytes are given to SetBoardFromText
// as one text, and to SetBoard as the command input (SetBoard reads one line
// of it, the way "setboard" does).  Whatever the text, the game position
// afterwards must be consistent in every derived field, and the program must
// be able to list, make and name the moves of it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "common/game.h"
#include "common/input.h"
#include "moves/moves.h"
#include "support.h"

namespace {

// Makes every generated move of position[0] that keeps the mover's king safe,
// checks the record it leads to and names the move.
void UsePosition() {
  fuzz::Check(PositionConsistent(position[0], 1), "set-up position is inconsistent");
  position[1] = position[0];
  first[1] = move_list;
  BitBoard own = wtm ? position[1].w_occupied : position[1].b_occupied;
  last[1] = GenerateMoves(1, 1, wtm, ~own, 1, first[1]);
  fuzz::Check(last[1] - first[1] <= 300, "more moves than any position has");
  for (Move* m = first[1]; m < last[1]; m++) {
    // The search never takes a king (a set-up position may offer one).
    if (Captured(*m) == king) continue;
    MakeMove(1, *m, wtm);
    fuzz::Check(PositionConsistent(position[2], 1), "a move led to an inconsistent position");
    const BoardState& after = position[2];
    int king = wtm ? after.white_king : after.black_king;
    if (Popcnt(wtm ? after.w_king : after.b_king) == 1 && Attacked(king, 2, !wtm)) continue;
    const char* text = OutputMove(m, 1, wtm);
    fuzz::Check(std::strlen(text) < 16, "move text too long");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartProgram();
  // Every input starts from the initial position, so that what it does
  // depends on it alone.
  InitializeChessBoard(&position[0]);
  wtm = 1;
  // The text as one string (up to its first NUL byte).
  std::string text(reinterpret_cast<const char*>(data), size);
  SetBoardFromText(text.c_str());
  UsePosition();
  // The same bytes as the rest of a "setboard" line.
  FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (size && stream) {
    FILE* saved = input_stream;
    input_stream = stream;
    SetBoard();
    input_stream = saved;
    UsePosition();
  }
  if (stream) fclose(stream);
  return 0;
}
