// Building a position from scratch: the starting array, every derived field
// of a record from its board, and the one-line board description.
#include <cstring>

#include "board/board.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"

void InitializeChessBoard(BoardState* record) {
  static constexpr std::int8_t back_rank[8] = {rook, knight, bishop, queen, king, bishop, knight, rook};
  std::memset(record->board, 0, sizeof record->board);
  record->rule_50_moves = 0;
  opening = 1;
  middle_game = 0;
  end_game = 0;
  for (int f = 0; f < 8; f++) {
    record->board[f] = back_rank[f];
    record->board[8 + f] = pawn;
    record->board[48 + f] = -pawn;
    record->board[56 + f] = static_cast<std::int8_t>(-back_rank[f]);
  }
  record->w_castle = record->b_castle = 3;
  record->enpassant_target = 0;
  SetChessBitBoards(record);
}

// The random number of a piece code on a square (0 for an empty square).
static std::uint64_t PieceRandom(int code, int s) {
  switch (code) {
    case pawn: return w_pawn_random[s];
    case knight: return w_knight_random[s];
    case bishop: return w_bishop_random[s];
    case rook: return w_rook_random[s];
    case queen: return w_queen_random[s];
    case king: return w_king_random[s];
    case -pawn: return b_pawn_random[s];
    case -knight: return b_knight_random[s];
    case -bishop: return b_bishop_random[s];
    case -rook: return b_rook_random[s];
    case -queen: return b_queen_random[s];
    case -king: return b_king_random[s];
    default: return 0;
  }
}

// The piece set of a record that holds a given code.
static BitBoard* PieceSet(BoardState* record, int code) {
  switch (code) {
    case pawn: return &record->w_pawn;
    case knight: return &record->w_knight;
    case bishop: return &record->w_bishop;
    case rook: return &record->w_rook;
    case queen: return &record->w_queen;
    case king: return &record->w_king;
    case -pawn: return &record->b_pawn;
    case -knight: return &record->b_knight;
    case -bishop: return &record->b_bishop;
    case -rook: return &record->b_rook;
    case -queen: return &record->b_queen;
    case -king: return &record->b_king;
    default: return nullptr;
  }
}

void SetChessBitBoards(BoardState* record) {
  // Step 1: clear the sets, keys and counters.
  record->w_pawn = record->w_knight = record->w_bishop = record->w_rook = record->w_queen = record->w_king =
      0;
  record->b_pawn = record->b_knight = record->b_bishop = record->b_rook = record->b_queen = record->b_king =
      0;
  record->hash_key = record->pawn_hash_key = 0;
  record->white_king = record->black_king = 0;
  // Step 2: the pieces, their keys and the king squares.
  for (int s = 0; s < 64; s++) {
    int code = record->board[s];
    BitBoard* set = PieceSet(record, code);
    if (!set) continue;
    *set |= set_mask[s];
    record->hash_key ^= PieceRandom(code, s);
    if (code == pawn || code == -pawn) record->pawn_hash_key ^= PieceRandom(code, s);
    if (code == king) record->white_king = static_cast<std::int8_t>(s);
    if (code == -king) record->black_king = static_cast<std::int8_t>(s);
  }
  // Step 3: the derived occupancy sets.
  record->w_occupied = record->w_pawn | record->w_knight | record->w_bishop | record->w_rook |
                       record->w_queen | record->w_king;
  record->b_occupied = record->b_pawn | record->b_knight | record->b_bishop | record->b_rook |
                       record->b_queen | record->b_king;
  record->rooks_queens = record->w_rook | record->w_queen | record->b_rook | record->b_queen;
  record->bishops_queens = record->w_bishop | record->w_queen | record->b_bishop | record->b_queen;
  record->occupied_rl90 = record->occupied_rl45 = record->occupied_rr45 = 0;
  for (int s = 0; s < 64; s++) {
    if (!record->board[s]) continue;
    record->occupied_rl90 |= set_mask_rl90[s];
    record->occupied_rl45 |= set_mask_rl45[s];
    record->occupied_rr45 |= set_mask_rr45[s];
  }
  // Step 4: en passant and the missing castling rights.
  if (record->enpassant_target) record->hash_key ^= enpassant_random[FirstOne(record->enpassant_target)];
  if (!(record->w_castle & 1)) record->hash_key ^= castle_random_w[0];
  if (!(record->w_castle & 2)) record->hash_key ^= castle_random_w[1];
  if (!(record->b_castle & 1)) record->hash_key ^= castle_random_b[0];
  if (!(record->b_castle & 2)) record->hash_key ^= castle_random_b[1];
  // Step 5: material and counts.
  static constexpr int piece_units[8] = {0, 0, 3, 0, 0, 3, 5, 9};
  int material = 0, white_pieces = 0, black_pieces = 0, white_pawns = 0, black_pawns = 0;
  for (int s = 0; s < 64; s++) {
    int code = record->board[s];
    if (code == king || code == -king || code == 0) continue;
    int kind = code > 0 ? code : -code;
    if (code > 0) {
      material += piece_values[kind];
      if (kind == pawn)
        white_pawns++;
      else
        white_pieces += piece_units[kind];
    } else {
      material -= piece_values[kind];
      if (kind == pawn)
        black_pawns++;
      else
        black_pieces += piece_units[kind];
    }
  }
  record->material_evaluation = material;
  record->white_pieces = static_cast<std::int8_t>(white_pieces > 127 ? 127 : white_pieces);
  record->black_pieces = static_cast<std::int8_t>(black_pieces > 127 ? 127 : black_pieces);
  record->white_pawns = static_cast<std::int8_t>(white_pawns);
  record->black_pawns = static_cast<std::int8_t>(black_pawns);
  // Step 6: a new game position starts a new repetition history, whose
  // first entry is the position itself.
  if (record == &position[0]) {
    repetition_head = 0;
    repetition_list[0] = record->hash_key;
  }
}

