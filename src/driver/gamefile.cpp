// The log file log.NNN and the game file game.NNN, and the ten-character
// slots of the game file.
//
// Half-move k of the game (0 for White's first move) lives in the ten bytes at
// offset 10 k, right-aligned, so the file reads as the game's moves separated
// by blanks.  The file always ends after the last half-move of the game: when
// a game is taken back, the moves beyond are cut off, so that a program that
// is stopped at any moment can be started again with "c" and replay the file
// to exactly the position it left.
//
// A game that began from a set-up position ("setboard", "edit") starts the
// file with a line naming that position, as a game score's FEN tag does:
// «[FEN "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"]», padded with blanks to a whole
// number of slots.  The slots follow it; "read" (and so "c") starts the game
// from that position.
//
// No existing log or game file is ever overwritten: a number is used only
// when neither of its files exists yet.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "common/arguments.h"
#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/fen.h"
#include "driver/records.h"

// The folder of the files: the working folder, unless a front end's option
// names another.
static char directory[RECORD_FOLDER_SIZE] = ".";
int front_end_records = 0;
// Whether the game under way may open files: always at the console; in a
// front end's game when its option was on as the game began.
static bool records_allowed = true;
// Command files read one after another by "input" before the keyboard is
// read again.
static constexpr int max_input_files = 100;

// The bytes before slot 0: the line of the set-up position, or none.
static long header_size = 0;
// Where the game began, when not from the initial position.
static FenPosition game_start;
static bool game_set_up = false;

// The line of moves beyond the game that "reset" took back, kept so that a
// reset forward can replay it: later_moves[i] belongs in slot later_from + i.
static constexpr int max_later_moves = 1000;
static char later_moves[max_later_moves][11];
static int later_count = 0;
static int later_from = 0;

// Whether this run created the open log and game file (not a continued
// game's files), and the number the files wait to be opened under while a
// front end's session has not begun a game (0 when they are open).
static bool files_are_new = false;
static int suspended_id = 0;
// The name of the open game file, empty for a scratch file: a record that is
// rewritten from its start is written whole beside it and renamed over it.
static char game_file_name[RECORD_NAME_SIZE] = "";

static bool Exists(const char* name) {
  struct stat status;
  return stat(name, &status) == 0;
}

const char* RecordFolder() { return directory; }

int SetRecordFolder(const char* folder) {
  if (std::strlen(folder) >= sizeof directory) return 0;
  std::snprintf(directory, sizeof directory, "%s", folder[0] ? folder : ".");
  // "logs/" names the same folder as "logs".
  for (std::size_t n = std::strlen(directory); n > 1 && directory[n - 1] == '/'; n--) directory[n - 1] = 0;
  return 1;
}

void LogFileName(char* name, int size, int id) {
  snprintf(name, static_cast<size_t>(size), "%s/log.%03d", directory, id);
}
void GameFileName(char* name, int size, int id) {
  snprintf(name, static_cast<size_t>(size), "%s/game.%03d", directory, id);
}

int LogNumberInUse(int id) {
  char log_name[RECORD_NAME_SIZE], game_name[RECORD_NAME_SIZE];
  LogFileName(log_name, sizeof log_name, id);
  GameFileName(game_name, sizeof game_name, id);
  return Exists(log_name) || Exists(game_name);
}

int FirstFreeLogNumber(int from, int highest) {
  for (int id = from < 1 ? 1 : from; id <= highest; id++)
    if (!LogNumberInUse(id)) return id;
  return 0;
}

void (*record_notice)(RecordNotice kind, const char* text) = nullptr;

// A notice ends in a newline on standard output; the hook gets it without.
static void Notice(RecordNotice kind, const char* text) {
  if (record_notice)
    record_notice(kind, text);
  else
    printf("%s\n", text);
}

// The game file of the session when no file can be kept: the game can still
// be listed, taken back and saved, it just does not survive the program.
static FILE* ScratchGameFile() {
  FILE* scratch = tmpfile();
  if (!scratch) Notice(notice_scratch_file, "unable to create a scratch game file; moves are not recorded.");
  return scratch;
}

