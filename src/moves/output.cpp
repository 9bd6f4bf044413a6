// Writing moves: short algebraic with the least disambiguation that the
// reader resolves back to the same move, and plain coordinates for the chess
// server.  The reader is the judge, so what is written can always be read.
#include <cstdio>

#include "moves/moves.h"

namespace {

constexpr char PIECE_LETTERS[8] = {' ', 'P', 'N', 'K', ' ', 'B', 'R', 'Q'};

constexpr bool SameMove(Move a, Move b) { return ((a ^ b) & 0x1FFFFF) == 0; }

}  // namespace

const char* OutputMove(const Move* move, int ply, int wtm) {
  static char text[32];
  const Move m = *move;
  // Step 1: the null move.
  if (!m) return "null";
  const int from = From(m), to = To(m), piece = Piece(m);
  // Step 2: castling.
  if (piece == king && (to - from == 2 || from - to == 2)) return File(to) == 2 ? "o-o-o" : "o-o";
  // Step 3: the long form's parts: everything from the capture sign on, and
  // a check sign when the move, made on the scratch record, attacks the
  // opponent's king.
  if (ply != 65) position[65] = position[ply];
  MakeMoveAsGiven(65, m, wtm);
  const BoardState& after = position[66];
  const bool check = Attacked(wtm ? after.black_king : after.white_king, 66, wtm) != 0;
  char tail[16];
  int n = 0;
  if (Captured(m)) tail[n++] = 'x';
  tail[n++] = static_cast<char>('a' + File(to));
  tail[n++] = static_cast<char>('1' + Rank(to));
  if (Promote(m)) {
    tail[n++] = '=';
    tail[n++] = PIECE_LETTERS[Promote(m)];
  }
  if (check) tail[n++] = '+';
  tail[n] = 0;
  const char file = static_cast<char>('a' + File(from)), rank = static_cast<char>('1' + Rank(from));
  // Step 4: ever longer spellings; the first one the reader maps back to this
  // move is the answer.
  // position[65] holds the position from here on (the reader leaves it be).
  auto resolves = [&](const char* candidate) { return SameMove(InputMove(candidate, 65, wtm, 1), m); };
  if (piece != pawn) {
    const char letter = PIECE_LETTERS[piece];
    std::snprintf(text, sizeof text, "%c%s", letter, tail);
    if (resolves(text)) return text;
    std::snprintf(text, sizeof text, "%c%c%s", letter, file, tail);
    if (resolves(text)) return text;
    std::snprintf(text, sizeof text, "%c%c%s", letter, rank, tail);
    if (resolves(text)) return text;
    std::snprintf(text, sizeof text, "%c%c%c%s", letter, file, rank, tail);
    return text;
  }
  if (!Captured(m)) {
    std::snprintf(text, sizeof text, "%s", tail);
    if (resolves(text)) return text;
  }
  std::snprintf(text, sizeof text, "%c%s", file, tail);
  if (resolves(text)) return text;
  std::snprintf(text, sizeof text, "%c%c%s", file, rank, tail);
  return text;
}

const char* OutputMoveICS(const Move* move) {
  static char text[8];
  const Move m = *move;
  if (!m) return "null";
  const int from = From(m), to = To(m);
  text[0] = static_cast<char>('a' + File(from));
  text[1] = static_cast<char>('1' + Rank(from));
  text[2] = static_cast<char>('a' + File(to));
  text[3] = static_cast<char>('1' + Rank(to));
  text[4] = Promote(m) ? PIECE_LETTERS[Promote(m)] : 0;
  text[5] = 0;
  return text;
}
