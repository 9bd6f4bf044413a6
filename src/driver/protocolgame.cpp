// The game of the front-end protocols, as a start position and a list of
// moves, and the moves in the coordinate form front ends use.
#include <cstring>

#include "book/book.h"
#include "common/game.h"
#include "driver/command.h"
#include "driver/fen.h"
#include "driver/protocol.h"
#include "driver/records.h"
#include "moves/moves.h"
#include "search/search.h"

// Whether the log and game files hold a game worth keeping apart.
static bool game_recorded = false;

void ProtocolNewGame() {
  PredictionReset();
  InitializeHashTables();
  last_mate_score = 0;
  last_search_value = 0;
  resign_counter = draw_counter = 0;
  std::memset(history_w, 0, sizeof history_w);
  std::memset(history_b, 0, sizeof history_b);
  std::memset(killer_move, 0, sizeof killer_move);
  std::memset(killer_move_count, 0, sizeof killer_move_count);
  ProtocolNewRecord();
  GameReset();
}

void ProtocolLogOption(int on) {
  front_end_records = on != 0;
  // A game without a move yet is as good as the next one.
  if (!game_recorded) AllowLogFiles(front_end_records);
}

void ProtocolNewRecord() {
  if (game_recorded) {
    // Every game its own log and game file, as at the console, opened when
    // its first move or search comes.
    SuspendLogFiles();
    game_recorded = false;
  }
}

static FenPosition game_start;
static Move game_moves[PROTOCOL_GAME_SIZE];
static int game_length = 0;
// More moves were played than the list holds: the game can no longer be
// replayed, so it can no longer be taken back.
static bool game_overflow = false;
// The game began at the initial position, where the books begin; a set-up
// position is no book game.
static bool game_from_initial = false;

// The game's moves so far went through the books' positions up to
// last_move_in_book: a move, whoever made it, that reaches a position one of
// the books knows moves it on.  The books are looked at while the game is at
// most three moves past it, as long as a search would ask them.
static void FollowBook() {
  if (!game_from_initial || last_move_in_book + 3 < move_number) return;
  std::uint64_t key = BookPositionKey(0, !wtm);
  BookEntry entry;
  bool known = books_file && BookFindKey(books_file, "books.bin", key, &entry);
  if (!known) known = book_file && BookFindKey(book_file, "book.bin", key, &entry);
  if (known) last_move_in_book = move_number;
}

static void StartGame(const FenPosition& fen, bool initial) {
  // The files are the front end's choice, made as each game begins.
  AllowLogFiles(front_end_records);
  game_start = fen;
  game_length = 0;
  game_overflow = false;
  game_from_initial = initial;
  // From the initial position the books are asked from the first move on.
  last_move_in_book = initial ? 0 : -100;
  SetGamePosition(fen);
  // The record keeps the FEN's own half-move clock; the engine's count
  // stops at 100, where the fifty-move rule has its say.
  RecordGameStart(fen.halfmove_clock);
  TrimGameFile(GameLength());
}

void GameFrom(const FenPosition& fen) { StartGame(fen, false); }

void GameReset() {
  FenPosition fen{};
  InitializeChessBoard(&fen.record);
  fen.wtm = 1;
  fen.move_number = 1;
  StartGame(fen, true);
}

void GamePlay(Move move) {
  if (ResumeLogFiles()) ProtocolLogLastLine();
  game_recorded = true;
  if (game_length < PROTOCOL_GAME_SIZE)
    game_moves[game_length++] = move;
  else
    game_overflow = true;
  WriteGameMove(GameLength(), OutputMove(&move, 0, wtm), 1);
  TrimGameFile(GameLength() + 1);
  MakeMoveRoot(move, wtm);
  wtm = !wtm;
  if (wtm) move_number++;
  FollowBook();
}