void CloseLogFiles() {
  if (log_file) fclose(log_file);
  if (history_file) fclose(history_file);
  log_file = nullptr;
  history_file = nullptr;
  game_file_name[0] = 0;
}

int OpenLogFiles(int id) {
  if (!records_allowed) {
    // "log files off": the game is kept for this run only.
    RunWithoutLogFiles();
    return 0;
  }
  char log_name[RECORD_NAME_SIZE], game_name[RECORD_NAME_SIZE];
  LogFileName(log_name, sizeof log_name, id);
  GameFileName(game_name, sizeof game_name, id);
  log_id = id;
  // Created, never opened over a file that appeared since the number was
  // chosen.
  log_file = fopen(log_name, "wx");
  LogStart();
  char text[RECORD_NAME_SIZE + 64];
  if (!log_file) {
    snprintf(text, sizeof text, "unable to open log file %s.", log_name);
    Notice(notice_log_file, text);
  }
  history_file = fopen(game_name, "w+x");
  game_file_name[0] = 0;
  if (!history_file) {
    snprintf(text, sizeof text, "unable to open game file %s.", game_name);
    Notice(notice_game_file, text);
    history_file = ScratchGameFile();
  } else {
    std::snprintf(game_file_name, sizeof game_file_name, "%s", game_name);
  }
  files_are_new = log_file && history_file;
  suspended_id = 0;
  // A game going on from a set-up position keeps its starting line.
  header_size = 0;
  if (game_set_up) WriteGameHeader();
  return log_file != nullptr;
}

void RunWithoutLogFiles() {
  // Said unless the files were turned off on purpose.
  if (records_allowed)
    printf("all log numbers 1-%d are in use; no log or game file is written.\n", max_log_id);
  log_file = nullptr;
  history_file = ScratchGameFile();
  game_file_name[0] = 0;
  header_size = 0;
  if (game_set_up) WriteGameHeader();
}

// The set-up position named by the first line of a game file ("[FEN ...]"),
// or 0 when the line is no such name.  The program's own game file is read
// as the program wrote it: "setboard" and "edit" take boards a game score's
// position may not hold (no king, castling rights the pieces do not back).
static int ParseHeader(const char* line, FenPosition& fen, FenTrust trust) {
  if (std::strncmp(line, "[FEN \"", 6) != 0) return 0;
  const char* start = line + 6;
  const char* end = std::strchr(start, '"');
  if (!end || end[1] != ']') return 0;
  char text[128];
  std::snprintf(text, sizeof text, "%.*s", static_cast<int>(end - start), start);
  char error[FEN_ERROR_SIZE];
  return ParseFen(text, fen, error, sizeof error, trust);
}

int ReadGameStart(const char* line, int silent, int own_record) {
  FenPosition fen;
  if (!ParseHeader(line, fen, own_record ? FenTrust::recorded : FenTrust::playable)) {
    if (!silent) printf("the game starts from a position that cannot be read: %s\n", line);
    return 0;
  }
  SetGamePosition(fen);
  RecordGameStart(fen.halfmove_clock);
  return 1;
}

