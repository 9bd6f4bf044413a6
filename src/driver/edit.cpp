// The board editor: sets up or changes the game position one square at a
// time, in the words a person or an xboard-style interface sends in edit mode.
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/tools.h"

namespace {

// The piece a placement word's first character names (its case does not
// matter; the editor's current colour decides).  -1 when it names none.
int EditPieceCode(char letter) {
  switch (letter) {
    case 'x':
    case 'X': return empty;
    case 'p':
    case 'P': return pawn;
    case 'n':
    case 'N': return knight;
    case 'k':
    case 'K': return king;
    case 'b':
    case 'B': return bishop;
    case 'r':
    case 'R': return rook;
    case 'q':
    case 'Q': return queen;
    default: return -1;
  }
}

// Places the piece a word describes ("Ke8", "xe4") in the current colour, or
// explains why it cannot.
void EditPlace(const char* word) {
  int code = EditPieceCode(word[0]);
  if (code < 0) {
    printf("unrecognized piece %s\n", word);
    return;
  }
  if (std::strlen(word) < 3) {
    printf("unrecognized square %s\n", word);
    return;
  }
  int file = word[1] - 'a';
  int rank = word[2] - '1';
  // File and rank are checked one by one: a square number inside 0-63 made
  // from a bad file letter ("Kz1") would name an unrelated square.
  if (file < 0 || file > 7 || rank < 0 || rank > 7) {
    printf("unrecognized square %s\n", word);
    return;
  }
  int square = file + 8 * rank;
  position[0].board[square] = static_cast<std::int8_t>(wtm ? code : -code);
}

// Castling rights follow from where the kings and rooks stand; nothing else
// is known about an edited position.
void EditFinish() {
  BoardState& p = position[0];
  // Step 1: White's rights.
  p.b_castle = 0;
  p.w_castle = 0;
  if (p.board[E1] == king) {
    if (p.board[A1] == rook) p.w_castle += 2;
    if (p.board[H1] == rook) p.w_castle += 1;
  }
  // Step 2: Black's rights.
  if (p.board[E8] == -king) {
    if (p.board[A8] == -rook) p.b_castle += 2;
    if (p.board[H8] == -rook) p.b_castle += 1;
  }
  // Step 3: no pawn can have just made a double step.
  p.enpassant_target = 0;
  // Step 4: every derived field from the square array.
  SetChessBitBoards(&position[0]);
  // Step 5: the log shows the new position.
  if (log_file) DisplayChessBoard(log_file, position[0]);
  // Step 6: a fresh game from here, White to move.
  wtm = 1;
  move_number = 1;
  repetition_head = 0;
  position[0].rule_50_moves = 0;
  last_move_in_book = -100;
}

// Boards the record cannot hold would stop the program at its first move:
// two kings of one colour (the record names one square per king), or more
// pieces than its eight-bit count of a side's pieces (3 a minor piece, 5 a
// rook, 9 a queen) can hold once every pawn has become a queen.  Reports
// the fault, if any.
bool Unplayable(const BoardState& p) {
  static constexpr int units[8] = {0, 0, 3, 0, 0, 3, 5, 9};
  int kings[2] = {0, 0}, count[2] = {0, 0};
  for (std::int8_t code : p.board) {
    if (!code) continue;
    const int side = code > 0 ? 0 : 1;
    const int kind = code > 0 ? code : -code;
    if (kind == king) kings[side]++;
    count[side] += kind == pawn ? units[queen] : units[kind];
  }
  for (int side = 0; side < 2; side++) {
    const char* colour = side ? "black" : "white";
    if (kings[side] > 1)
      printf("more than one %s king; the position is left as it was.\n", colour);
    else if (count[side] > 127)
      printf("too many %s pieces; the position is left as it was.\n", colour);
    else
      continue;
    return true;
  }
  return false;
}

}  // namespace

void Edit() {
  // The game as it was, in case the edited position cannot be played.
  const BoardState before = position[0];
  const int wtm_before = wtm;
  char word[TOKEN_SIZE];
  for (;;) {
    // Steps 1 and 2: prompt (keyboard only) and the next word.  The end of
    // the input ends the editor as "end" would.
    if (input_stream == stdin) {
      printf("edit: ");
      fflush(stdout);
    }
    if (ReadInputToken(word, sizeof word) < 0) break;
    // Step 3: a server's words are kept in the log.
    if (ics) Print(1, "edit.command:%s\n", word);
    // Step 4: the editor's own commands.
    if (!std::strcmp(word, "white")) {
      wtm = 1;
    } else if (!std::strcmp(word, "black")) {
      wtm = 0;
    } else if (!std::strcmp(word, "#")) {
      for (std::int8_t& square : position[0].board) square = 0;
    } else if (!std::strcmp(word, "c")) {
      wtm = 1 - wtm;
    } else if (!std::strcmp(word, "end") || !std::strcmp(word, ".")) {
      break;
    } else {
      // Step 5: a placement.
      EditPlace(word);
    }
  }
  if (Unplayable(position[0])) {
    position[0] = before;
    wtm = wtm_before;
    return;
  }
  EditFinish();
}
