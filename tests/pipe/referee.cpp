// A second board beside the program's, for judging its moves.
#include "pipe/referee.h"

#include "board/board.h"
#include "moves/moves.h"

// An illegal entry in `moves` is skipped silently: Play returns false and the next entry is tried
// for the same side.
Referee::Referee(const std::vector<std::string>& moves) {
  InitializeChessBoard(&position[0]);
  side_ = 1;
  for (const std::string& m : moves) Play(m);
}

bool Referee::Play(const std::string& move) {
  Move m = InputMove(move.c_str(), 0, side_, 1);
  if (!m) return false;
  MakeMoveRoot(m, side_);
  // Flipped only after a move was made, so side_ stays the side to move.
  side_ = !side_;
  return true;
}

bool Referee::Legal(const std::string& move) const { return InputMove(move.c_str(), 0, side_, 1) != 0; }

std::string Referee::Written(const std::string& move) const {
  Move m = InputMove(move.c_str(), 0, side_, 1);
  return m ? OutputMove(&m, 0, side_) : "";
}