int ReopenLogFiles(int id) {
  char log_name[RECORD_NAME_SIZE], game_name[RECORD_NAME_SIZE];
  LogFileName(log_name, sizeof log_name, id);
  GameFileName(game_name, sizeof game_name, id);
  if (!Exists(log_name)) return 0;
  // The old log is kept and the continued game is written after it.
  FILE* log = fopen(log_name, "a");
  FILE* game = fopen(game_name, "r+");
  if (!log || !game) {
    if (log) fclose(log);
    if (game) fclose(game);
    return 0;
  }
  // A move whose slot was only partly written when the disk filled up or the
  // program was stopped is no move: the game goes on from the one before.
  struct stat status;
  if (fstat(fileno(game), &status) == 0 && status.st_size % 10 > 1 &&
      ftruncate(fileno(game), status.st_size - status.st_size % 10) != 0) {
    printf("unable to repair game file %s.\n", game_name);
  }
  // The line of a set-up position, when the game began from one.
  header_size = 0;
  char line[160];
  if (fgets(line, sizeof line, game) && std::strncmp(line, "[FEN ", 5) == 0) {
    std::size_t length = std::strlen(line);
    FenPosition fen;
    if (line[length - 1] != '\n' || length % 10 != 0 || !ParseHeader(line, fen, FenTrust::recorded)) {
      printf("game file %s does not start with a position that can be read.\n", game_name);
      fclose(log);
      fclose(game);
      return 0;
    }
    header_size = static_cast<long>(length);
  }
  rewind(game);
  later_count = 0;
  files_are_new = false;
  log_id = id;
  log_file = log;
  LogStart();
  history_file = game;
  std::snprintf(game_file_name, sizeof game_file_name, "%s", game_name);
  return 1;
}

int IsOwnRecord(const char* name) {
  struct stat named;
  if (stat(name, &named) != 0) return 0;
  FILE* const own_files[] = {log_file, history_file};
  for (FILE* own : own_files) {
    struct stat open_file;
    if (own && fstat(fileno(own), &open_file) == 0 && open_file.st_dev == named.st_dev &&
        open_file.st_ino == named.st_ino)
      return 1;
  }
  return 0;
}

void RefuseOwnRecord(const char* name) {
  printf("%s is this game's log or game file; it is not read.\n", name);
}

void SuspendLogFiles() {
  if (suspended_id) return;
  int id = log_id;
  // Files this run made that hold no game yet are litter: a front end that
  // only asks the program's name must not leave a pair behind.
  bool litter = files_are_new && log_file && GameRecordEmpty();
  CloseLogFiles();
  files_are_new = false;
  if (litter) {
    char log_name[RECORD_NAME_SIZE], game_name[RECORD_NAME_SIZE];
    LogFileName(log_name, sizeof log_name, id);
    GameFileName(game_name, sizeof game_name, id);
    unlink(log_name);
    unlink(game_name);
  }
  // The search for a free number starts here; files still there are
  // passed over.
  suspended_id = id > 0 ? id : 1;
}

void AllowLogFiles(int allowed) {
  records_allowed = allowed != 0;
  if (!records_allowed) SuspendLogFiles();
}

int ResumeLogFiles() {
  if (!suspended_id || !records_allowed) return 0;
  int id = FirstFreeLogNumber(suspended_id, max_front_end_log_id);
  suspended_id = 0;
  if (id) return OpenLogFiles(id);
  // Every number is taken: the game is kept for this run only.
  char text[128];
  snprintf(text, sizeof text, "all log numbers 1-%d are in use; no log or game file is written.",
           max_front_end_log_id);
  Notice(notice_numbers_used, text);
  history_file = tmpfile();
  game_file_name[0] = 0;
  header_size = 0;
  if (game_set_up) WriteGameHeader();
  return 0;
}

int GameRecordEmpty() {
  if (!history_file) return 1;
  fflush(history_file);
  struct stat status;
  return fstat(fileno(history_file), &status) != 0 || status.st_size == 0;
}

static bool InitialPosition() {
  BoardState initial;
  InitializeChessBoard(&initial);
  return wtm && move_number == 1 && position[0].hash_key == initial.hash_key &&
         std::memcmp(position[0].board, initial.board, sizeof initial.board) == 0 &&
         position[0].w_castle == initial.w_castle && position[0].b_castle == initial.b_castle &&
         !position[0].enpassant_target;
}

