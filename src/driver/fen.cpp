// Positions in Forsyth-Edwards Notation, the form in which graphical front
// ends hand over a position: the board, the side to move, the castling
// rights, the en-passant square and the two move counters, e.g.
//   rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1
//
// A position is read into a record of its own and checked before it may
// become the game position: a text the search could not live with (no king,
// a king too many, pawns on the last rank, the side that has just moved
// still in check, castling rights without king and rook at home, more pieces
// than promotions allow) is refused with a reason and changes nothing.
#include "driver/fen.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/game.h"
#include "driver/command.h"
#include "driver/records.h"

static void Fail(char* error, int size, const char* reason) {
  if (size > 0) std::snprintf(error, static_cast<std::size_t>(size), "%s", reason);
}

static char LetterOf(int code) {
  static constexpr char white_letters[8] = {' ', 'P', 'N', 'K', ' ', 'B', 'R', 'Q'};
  char letter = white_letters[code > 0 ? code : -code];
  return code < 0 ? static_cast<char>(letter - 'A' + 'a') : letter;
}

// Splits text at blanks into at most `max` fields (the copy in `work` is cut
// in place); returns the number of fields, or max + 1 when there are more.
static int SplitFields(char* work, char** fields, int max) {
  int count = 0;
  for (char* p = work; *p;) {
    while (*p == ' ' || *p == '\t') *p++ = 0;
    if (!*p) break;
    if (count == max) return max + 1;
    fields[count++] = p;
    while (*p && *p != ' ' && *p != '\t') p++;
  }
  return count;
}

// A whole decimal number of at most `digits` digits, or -1.
static long Counter(const char* text, int digits) {
  int length = static_cast<int>(std::strlen(text));
  if (length == 0 || length > digits) return -1;
  long value = 0;
  for (int i = 0; i < length; i++) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Step 1: the board field, rank 8 first.
static bool ReadBoard(const char* text, std::int8_t* board, char* error, int size) {
  int rank = 7, file = 0;
  for (const char* p = text; *p; p++) {
    if (*p == '/') {
      if (file != 8) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "rank %d does not have 8 squares", rank + 1);
        Fail(error, size, reason);
        return false;
      }
      if (rank == 0) {
        Fail(error, size, "more than 8 ranks");
        return false;
      }
      rank--;
      file = 0;
    } else if (*p >= '1' && *p <= '8') {
      file += *p - '0';
    } else if (int code = PieceFromLetter(*p)) {
      if (file < 8) board[rank * 8 + file] = static_cast<std::int8_t>(code);
      file++;
    } else {
      char reason[64];
      std::snprintf(reason, sizeof reason, "unexpected character '%c' in the board", *p);
      Fail(error, size, reason);
      return false;
    }
    if (file > 8) {
      char reason[64];
      std::snprintf(reason, sizeof reason, "rank %d has more than 8 squares", rank + 1);
      Fail(error, size, reason);
      return false;
    }
  }
  if (rank != 0 || file != 8) {
    Fail(error, size, "the board ends before the first rank is complete");
    return false;
  }
  return true;
}

// Whether `square` is attacked by the pieces of side `by_white` in record p.
static bool AttackedIn(const BoardState& p, int square, int by_white) {
  if (by_white) {
    if (b_pawn_attacks[square] & p.w_pawn) return true;
    if (knight_attacks[square] & p.w_knight) return true;
    if (king_attacks[square] & p.w_king) return true;
    if (AttacksBishop(square, p) & (p.w_bishop | p.w_queen)) return true;
    return (AttacksRook(square, p) & (p.w_rook | p.w_queen)) != 0;
  }
  if (w_pawn_attacks[square] & p.b_pawn) return true;
  if (knight_attacks[square] & p.b_knight) return true;
  if (king_attacks[square] & p.b_king) return true;
  if (AttacksBishop(square, p) & (p.b_bishop | p.b_queen)) return true;
  return (AttacksRook(square, p) & (p.b_rook | p.b_queen)) != 0;
}

// Step 5: a position that can arise in a game, as far as the search needs.
static bool PlausiblePosition(const std::int8_t* board, char* error, int size) {
  int count[2][8] = {};
  for (int s = 0; s < 64; s++) {
    int code = board[s];
    if (!code) continue;
    count[code > 0][code > 0 ? code : -code]++;
    if ((code == pawn || code == -pawn) && (Rank(s) == 0 || Rank(s) == 7)) {
      Fail(error, size, "a pawn on the first or last rank");
      return false;
    }
  }
  static const char* const colour[2] = {"black", "white"};
  char reason[64];
  for (int white = 1; white >= 0; white--) {
    const int* n = count[white];
    if (n[king] == 0) {
      std::snprintf(reason, sizeof reason, "no %s king", colour[white]);
      Fail(error, size, reason);
      return false;
    }
    if (n[king] > 1) {
      std::snprintf(reason, sizeof reason, "more than one %s king", colour[white]);
      Fail(error, size, reason);
      return false;
    }
    // Pieces beyond the initial set can only come from promoted pawns.
    auto beyond = [](int have, int initial) { return have > initial ? have - initial : 0; };
    int promoted = beyond(n[queen], 1) + beyond(n[rook], 2) + beyond(n[bishop], 2) + beyond(n[knight], 2);
    if (n[pawn] > 8 || promoted > 8 - n[pawn]) {
      std::snprintf(reason, sizeof reason, "too many %s pieces", colour[white]);
      Fail(error, size, reason);
      return false;
    }
  }
  return true;
}

