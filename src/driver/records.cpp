// The game as a record: a new game, taking it back to a move, replacing the
// last move, replaying moves from a file or the keyboard, listing it and
// writing it out as a game score.  The moves themselves live in the game
// file (gamefile.cpp); position[0], wtm and move_number always describe the
// half-move about to be played.
#include "driver/records.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "common/game.h"
#include "common/input.h"
#include "common/wholefile.h"
#include "driver/command.h"
#include "driver/protocol.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

// A turn given up, in the slot of the move it stands for.
static constexpr const char* pass_text = "--";

// The side to move has just played: hand the move to the other side.
static void NextHalfMove() {
  wtm = !wtm;
  if (wtm) move_number++;
}

int IsPassText(const char* text) { return std::strcmp(text, pass_text) == 0; }

// The game position with the other side to move and no en-passant capture
// left over; its repetition history starts again (even slots hold
// positions with White to move).
static void TurnTheBoard(int side) {
  BoardState& p = position[0];
  if (p.enpassant_target) {
    p.hash_key ^= enpassant_random[FirstOne(p.enpassant_target)];
    p.enpassant_target = 0;
  }
  wtm = side;
  if (wtm) {
    repetition_head = 0;
  } else {
    repetition_list[0] = 0;
    repetition_head = 1;
  }
  repetition_list[repetition_head] = p.hash_key;
  over = 0;
}

void PassTurn() {
  if (position[0].rule_50_moves >= 0 && position[0].rule_50_moves < 127) position[0].rule_50_moves++;
  const int number = wtm ? move_number : move_number + 1;
  TurnTheBoard(!wtm);
  move_number = number;
}

void SetSideToMove(int side) {
  if (side == wtm) return;
  if (GameLength() <= GameFirstSlot()) {
    // Nothing has been played yet: the game starts with the other side to
    // move.
    const int clock = GameHalfmoveClock();
    TurnTheBoard(side);
    RecordGameStart(clock);
    TrimGameFile(GameLength());
    return;
  }
  // Later the side to move gives up its turn, and the record says so.
  WriteGameMove(GameLength(), pass_text, 0);
  TrimGameFile(GameLength() + 1);
  PassTurn();
}

// "new": the starting position, empty tables, and a fresh pair of files under
// the next free number (the finished game's files are kept as they are).
int OptionNew(OptionValues&) {
  // A new game replaces the position a running search stands on.
  if (Busy()) return 2;
  PredictionReset();
  InitializeChessBoard(&position[0]);
  InitializeHashTables();
  wtm = 1;
  move_number = 1;
  over = 0;
  ForgetGameStart();
  int id = FirstFreeLogNumber(log_id + 1);
  CloseLogFiles();
  if (id)
    OpenLogFiles(id);
  else
    RunWithoutLogFiles();
  return 1;
}

// Replays the first `count` half-moves of the game file from the start of
// the game.  Stops at the end of the record or at a move that is not legal;
// the record is cut there unless it is to stay as it is for now.
static void ReplayGame(int count, bool cut = true) {
  SetGameStartPosition();
  for (int k = GameLength(); k < count; k++) {
    char text[TOKEN_SIZE];
    if (!ReadGameMove(k, text, sizeof text)) break;
    if (IsPassText(text)) {
      PassTurn();
      continue;
    }
    Move move = InputMove(text, 0, wtm, 0);
    if (!move) {
      printf("ERROR!  move %s is illegal\n", text);
      break;
    }
    MakeMoveRoot(move, wtm);
    NextHalfMove();
  }
  if (cut) TrimGameFile(GameLength());
}

// Back to move n with the same side to move; the record is cut there unless
// it is to stay whole for now ("force" waiting for the move that replaces
// the last one).
static void ResetGame(int n, bool cut) {
  PredictionReset();
  last_mate_score = 0;
  over = 0;
  // Half-moves that lead to move n with the side to move unchanged; a number
  // beyond the game replays all of it.
  long count = 2L * n - wtm - 1;
  int played = GameLength();
  if (count < 0) count = 0;
  if (count < played) {
    // The moves taken back stay at hand for a reset forward.
    KeepLaterLine(static_cast<int>(count), played);
  } else if (count > played) {
    // Forward: as far as the line that was taken back goes.
    long wanted = count - played;
    int kept = LaterLineMoves(played);
    int restored = wanted < kept ? static_cast<int>(wanted) : kept;
    RestoreLaterMoves(played, restored);
    played += restored;
  }
  ReplayGame(count > played ? played : static_cast<int>(count), cut);
  // The phase is judged on the root of the coming search.
  position[1] = position[0];
  root_wtm = wtm;
  Phase();
  last_move_in_book = move_number;
}