// A fresh record of `size` bytes of `text` for the game file: written whole
// into a new file beside it and renamed over it, so that the file on disk is
// at every moment either the old game or the new one.  A scratch file (or a
// folder where no new file can be made) is rewritten in place.
static void ReplaceGameRecord(const char* text, std::size_t size) {
  if (game_file_name[0]) {
    char temporary[RECORD_NAME_SIZE + 8];
    std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", game_file_name);
    int descriptor = mkstemp(temporary);
    FILE* fresh = descriptor >= 0 ? fdopen(descriptor, "w+") : nullptr;
    if (descriptor >= 0 && !fresh) close(descriptor);
    if (fresh) {
      // The new file gets the old one's permissions.
      struct stat status;
      if (fstat(fileno(history_file), &status) == 0) fchmod(fileno(fresh), status.st_mode & 07777);
      bool written = fwrite(text, 1, size, fresh) == size && fflush(fresh) == 0;
      if (written && rename(temporary, game_file_name) == 0) {
        fclose(history_file);
        history_file = fresh;
        return;
      }
      fclose(fresh);
      unlink(temporary);
    }
  }
  if (ftruncate(fileno(history_file), 0) != 0 || fseek(history_file, 0, SEEK_SET) != 0) return;
  fwrite(text, 1, size, history_file);
  fflush(history_file);
}

void WriteGameHeader() {
  if (!history_file || !game_set_up) return;
  char fen[128], line[160];
  FormatFen(game_start.record, game_start.wtm, game_start.move_number, fen, sizeof fen,
            game_start.halfmove_clock);
  int length = std::snprintf(line, sizeof line, "[FEN \"%s\"]", fen);
  // Blanks up to a whole number of slots, the line end last.
  while (length < static_cast<int>(sizeof line) - 2 && (length + 1) % 10 != 0) line[length++] = ' ';
  line[length++] = '\n';
  line[length] = 0;
  header_size = length;
  // The slots before the first move of the set-up position hold no move.
  std::string record(line);
  int first_move = 2 * game_start.move_number - game_start.wtm - 1;
  record.append(10 * static_cast<std::size_t>(first_move), ' ');
  ReplaceGameRecord(record.data(), record.size());
}

void RecordGameStart(int halfmoves) {
  later_count = 0;
  if (InitialPosition() && halfmoves <= 0) {
    game_set_up = false;
    header_size = 0;
    return;
  }
  game_set_up = true;
  game_start.record = position[0];
  game_start.wtm = wtm;
  game_start.move_number = move_number;
  game_start.halfmove_clock =
      halfmoves >= 0 ? halfmoves : (position[0].rule_50_moves < 0 ? 127 : position[0].rule_50_moves);
  WriteGameHeader();
}

void RecordSetUpGame(std::uint64_t key_before, int side_before) {
  if (position[0].hash_key == key_before && wtm == side_before) return;
  RecordGameStart(0);
  TrimGameFile(GameLength());
}

void ForgetGameStart() {
  later_count = 0;
  game_set_up = false;
  header_size = 0;
}

int GameStartFen(char* text, int size) {
  if (!game_set_up) return 0;
  FormatFen(game_start.record, game_start.wtm, game_start.move_number, text, size, game_start.halfmove_clock);
  return 1;
}

// A move as the game file holds it (the program's notation) starts the
// count again when it moves a pawn (its text begins with the file) or
// captures.
static bool IrreversibleText(const char* text) {
  return (text[0] >= 'a' && text[0] <= 'h') || std::strchr(text, 'x') != nullptr;
}

int GameFirstSlot() { return game_set_up ? 2 * game_start.move_number - game_start.wtm - 1 : 0; }

int GameHalfmoveClock() {
  const int engine_count = position[0].rule_50_moves < 0 ? 127 : position[0].rule_50_moves;
  if (!history_file) return engine_count;
  int clock = game_set_up ? game_start.halfmove_clock : 0;
  for (int k = GameFirstSlot(); k < GameLength(); k++) {
    char text[TOKEN_SIZE];
    // A record that does not hold the whole game: the engine's count is the
    // best there is.
    if (!ReadGameMove(k, text, sizeof text)) return engine_count;
    clock = IrreversibleText(text) ? 0 : clock + 1;
  }
  // The engine's counter restarts at least as often as the clock; a record
  // that says otherwise is not the game's.
  return clock >= engine_count ? clock : engine_count;
}