// Step 3: each castling right needs its king and rook on their squares.
static bool CastlingBacked(const std::int8_t* board, const char* field, int& w_castle, int& b_castle,
                           bool backed, char* error, int size) {
  w_castle = b_castle = 0;
  if (std::strcmp(field, "-") == 0) return true;
  for (const char* p = field; *p; p++) {
    int white = *p == 'K' || *p == 'Q';
    int king_side = *p == 'K' || *p == 'k';
    if (!std::strchr("KQkq", *p)) {
      Fail(error, size, "bad castling field");
      return false;
    }
    int& rights = white ? w_castle : b_castle;
    int bit = king_side ? 1 : 2;
    if (rights & bit) {
      Fail(error, size, "a castling right given twice");
      return false;
    }
    rights |= bit;
    if (!backed) continue;
    int home = white ? E1 : E8;
    int corner = white ? (king_side ? H1 : A1) : (king_side ? H8 : A8);
    int sign = white ? 1 : -1;
    if (board[home] != sign * king || board[corner] != sign * rook) {
      char reason[80];
      std::snprintf(reason, sizeof reason, "castling right %c without the king and rook on their squares",
                    *p);
      Fail(error, size, reason);
      return false;
    }
  }
  return true;
}

// Step 4: the square a pawn just skipped, with that pawn in front of it.
static bool EnPassantSquare(const std::int8_t* board, const char* field, int white_to_move, int& square,
                            bool backed, char* error, int size) {
  square = -1;
  if (std::strcmp(field, "-") == 0) return true;
  if (std::strlen(field) != 2 || field[0] < 'a' || field[0] > 'h' || field[1] < '1' || field[1] > '8') {
    Fail(error, size, "bad en-passant field");
    return false;
  }
  int s = (field[1] - '1') * 8 + (field[0] - 'a');
  // White to move: a black pawn went from rank 7 to rank 5 over rank 6.
  int expected_rank = white_to_move ? 5 : 2;
  int pawn_square = white_to_move ? s - 8 : s + 8;
  int origin = white_to_move ? s + 8 : s - 8;
  if (Rank(s) != expected_rank ||
      (backed && (board[pawn_square] != (white_to_move ? -pawn : pawn) || board[s] || board[origin]))) {
    Fail(error, size, "an en-passant square without the pawn that skipped it");
    return false;
  }
  square = s;
  return true;
}

int ParseFen(const char* text, FenPosition& fen, char* error, int error_size, FenTrust trust) {
  const bool checked = trust == FenTrust::playable;
  Fail(error, error_size, "");
  char work[256];
  if (!text || std::strlen(text) >= sizeof work) {
    Fail(error, error_size, "the text is too long for a position");
    return 0;
  }
  std::snprintf(work, sizeof work, "%s", text);
  char* fields[6];
  int count = SplitFields(work, fields, 6);
  if (count > 6) {
    Fail(error, error_size, "more than six fields");
    return 0;
  }
  if (count < 4) {
    Fail(error, error_size, "the position ends too soon (board, side, castling and en passant are needed)");
    return 0;
  }
  BoardState record{};
  // Step 1: the board.
  if (!ReadBoard(fields[0], record.board, error, error_size)) return 0;
  // Step 2: the side to move.
  int white_to_move;
  if (std::strcmp(fields[1], "w") == 0) {
    white_to_move = 1;
  } else if (std::strcmp(fields[1], "b") == 0) {
    white_to_move = 0;
  } else {
    Fail(error, error_size, "the side to move is neither w nor b");
    return 0;
  }
  // Steps 3 and 4: castling rights and the en-passant square.
  int w_castle, b_castle, enpassant;
  if (!CastlingBacked(record.board, fields[2], w_castle, b_castle, checked, error, error_size)) return 0;
  if (!EnPassantSquare(record.board, fields[3], white_to_move, enpassant, checked, error, error_size))
    return 0;
  // The counters are optional; when present they must be numbers.
  long halfmoves = 0, fullmove = 1;
  if (count >= 5 && (halfmoves = Counter(fields[4], 5)) < 0) {
    Fail(error, error_size, "the half-move clock is not a number");
    return 0;
  }
  if (count >= 6 && ((fullmove = Counter(fields[5], 5)) < 0)) {
    Fail(error, error_size, "the move number is not a number");
    return 0;
  }
  if (fullmove < 1) fullmove = 1;
  // Step 5: a position that can stand on a board.
  if (checked && !PlausiblePosition(record.board, error, error_size)) return 0;
  record.w_castle = static_cast<std::int8_t>(w_castle);
  record.b_castle = static_cast<std::int8_t>(b_castle);
  // As after the double step itself, the square counts only when a pawn of
  // the side to move stands beside the pawn and could take it: the same
  // position reached by moves has the same key.
  if (enpassant >= 0) {
    int pawn_square = white_to_move ? enpassant - 8 : enpassant + 8;
    int takers = 0;
    for (int s = 0; s < 64; s++)
      if (record.board[s] == (white_to_move ? pawn : -pawn) &&
          (mask_enpassant_test[pawn_square] & set_mask[s]))
        takers++;
    if (!takers) enpassant = -1;
  }
  record.enpassant_target = enpassant >= 0 ? set_mask[enpassant] : 0;
  // The fifty-move rule needs to know only whether 100 half-moves are reached.
  record.rule_50_moves = static_cast<std::int8_t>(halfmoves > 100 ? 100 : halfmoves);
  SetChessBitBoards(&record);
  // Step 6: the side that has just moved cannot have left its king in check.
  int resting_king = white_to_move ? record.black_king : record.white_king;
  if (checked && AttackedIn(record, resting_king, white_to_move)) {
    Fail(error, error_size, "the side not to move is in check");
    return 0;
  }
  fen.record = record;
  fen.wtm = white_to_move;
  fen.move_number = static_cast<int>(fullmove);
  fen.halfmove_clock = static_cast<int>(halfmoves);
  return 1;
}

