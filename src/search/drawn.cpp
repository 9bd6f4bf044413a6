// Dead draws by material.
#include "evaluate/evaluate.h"
#include "search/search.h"

// A side cannot win with nothing, one minor piece, or two knights.
static bool CannotWin(int pieces, BitBoard bishops) {
  return pieces < 7 && pieces != 5 && (pieces != 6 || !bishops);
}

int Drawn(int ply, int value) {
  const BoardState& p = position[ply];
  if (p.white_pawns || p.black_pawns) return 0;
  if (value != DrawScore()) return 0;
  if (p.white_pieces == p.black_pieces) return 1;
  return CannotWin(p.white_pieces, p.w_bishop) && CannotWin(p.black_pieces, p.b_bishop) ? 1 : 0;
}