void SetGameStartPosition() {
  if (game_set_up) {
    SetGamePosition(game_start);
    return;
  }
  InitializeChessBoard(&position[0]);
  wtm = 1;
  move_number = 1;
}

void KeepLaterLine(int from, int played) {
  // The moves taken back come before a line kept by an earlier reset, when
  // that line goes on right after them.
  char kept[max_later_moves][11];
  int count = 0;
  // The blank slots before the first move of a set-up position hold none.
  while (from < played && !ReadGameMove(from, kept[0], 11)) from++;
  for (int k = from; k < played && count < max_later_moves; k++) ReadGameMove(k, kept[count++], 11);
  if (later_count && later_from == played)
    for (int i = 0; i < later_count && count < max_later_moves; i++)
      std::memcpy(kept[count++], later_moves[i], 11);
  std::memcpy(later_moves, kept, sizeof kept[0] * static_cast<std::size_t>(count));
  later_count = count;
  later_from = from;
}

int LaterLineMoves(int from) { return later_count && later_from == from ? later_count : 0; }

void RestoreLaterMoves(int from, int count) {
  for (int i = 0; i < count && LaterLineMoves(from + i); i++) {
    char text[11];
    std::memcpy(text, later_moves[0], sizeof text);
    WriteGameMove(from + i, text, 0);
  }
}

int GameLength() { return 2 * move_number - wtm - 1; }

static bool WriteSlot(FILE* file, int half_move, const char* text, int trailing_blank) {
  // A game set up with Black to move starts at slot 1: the slots before the
  // first move are left blank, so that the file still reads as moves.
  long offset = header_size + 10L * half_move;
  if (fseek(file, 0, SEEK_END) == 0) {
    for (long end = ftell(file); end >= 0 && end < offset; end++) fputc(' ', file);
  }
  return fseek(file, offset, SEEK_SET) == 0 && fprintf(file, trailing_blank ? "%10s " : "%10s", text) > 0 &&
         fflush(file) == 0;
}

// The game of a session whose game file can take no more moves: a scratch
// file holding what the game file holds and the move that did not fit, or,
// when no scratch file can take them either (the disk is full), memory.
static FILE* ScratchCopy(FILE* from, int half_move, const char* text, int trailing_blank) {
  static char memory[1 << 16];
  for (int attempt = 0; attempt < 2; attempt++) {
    FILE* scratch = attempt == 0 ? tmpfile() : fmemopen(memory, sizeof memory, "w+");
    if (!scratch) continue;
    // What reached the disk, read past the stream's failed buffer.
    bool ok = true;
    char block[4096];
    off_t at = 0;
    ssize_t got;
    while (ok && (got = pread(fileno(from), block, sizeof block, at)) > 0) {
      ok = fwrite(block, 1, static_cast<std::size_t>(got), scratch) == static_cast<std::size_t>(got);
      at += got;
    }
    if (ok && WriteSlot(scratch, half_move, text, trailing_blank)) return scratch;
    fclose(scratch);
  }
  return nullptr;
}

void WriteGameMove(int half_move, const char* text, int trailing_blank) {
  if (!history_file || half_move < 0) return;
  // The line a reset took back stays available only while the game follows
  // it.
  if (later_count) {
    if (half_move == later_from && std::strcmp(text, later_moves[0]) == 0) {
      later_count--;
      later_from++;
      std::memmove(later_moves, later_moves + 1,
                   sizeof later_moves[0] * static_cast<std::size_t>(later_count));
    } else {
      later_count = 0;
    }
  }
  if (WriteSlot(history_file, half_move, text, trailing_blank)) return;
  // The file takes no more moves (a full disk).  What it holds stays as it
  // is, for "c" to continue from later; the rest of this session's game is
  // kept in a scratch copy, so that it can still be listed, taken back and
  // saved.
  static bool reported = false;
  if (!reported) {
    reported = true;
    printf("unable to write the game file; the game may not be continued later.\n");
  }
  FILE* scratch = ScratchCopy(history_file, half_move, text, trailing_blank);
  if (!scratch) return;
  fclose(history_file);
  history_file = scratch;
  game_file_name[0] = 0;
}