void SetGamePosition(const FenPosition& fen) {
  position[0] = fen.record;
  wtm = fen.wtm;
  move_number = fen.move_number;
  // A fresh game history.  Even slots of the repetition list hold positions
  // with White to move, so with Black to move the list starts at slot 1
  // behind an empty slot.
  if (wtm) {
    repetition_head = 0;
  } else {
    repetition_list[0] = 0;
    repetition_head = 1;
  }
  repetition_list[repetition_head] = position[0].hash_key;
  over = 0;
}

// Whether a pawn of the side to move can take en passant on the record's
// target square without leaving its own king in check (a pawn pinned along
// the rank of the two pawns, or to its king, cannot).
static bool EnPassantCaptureLegal(const BoardState& record, int white_to_move) {
  if (!record.enpassant_target) return false;
  const int target = FirstOne(record.enpassant_target);
  const int victim = white_to_move ? target - 8 : target + 8;
  const int own_pawn = white_to_move ? pawn : -pawn;
  for (int step : {-1, 1}) {
    const int from = victim + step;
    if (from < 0 || from > 63 || Rank(from) != Rank(victim) || record.board[from] != own_pawn) continue;
    BoardState after = record;
    after.board[from] = 0;
    after.board[victim] = 0;
    after.board[target] = static_cast<std::int8_t>(own_pawn);
    after.enpassant_target = 0;
    SetChessBitBoards(&after);
    if (!AttackedIn(after, white_to_move ? after.white_king : after.black_king, !white_to_move)) return true;
  }
  return false;
}

void FormatFen(const BoardState& record, int white_to_move, int number, char* text, int size, int halfmoves) {
  char fen[128];
  int n = 0;
  for (int rank = 7; rank >= 0; rank--) {
    int empty_run = 0;
    for (int file = 0; file < 8; file++) {
      int code = record.board[rank * 8 + file];
      if (!code) {
        empty_run++;
        continue;
      }
      if (empty_run) fen[n++] = static_cast<char>('0' + empty_run);
      empty_run = 0;
      fen[n++] = LetterOf(code);
    }
    if (empty_run) fen[n++] = static_cast<char>('0' + empty_run);
    if (rank) fen[n++] = '/';
  }
  fen[n++] = ' ';
  fen[n++] = white_to_move ? 'w' : 'b';
  fen[n++] = ' ';
  int rights_start = n;
  if (record.w_castle & 1) fen[n++] = 'K';
  if (record.w_castle & 2) fen[n++] = 'Q';
  if (record.b_castle & 1) fen[n++] = 'k';
  if (record.b_castle & 2) fen[n++] = 'q';
  if (n == rights_start) fen[n++] = '-';
  fen[n++] = ' ';
  if (EnPassantCaptureLegal(record, white_to_move)) {
    int s = FirstOne(record.enpassant_target);
    fen[n++] = static_cast<char>('a' + File(s));
    fen[n++] = static_cast<char>('1' + Rank(s));
  } else {
    fen[n++] = '-';
  }
  fen[n] = 0;
  if (halfmoves < 0) halfmoves = record.rule_50_moves < 0 ? 127 : record.rule_50_moves;
  std::snprintf(text, static_cast<std::size_t>(size), "%s %d %d", fen, halfmoves, number);
}

int OptionFen(OptionValues&) {
  char text[128];
  FormatFen(position[0], wtm, move_number, text, sizeof text, GameHalfmoveClock());
  printf("%s\n", text);
  return 1;
}