int GameTakeBack(int half_moves) {
  if (game_overflow || half_moves < 0 || half_moves > game_length) return 0;
  int kept = game_length - half_moves;
  SetGamePosition(game_start);
  game_length = 0;
  last_move_in_book = game_from_initial ? 0 : -100;
  for (int i = 0; i < kept; i++) GamePlay(game_moves[i]);
  TrimGameFile(GameLength());
  return 1;
}

int GameMovesPlayed() { return game_length; }

static struct {
  BoardState root;
  int wtm, move_number, over;
  std::uint64_t repetitions[REPETITION_LIST_SIZE];
  int repetition_head;
  FenPosition start;
  Move moves[PROTOCOL_GAME_SIZE];
  int length;
  bool overflow, from_initial;
} saved_game;

void GameSave() {
  saved_game.root = position[0];
  saved_game.wtm = wtm;
  saved_game.move_number = move_number;
  saved_game.over = over;
  std::memcpy(saved_game.repetitions, repetition_list, sizeof repetition_list);
  saved_game.repetition_head = repetition_head;
  saved_game.start = game_start;
  std::memcpy(saved_game.moves, game_moves, sizeof(Move) * static_cast<std::size_t>(game_length));
  saved_game.length = game_length;
  saved_game.overflow = game_overflow;
  saved_game.from_initial = game_from_initial;
}

void GameRestore() {
  game_start = saved_game.start;
  game_length = 0;
  game_overflow = false;
  game_from_initial = saved_game.from_initial;
  last_move_in_book = game_from_initial ? 0 : -100;
  SetGamePosition(game_start);
  for (int i = 0; i < saved_game.length; i++) GamePlay(saved_game.moves[i]);
  TrimGameFile(GameLength());
  // The replay rebuilt the game file; the rest is put back exactly.
  position[0] = saved_game.root;
  wtm = saved_game.wtm;
  move_number = saved_game.move_number;
  over = saved_game.over;
  std::memcpy(repetition_list, saved_game.repetitions, sizeof repetition_list);
  repetition_head = saved_game.repetition_head;
  game_overflow = saved_game.overflow;
}

static bool KingSafeAfter(Move move, int side) {
  if (Captured(move) == king) return false;
  MakeMove(0, move, side);
  const BoardState& p = position[1];
  return !Attacked(side ? p.white_king : p.black_king, 1, !side);
}

int GameLegalMoves(Move* list) {
  static Move generated[MOVE_LIST_RESERVE];
  const BoardState& p = position[0];
  Move* end = GenerateMoves(0, 1, wtm, ~(wtm ? p.w_occupied : p.b_occupied), 1, generated);
  int n = 0;
  for (Move* m = generated; m < end; m++)
    if (KingSafeAfter(*m, wtm)) list[n++] = *m;
  return n;
}

Move ProtocolParseMove(const char* text) {
  std::size_t length = std::strlen(text);
  if (length < 2 || length > 12 || std::strcmp(text, "0000") == 0) return 0;
  Move move = InputMoveICS(text, 0, wtm, 1);
  if (!move) move = InputMove(text, 0, wtm, 1);
  return move;
}

const char* ProtocolMoveText(Move move) {
  static char text[8];
  if (!move) return "0000";
  std::snprintf(text, sizeof text, "%s", OutputMoveICS(&move));
  for (char* c = text; *c; c++)
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  return text;
}

int GameOutcome() {
  static Move moves[MOVE_LIST_RESERVE];
  const BoardState& p = position[0];
  if (GameLegalMoves(moves) == 0)
    return Attacked(wtm ? p.white_king : p.black_king, 0, !wtm) ? game_checkmate : game_stalemate;
  int rule = RepetitionDraw();
  if (rule == 1) return game_repetition;
  if (rule == 2) return game_fifty_moves;
  // Bare kings, or a single knight or bishop: nobody can mate.
  if (!p.white_pawns && !p.black_pawns && p.white_pieces + p.black_pieces <= 3) return game_material;
  return game_on;
}