int ReadGameMove(int half_move, char* text, int size) {
  text[0] = 0;
  if (!history_file || half_move < 0) return 0;
  if (fseek(history_file, header_size + 10L * half_move, SEEK_SET) != 0) return 0;
  char slot[11];
  std::size_t got = fread(slot, 1, 10, history_file);
  slot[got] = 0;
  // The slot is the move right-aligned in blanks.
  const char* start = slot;
  while (*start == ' ') start++;
  int length = 0;
  while (start[length] && start[length] != ' ' && length < size - 1) length++;
  std::memcpy(text, start, static_cast<std::size_t>(length));
  text[length] = 0;
  return length > 0;
}

void TrimGameFile(int half_moves) {
  if (!history_file || half_moves < 0) return;
  fflush(history_file);
  struct stat status;
  if (fstat(fileno(history_file), &status) != 0) return;
  // The file may end in the blank that follows the last move.
  long keep = header_size + 10L * half_moves + (half_moves > 0 ? 1 : 0);
  if (status.st_size > keep && ftruncate(fileno(history_file), keep) != 0) return;
  fseek(history_file, 0, SEEK_SET);
}

// The game so far, the slots 0 to GameLength() - 1, read into `moves`; the
// number read.
static constexpr int max_carried_moves = 1000;
static int CarryMoves(char (*moves)[11]) {
  int kept = 0;
  for (int k = 0; k < GameLength() && k < max_carried_moves; k++, kept++) ReadGameMove(k, moves[k], 11);
  return kept;
}

// "log files on|off": whether the console (and server mode) keeps a log and
// a game file for every game.  Off, this run's files that hold no game yet
// are removed, those of a game under way are closed as they are, and the
// game goes on in a scratch record (history, savegame and pgn still have
// it); "new" opens no files either.  On, the next game has its files again
// ("log on" opens them at once).
static int LogFilesSetting(const char* carried) {
  char word[TOKEN_SIZE];
  if (carried)
    std::snprintf(word, sizeof word, "%s", carried);
  else if (ReadLineArgument(word, TOKEN_SIZE) < 0)
    word[0] = 0;
  const bool on = std::strcmp(word, "on") == 0;
  if (!on && std::strcmp(word, "off") != 0) {
    puts("usage:  log files on|off");
    return 1;
  }
  if (on) {
    records_allowed = true;
    Print(0, "log and game files from the next game on.\n");
    return 1;
  }
  if (records_allowed) {
    static char moves[max_carried_moves][11];
    int kept = CarryMoves(moves);
    SuspendLogFiles();
    records_allowed = false;
    RunWithoutLogFiles();
    for (int k = 0; k < kept; k++) WriteGameMove(k, moves[k], 0);
  }
  Print(0, "no log or game files from now on.\n");
  return 1;
}