// Why a board cannot be played, or nullptr.  The record names one square per
// king, and counts each side's pieces (3 a minor piece, 5 a rook, 9 a queen)
// in eight bits: two kings of one colour, or more pieces than the count can
// hold once every pawn has become a queen, would make it inconsistent at once
// or after a promotion.  (The initial array counts 31 + 8 x 9 = 103.)
static const char* UnplayableBoard(const std::int8_t (&board)[64]) {
  static constexpr int units[8] = {0, 0, 3, 0, 0, 3, 5, 9};
  int kings[2] = {0, 0}, count[2] = {0, 0};
  for (std::int8_t code : board) {
    if (!code) continue;
    const int side = code > 0 ? 0 : 1;
    const int kind = code > 0 ? code : -code;
    if (kind == king) kings[side]++;
    count[side] += kind == pawn ? units[queen] : units[kind];
  }
  static const char* const kings_text[2] = {"more than one white king", "more than one black king"};
  static const char* const count_text[2] = {"too many white pieces", "too many black pieces"};
  for (int side = 0; side < 2; side++) {
    if (kings[side] > 1) return kings_text[side];
    if (count[side] > 127) return count_text[side];
  }
  return nullptr;
}

int SetBoardFromText(const char* text, BoardCounters* counters) {
  std::int8_t board[64] = {};
  const char* p = text;
  // Step 2: the board, rank 8 first.
  while (*p == ' ' || *p == '\t') p++;
  int rank = 7, file = 0, slashes = 0;
  for (; *p; p++) {
    int code = PieceFromLetter(*p);
    if (code) {
      if (file >= 8) {
        Print(0, "more than 8 squares on one rank\n");
        return 0;
      }
      board[rank * 8 + file] = static_cast<std::int8_t>(code);
      file++;
    } else if (*p >= '1' && *p <= '8') {
      file += *p - '0';
      if (file > 8) {
        Print(0, "more than 8 squares on one rank\n");
        return 0;
      }
    } else if (*p == '/' && slashes < 7) {
      slashes++;
      rank--;
      file = 0;
    } else {
      if (*p == '/') p++;
      break;
    }
  }
  // Boards no game can reach and the record cannot hold are refused like an
  // overfull rank: they would stop the program at its first move.
  if (const char* fault = UnplayableBoard(board)) {
    Print(0, "%s\n", fault);
    return 0;
  }
  // Step 3: the side to move.
  while (*p == ' ' || *p == '\t') p++;
  int side = 0;
  if (*p == 'w') {
    side = 1;
    p++;
  } else if (*p == 'b') {
    p++;
  } else {
    Print(0, "side to move is bad\n");
    if (*p) p++;
  }
  // Step 4: castling rights and the en-passant square.  A "-" standing
  // alone is Forsyth-Edwards notation's "none" for either and is passed over;
  // the first two numbers standing alone are its two counters.
  int w_castle = 0, b_castle = 0, enpassant = -1;
  int numbers[2] = {-1, -1}, counted = 0;
  while (*p == ' ' || *p == '\t') p++;
  const char* rights = p;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  for (; *p; p++) {
    if (*p == '-' && (p == rights || blank(p[-1])) && (!p[1] || blank(p[1]))) continue;
    if (*p >= '0' && *p <= '9' && (p == rights || blank(p[-1])) && counted < 2) {
      const char* end = p;
      long value = 0;
      while (*end >= '0' && *end <= '9') {
        if (value < 1000000) value = value * 10 + (*end - '0');
        end++;
      }
      if (!*end || blank(*end)) {
        numbers[counted++] = static_cast<int>(value);
        p = end - 1;
        continue;
      }
    }
    if (*p == 'K')
      w_castle |= 1;
    else if (*p == 'Q')
      w_castle |= 2;
    else if (*p == 'k')
      b_castle |= 1;
    else if (*p == 'q')
      b_castle |= 2;
    else if (*p >= 'a' && *p <= 'h' && p[1] >= '1' && p[1] <= '8') {
      enpassant = (p[1] - '1') * 8 + (*p - 'a');
      p++;
    } else if (*p == ' ' || *p == '\t')
      continue;
    else
      Print(0, "position ok, color/castle/enpassant is bad.\n");
  }
  // Step 5: the new game position.
  BoardState& root = position[0];
  std::memcpy(root.board, board, sizeof board);
  root.w_castle = static_cast<std::int8_t>(w_castle);
  root.b_castle = static_cast<std::int8_t>(b_castle);
  root.enpassant_target = enpassant >= 0 ? set_mask[enpassant] : 0;
  wtm = side;
  SetChessBitBoards(&root);
  // Step 6: the log shows the new position.
  if (log_file) DisplayChessBoard(log_file, root);
  // Step 7: a fresh game history.
  if (!wtm) {
    repetition_list[1] = root.hash_key;
    repetition_head = 1;
  } else {
    repetition_head = 0;
  }
  root.rule_50_moves = 0;
  if (counters) {
    counters->halfmoves = numbers[0];
    counters->move_number = numbers[1];
  }
  return 1;
}

int SetBoard(BoardCounters* counters) {
  char line[80];
  ReadInputLine(line, sizeof line);
  if (input_stream == stdin) {
    if (log_file) fprintf(log_file, "%s\n", line);
  } else {
    Print(0, "%s\n", line);
  }
  return SetBoardFromText(line, counters);
}
