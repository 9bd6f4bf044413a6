// Reading moves.  The text is never trusted: every legal move of the side is
// generated in the scratch record position[65] (and tried in position[66]),
// and a text is accepted only when exactly one legal move fits every detail
// it gives.  Short algebraic («Nf3», «exd5», «e8=Q»), long algebraic
// («Ng1f3», «e2-e4») and coordinates («e2e4», «e7e8q») are all understood.
#include <cstdlib>
#include <cstring>

#include "common/output.h"
#include "moves/moves.h"

namespace {

// Longer texts cannot be moves; they are refused as illegal.
constexpr int TEXT_SIZE = 64;
// Room for every pseudo-legal move of one side: at most 16 men with at most
// 27 moves each (a queen; a pawn has 12 at most), and two castlings.
constexpr int LIST_SIZE = 512;
static_assert(LIST_SIZE >= 16 * 27 + 2);
// A promotion letter that names no piece a pawn may become.
constexpr int BAD_PIECE = 4;
// Coordinates say nothing of the piece; the from-square decides.
constexpr int ANY_PIECE = 0;

// The kind of piece a letter names, in either case; 0 for none.
int KindFromLetter(char c) { return std::abs(PieceFromLetter(c)); }

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

// What a text says about the move it means; -1 where it says nothing.
struct Pattern {
  int piece = pawn;
  bool bishop_or_b_pawn = false;
  bool capture = false;
  bool unparseable = false;
  int promotion = -1;
  int from_file = -1, from_rank = -1, to_file = -1, to_rank = -1;
};

void CopyRecordTo65(int ply) {
  if (ply != 65) position[65] = position[ply];
}

bool Fits(const Pattern& want, Move move) {
  const int piece = Piece(move), from = From(move), to = To(move);
  if (want.bishop_or_b_pawn) {
    if (piece != bishop && !(piece == pawn && File(from) == 1)) return false;
  } else {
    if (want.piece != ANY_PIECE && piece != want.piece) return false;
    if (want.from_file >= 0 && File(from) != want.from_file) return false;
  }
  if (want.capture && !Captured(move)) return false;
  if (want.promotion >= 0 && Promote(move) != want.promotion) return false;
  if (want.from_rank >= 0 && Rank(from) != want.from_rank) return false;
  if (want.to_file >= 0 && File(to) != want.to_file) return false;
  if (want.to_rank >= 0 && Rank(to) != want.to_rank) return false;
  return true;
}

// The legal moves of position[65] that fit, stored in `found` (at most
// LIST_SIZE); returns how many.
int LegalMatches(const Pattern& want, int side, Move* found) {
  if (want.unparseable) return 0;
  Move moves[LIST_SIZE];
  const BoardState& p = position[65];
  const Move* end = GenerateMoves(65, 1, side, ~(side ? p.w_occupied : p.b_occupied), 1, moves);
  int count = 0;
  for (const Move* m = moves; m < end; m++) {
    if (!Fits(want, *m)) continue;
    // A king is never taken.  A position set up with the side not to move in
    // check offers one, and making it would leave a record with a piece and
    // a king on one square.
    if (Captured(*m) == king) continue;
    MakeMove(65, *m, side);
    const BoardState& after = position[66];
    if (Attacked(side ? after.white_king : after.black_king, 66, !side)) continue;
    found[count++] = *m;
  }
  return count;
}

// Step 8 and 9: one survivor is the move; otherwise report.
Move Resolve(const Pattern& want, const Move* found, int count, int silent) {
  if (count == 1) return found[0];
  if (count > 1 && want.bishop_or_b_pawn) {
    Move pawn_move = 0;
    int pawns = 0;
    for (int i = 0; i < count; i++)
      if (Piece(found[i]) == pawn) {
        pawn_move = found[i];
        pawns++;
      }
    if (pawns == 1) return pawn_move;
  }
  if (!silent) Print(0, count ? "move is ambiguous.\n" : "illegal move.\n");
  return 0;
}

void SetCastling(Pattern& want, int side, bool queen_side) {
  want.piece = king;
  want.from_file = 4;
  want.to_file = queen_side ? 2 : 6;
  want.from_rank = want.to_rank = side ? 0 : 7;
}

bool OneOf(const char* text, const char* const* words, int count) {
  for (int i = 0; i < count; i++)
    if (!std::strcmp(text, words[i])) return true;
  return false;
}

// Step 4: the text picked apart from its end.
void ParseAlgebraic(char* text, Pattern& want) {
  const size_t whole = std::strlen(text);
  // Step 4.1: «bb5» is the bishop, never the b-pawn.
  if (text[0] == 'b' && text[1] == 'b') text[0] = 'B';
  // Step 4.2: check signs play no part.
  if (char* plus = std::strchr(text, '+')) *plus = 0;
  // Step 4.3: the promotion piece.
  if (char* equals = std::strchr(text, '=')) {
    const int piece = KindFromLetter(equals[1]);
    want.promotion = piece ? piece : BAD_PIECE;
    *equals = 0;
  }
  // Steps 4.4 and 4.5: the destination rank (optional) and file.
  size_t length = std::strlen(text);
  if (length && IsRank(text[length - 1])) {
    want.to_rank = text[--length] - '1';
    text[length] = 0;
  }
  if (!length || !IsFile(text[length - 1])) {
    want.unparseable = true;
    return;
  }
  want.to_file = text[--length] - 'a';
  text[length] = 0;
  // Step 4.6: the piece letter.
  char* prefix = text;
  bool piece_given = false;
  if (!*prefix) {
    want.piece = pawn;
  } else if (*prefix == 'b' && whole < 3) {
    // «bc»: the b-pawn taking towards the c-file.
  } else if (const int piece = KindFromLetter(*prefix)) {
    piece_given = true;
    want.piece = piece;
    if (*prefix == 'b')
      want.bishop_or_b_pawn = true;
    else
      prefix++;
  }
  // Step 4.7: a capture sign.
  length = std::strlen(prefix);
  if (length && prefix[length - 1] == 'x') {
    want.capture = true;
    prefix[--length] = 0;
  }
  // Step 4.8: what is left tells where the piece comes from.
  if (length) {
    if (IsFile(prefix[0])) {
      want.from_file = prefix[0] - 'a';
      if (length == 2) {
        if (!IsRank(prefix[1])) want.unparseable = true;
        want.from_rank = prefix[1] - '1';
      }
    } else {
      if (!IsRank(prefix[0])) want.unparseable = true;
      want.from_rank = prefix[0] - '1';
    }
  }
  // Step 4.9: without a piece letter the move is a pawn's.
  if (!piece_given) want.piece = pawn;
}

}  // namespace