// "log on": a fresh pair of files under the first free number; the moves of
// the game so far are carried over so that the new game file is complete.
// "log off": no more logging.  "log n": log to log.n from now on, after
// whatever that file already holds.  "log limit kB": the most a game's log
// takes (0: no limit).
int OptionLog(OptionValues& values) {
  char value[TOKEN_SIZE], rest[TOKEN_SIZE];
  int more;
  OptionGet(values.equals_value, values.slash_value, rest, value, more);
  if (std::strcmp(value, "limit") == 0) {
    char amount[TOKEN_SIZE];
    if (more)
      std::snprintf(amount, sizeof amount, "%s", rest);
    else if (ReadLineArgument(amount, TOKEN_SIZE) < 0)
      amount[0] = 0;
    int kilobytes = 0;
    if (!WholeNumber(amount, &kilobytes) || kilobytes < 0) {
      puts("usage:  log limit kB   (0: no limit)");
      return 1;
    }
    log_limit = 1024LL * kilobytes;
    if (kilobytes)
      Print(0, "log limit set to %d kB a game.\n", kilobytes);
    else
      Print(0, "log limit off.\n");
    LogCheck();
    return 1;
  }
  if (std::strcmp(value, "files") == 0) return LogFilesSetting(more ? rest : nullptr);
  if (std::strcmp(value, "on") == 0) {
    // Asked for, the files are made again.
    records_allowed = true;
    int id = FirstFreeLogNumber(1);
    if (!id) {
      printf("all log numbers 1-%d are in use; logging unchanged.\n", max_log_id);
      return 1;
    }
    static char moves[max_carried_moves][11];
    int kept = CarryMoves(moves);
    CloseLogFiles();
    OpenLogFiles(id);
    for (int k = 0; k < kept; k++) WriteGameMove(k, moves[k], 0);
    return 1;
  }
  if (std::strcmp(value, "off") == 0) {
    if (log_file) fclose(log_file);
    log_file = nullptr;
    return 1;
  }
  char* end = nullptr;
  long id = std::strtol(value, &end, 10);
  if (end == value || *end || id < 1 || id > 999) {
    puts("usage:  log on|off|n");
    return 1;
  }
  char name[RECORD_NAME_SIZE];
  LogFileName(name, sizeof name, static_cast<int>(id));
  if (log_file) fclose(log_file);
  log_id = static_cast<int>(id);
  log_file = fopen(name, "a");
  LogStart();
  if (!log_file) printf("unable to open log file %s.\n", name);
  return 1;
}

// "input file [title]": read commands from a file, optionally from the first
// record whose title contains the given text.
int OptionInput(OptionValues& values) {
  if (Busy()) return 2;
  char name[TOKEN_SIZE], title[TOKEN_SIZE] = "", rest[TOKEN_SIZE];
  int more;
  bool carried = values.slash_value || values.equals_value;
  bool from_slash = values.slash_value != nullptr;
  OptionGet(values.equals_value, values.slash_value, rest, name, more);
  if (carried) {
    // A name carried in the word ("input=suite", as on the command line)
    // carries its title too, after ';' ("input=suite;wac") or after '='
    // ("input/suite=wac"); nothing is read from the keyboard for it.
    if (more) {
      std::snprintf(title, sizeof title, "%s", rest);
    } else if (from_slash && values.equals_value) {
      std::snprintf(title, sizeof title, "%s", values.equals_value);
      values.equals_value = nullptr;
    }
  } else if (InputBlankTest()) {
    ReadInputToken(title, sizeof title);
  }
  if (IsOwnRecord(name)) {
    RefuseOwnRecord(name);
    return 1;
  }
  // Command files that hand over to one another without the keyboard in
  // between are counted: a file that names itself, or two that name each
  // other, would otherwise be read for ever.
  static int handed_over = 0;
  handed_over = input_stream == stdin ? 0 : handed_over + 1;
  // There is one command file at a time; one being read is finished with.
  if (input_stream != stdin) fclose(input_stream);
  input_stream = stdin;
  if (handed_over >= max_input_files) {
    printf("more than %d command files in a row; commands come from the keyboard again.\n", max_input_files);
    return 1;
  }
  FILE* file = OpenTextFile(name);
  if (!file) {
    if (errno != EISDIR && errno != ENODEV) puts("file does not exist.");
    return 1;
  }
  input_stream = file;
  if (title[0]) {
    char word[TOKEN_SIZE];
    while (ReadInputToken(word, sizeof word) >= 0) {
      if (std::strcmp(word, "title") != 0) continue;
      if (ReadInputToken(word, sizeof word) < 0) break;
      if (std::strstr(word, title)) {
        printf("title %s", word);
        break;
      }
    }
  }
  return 1;
}