// "reset n": back to move n with the same side to move.
int OptionReset(OptionValues& values) {
  if (Busy()) return 2;
  int n;
  if (!NumberSetting(values, "reset n", &n)) return 1;
  if (n == 0) {
    // The position stays and is counted as move 1 from now on: the game
    // starts here.
    PredictionReset();
    last_mate_score = 0;
    over = 0;
    if (move_number == 1) return 1;
    const int clock = GameHalfmoveClock();
    move_number = 1;
    RecordGameStart(clock);
    TrimGameFile(GameLength());
    return 1;
  }
  ResetGame(n, true);
  return 1;
}

// "read [file]" replays moves into a new game; "reada [file]" appends them
// to the game.  Without a file the moves come from the command input.
static int ReadMoves(OptionValues& values, bool append, bool own_game = false) {
  if (Busy()) return 2;
  char name[TOKEN_SIZE] = "";
  if (values.equals_value || values.slash_value) {
    std::snprintf(name, sizeof name, "%s", values.slash_value ? values.slash_value : values.equals_value);
    values.equals_value = values.slash_value = nullptr;
  } else if (InputBlankTest()) {
    ReadInputToken(name, sizeof name);
  }
  // Only the game being continued is replayed from its own file.
  if (name[0] && !own_game && IsOwnRecord(name)) {
    RefuseOwnRecord(name);
    return 1;
  }
  PredictionReset();
  FILE* source = input_stream;
  if (name[0]) {
    source = OpenTextFile(name);
    if (!source) {
      if (errno != EISDIR && errno != ENODEV) printf("file %s does not exist.\n", name);
      return 1;
    }
  }
  bool keyboard = source == stdin;
  if (keyboard) puts("type \"exit\" to terminate.");
  if (!append) {
    InitializeChessBoard(&position[0]);
    wtm = 1;
    move_number = 1;
    over = 0;
    ForgetGameStart();
    // The record is the new game from now on, move by move; the game being
    // continued is read from the record itself, which it writes again.
    if (!own_game) TrimGameFile(0);
  }
  bool at_end = false;
  bool moved = false;
  for (;;) {
    if (keyboard) {
      printf(wtm ? "read.White(%d): " : "read.Black(%d): ", move_number);
      fflush(stdout);
    }
    char token[TOKEN_SIZE];
    if (ReadToken(source, token, sizeof token) < 0) {
      at_end = true;
      break;
    }
    // A game from a set-up position names it first (a game score's FEN tag,
    // or the first line of a game file); a game that cannot be set up is
    // not replayed at all, never from another position.
    if (std::strcmp(token, "[FEN") == 0 && !append && !moved) {
      char line[INPUT_SIZE];
      int length = std::snprintf(line, sizeof line, "%s", token);
      ReadLine(source, line + length, static_cast<int>(sizeof line) - length);
      if (!ReadGameStart(line, 0, own_game)) break;
      continue;
    }
    // A turn given up, as game scores and the game file write it.
    if (IsPassText(token)) {
      if (!keyboard) printf("%s ", pass_text);
      WriteGameMove(GameLength(), pass_text, 0);
      PassTurn();
      moved = true;
      continue;
    }
    // Move numbers, results and comments are passed over.
    if (!std::isalpha(static_cast<unsigned char>(token[0]))) continue;
    if (std::strcmp(token, "exit") == 0) break;
    Move move = InputMove(token, 0, wtm, 1);
    if (!move) {
      if (keyboard) puts("illegal move.");
      continue;
    }
    const char* text = OutputMove(&move, 0, wtm);
    if (!keyboard) {
      printf("%s ", text);
      if (!wtm && move_number % 8 == 0) printf("\n");
    }
    WriteGameMove(GameLength(), text, 0);
    MakeMoveRoot(move, wtm);
    NextHalfMove();
    moved = true;
  }
  // The moves written above end the game; whatever an earlier, longer game
  // left behind them is cut off only now, because the source may be the game
  // file itself (a game being continued).
  TrimGameFile(GameLength());
  if (source != input_stream) {
    putchar('\n');
    fclose(source);
  } else if (at_end && source != stdin) {
    // The moves were the rest of a command file: it is used up, and the
    // commands come from the keyboard again.
    fclose(source);
    input_stream = stdin;
  }
  return 1;
}

int OptionRead(OptionValues& values) { return ReadMoves(values, false); }

void ReplayGameFile(int id) {
  char name[TOKEN_SIZE];
  GameFileName(name, sizeof name, id);
  OptionValues values{name, name, nullptr};
  ReadMoves(values, false, true);
}
int OptionReada(OptionValues& values) { return ReadMoves(values, true); }

