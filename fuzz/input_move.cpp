// Fuzz target: reading moves.  The first byte picks a position from the seed
// list, the second the side, the ply and whether the readers may complain;
// the rest is the text given to InputMove and InputMoveICS.  A move they
// accept must be legal, the position they read in must be left as it was,
// and the move's own spellings must read back as the same move.
#include <cstdint>
#include <cstring>
#include <string>

#include "board/board.h"
#include "moves/moves.h"
#include "support.h"

namespace {

// 1 when `move` is one of the legal moves of side `side` in position[ply].
bool Legal(int ply, int side, Move move) {
  Move moves[300];
  BitBoard own = side ? position[ply].w_occupied : position[ply].b_occupied;
  Move* end = GenerateMoves(ply, 1, side, ~own, 1, moves);
  for (Move* m = moves; m < end; m++) {
    if (*m != move) continue;
    MakeMove(ply, *m, side);
    const BoardState& after = position[ply + 1];
    return !Attacked(side ? after.white_king : after.black_king, ply + 1, !side);
  }
  return false;
}

void CheckMove(Move move, int ply, int side, const BoardState& before) {
  fuzz::Check(std::memcmp(&position[ply], &before, sizeof before) == 0,
              "reading a move changed the position");
  if (!move) return;
  fuzz::Check(Legal(ply, side, move), "an accepted move is not legal");
  fuzz::Check(ValidMove(ply, side, move) != 0, "ValidMove refuses an accepted move");
  std::string text = OutputMove(&move, ply, side);
  fuzz::Check(InputMove(text.c_str(), ply, side, 1) == move, "a move's own text reads as another move");
  std::string ics = OutputMoveICS(&move);
  fuzz::Check(InputMoveICS(ics.c_str(), ply, side, 1) == move, "a move's coordinates read as another move");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::StartProgram();
  if (size < 2) return 0;
  int side = fuzz::SetSeedPosition(data[0]);
  if (data[1] & 1) side = !side;
  int silent = (data[1] >> 1) & 1;
  int ply = (data[1] >> 2) % MAX_PLY;
  position[ply] = position[0];
  const BoardState before = position[ply];
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  CheckMove(InputMove(text.c_str(), ply, side, silent), ply, side, before);
  CheckMove(InputMoveICS(text.c_str(), ply, side, silent), ply, side, before);
  return 0;
}