Move InputMove(const char* text, int ply, int side, int silent) {
  // Step 1: four characters of coordinates are read as such.
  const size_t length = std::strlen(text);
  if (!silent && length == 4 && IsFile(text[0]) && IsRank(text[1]) && IsFile(text[2]) && IsRank(text[3]))
    return InputMoveICS(text, ply, side, 0);
  // Step 2: the scratch record, and a text that cannot be a move.
  CopyRecordTo65(ply);
  Pattern want;
  Move found[LIST_SIZE];
  if (length >= static_cast<size_t>(TEXT_SIZE)) return Resolve(want, nullptr, 0, silent);
  char work[TEXT_SIZE];
  std::memcpy(work, text, length + 1);
  if (char* hash = std::strchr(work, '#')) *hash = 0;
  // Step 3: castling.
  static const char* const king_side[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
  static const char* const queen_side[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};
  if (OneOf(work, king_side, 6))
    SetCastling(want, side, false);
  else if (OneOf(work, queen_side, 6))
    SetCastling(want, side, true);
  else
    ParseAlgebraic(work, want);
  // Steps 6-9: the legal moves that fit, and the one meant.
  return Resolve(want, found, LegalMatches(want, side, found), silent);
}

Move InputMoveICS(const char* text, int ply, int side, int silent) {
  // Step 1: the scratch record.
  CopyRecordTo65(ply);
  Pattern want;
  Move found[LIST_SIZE];
  const size_t length = std::strlen(text);
  // Step 2: castling.
  if (!std::strcmp(text, "o-o") || !std::strcmp(text, "O-O")) {
    SetCastling(want, side, false);
  } else if (!std::strcmp(text, "o-o-o") || !std::strcmp(text, "O-O-O")) {
    SetCastling(want, side, true);
  } else if (length < 4 || !IsFile(text[0]) || !IsRank(text[1]) || !IsFile(text[2]) || !IsRank(text[3])) {
    want.unparseable = true;
  } else {
    // Step 3: from and to squares, and a promotion letter in either case.
    want.piece = ANY_PIECE;
    want.from_file = text[0] - 'a';
    want.from_rank = text[1] - '1';
    want.to_file = text[2] - 'a';
    want.to_rank = text[3] - '1';
    if (length > 4 && text[4] != ' ') {
      const int piece = KindFromLetter(text[4]);
      want.promotion = piece ? piece : BAD_PIECE;
    }
  }
  // Steps 4-5: the legal move that fits.
  return Resolve(want, found, LegalMatches(want, side, found), silent);
}