// "force move": take back the last half-move and play this one instead.  From
// a chess server the word only stops the program from replying.
int OptionForce(OptionValues& values) {
  if (ics) {
    PredictionReset();
    force = 1;
    return 1;
  }
  if (Busy()) return 2;
  PredictionReset();
  // The blank slots before the first move of a set-up position hold none.
  if (GameLength() <= GameFirstSlot()) {
    puts("no move to replace.");
    return 1;
  }
  int saved = move_number;
  int played = GameLength();
  char replaced[TOKEN_SIZE];
  ReadGameMove(played - 1, replaced, sizeof replaced);
  int n = wtm ? move_number - 1 : move_number;
  // Taken back on the board only: until the new move is there, the record
  // keeps the move it replaces (a program stopped at the prompt below
  // leaves the game as it was).
  wtm = !wtm;
  ResetGame(n, false);
  bool carried = values.slash_value || values.equals_value;
  if (!carried && !InputBlankTest() && input_stream == stdin) {
    printf(wtm ? "force.White(%d): " : "force.Black(%d): ", n);
    fflush(stdout);
  }
  char text[TOKEN_SIZE], rest[TOKEN_SIZE];
  int more;
  OptionGet(values.equals_value, values.slash_value, rest, text, more);
  Move move = InputMove(text, 0, wtm, 1);
  if (move) {
    const char* written = OutputMove(&move, 0, wtm);
    if (input_stream != stdin) puts(written);
    // The replaced move goes, and the new one takes its slot.
    TrimGameFile(2 * n - wtm - 1);
    WriteGameMove(2 * n - wtm - 1, written, 0);
    TrimGameFile(2 * n - wtm);
    MakeMoveRoot(move, wtm);
    pv[0].path_length = 0;
    pv[0].path_depth = 0;
    move_number = saved;
    wtm = !wtm;
  } else {
    if (input_stream == stdin) puts("illegal move.");
    // The game is exactly as before.
    WriteGameMove(played - 1, replaced, 0);
    ReplayGame(played);
  }
  return 1;
}

int OptionHistory(OptionValues&) {
  puts("    white       black");
  int played = GameLength();
  // A game set up at a later move begins with that move's line.
  for (int k = GameFirstSlot() & ~1; k < played; k++) {
    char text[TOKEN_SIZE];
    ReadGameMove(k, text, sizeof text);
    if (k % 2 == 0) printf("%3d", k / 2 + 1);
    printf("  %-10s", text);
    if (k % 2 == 1) putchar('\n');
  }
  if (!wtm) puts("  ...");
  return 1;
}

int HumanSide() { return over ? !wtm : wtm; }

// The result of a game that ended on the board, for the end of a game score;
// none while the game goes on (or while a search uses the position records
// the test needs).
static const char* FinishedResult() {
  if (Busy()) return nullptr;
  switch (GameOutcome()) {
    case game_checkmate: return wtm ? "0-1" : "1-0";
    case game_stalemate: return "1/2-1/2";
    default: return nullptr;
  }
}

int OptionSavegame(OptionValues& values) {
  FILE* out = stdout;
  char name[TOKEN_SIZE];
  OptionalArgument(values, name);
  if (name[0]) {
    // The game score replaces the file whole, or not at all.
    out = WholeFileOpen(name);
    if (!out) {
      if (whole_file_reason[0])
        printf("%s\n", whole_file_reason);
      else
        printf("unable to open %s for write.\n", name);
      return 1;
    }
  }
  // The program plays the other side of the one it waits for.
  fprintf(out, HumanSide() ? "[ human vs Pellik ]\n" : "[ Pellik vs human ]\n");
  char line[256] = "";
  int played = GameLength();
  for (int k = GameFirstSlot() & ~1; k < played; k++) {
    char text[TOKEN_SIZE];
    ReadGameMove(k, text, sizeof text);
    std::size_t length = std::strlen(line);
    if (k % 2 == 0)
      std::snprintf(line + length, sizeof line - length, "%d. %s ", k / 2 + 1, text);
    else
      std::snprintf(line + length, sizeof line - length, "%s ", text);
    if (std::strlen(line) > 59) {
      fprintf(out, "%s\n", line);
      line[0] = 0;
    }
  }
  if (const char* result = FinishedResult()) {
    std::size_t length = std::strlen(line);
    std::snprintf(line + length, sizeof line - length, "%s", result);
  }
  if (line[0]) fprintf(out, "%s\n", line);
  // A full disk must not pass for a saved game.
  if (out != stdout && !WholeFileCommit(out)) printf("unable to write %s.\n", name);
  return 1;
}
