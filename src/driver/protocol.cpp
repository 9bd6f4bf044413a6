// What the two front-end protocols share: the switch from the console's
// habits to a front end's, the line input with its queue for lines that
// arrive while the program thinks, the game as a start position and a list
// of moves, and the moves in the coordinate form front ends use.
//
// A front end speaks in lines.  While no search runs, the protocols read
// them here one by one.  While a search runs, the search's input poll reads
// the first word of a line and hands it to Option(), which in a protocol
// passes it straight to ProtocolCommand(): the rest of the line is read and
// the protocol either obeys at once (a clock report, "isready", a ping while
// pondering), turns the ponder search into the real search (the predicted
// move), or stops the search and queues the line for the protocol's loop.
#include <signal.h>
#include <time.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "driver/driver.h"
#include "moves/moves.h"
#include "search/search.h"

// ---------------------------------------------------------------------------
// Start and end.

void ProtocolBegin(int mode) {
  protocol_mode = mode;
  // Nothing but protocol lines may reach the front end: the console's
  // messages still go to the log (Print writes it whatever the level).
  verbosity_level = -1;
  ics = 0;
  ansi = 0;
  audible_alarm = 0;
  kibitz = whisper = 0;
  show_book = show_extensions = 0;
  trace_level = 0;
  force = 0;
  do_ponder = 0;
  // Front ends measure the wall clock.
  time_type = 1;
  search_depth = search_time_limit = 0;
  search_move = 0;
  if (input_stream != stdin) {
    fclose(input_stream);
    input_stream = stdin;
  }
  // A front end may signal the process group while the program thinks; the
  // protocols end the program through their own words.  SIGTERM stays the
  // way out of a UCI engine a front end gives up on.
  signal(SIGINT, SIG_IGN);
  if (mode == protocol_xboard) signal(SIGTERM, SIG_IGN);
  // Positions from a front end may be played from any move on; the game
  // file keeps them all.
  GameReset();
}

void ProtocolSend(const char* format, ...) {
  static char text[2 * PROTOCOL_LINE_SIZE];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  fputs(text, stdout);
  fflush(stdout);
  if (log_file) {
    fprintf(log_file, "> %s", text);
    fflush(log_file);
  }
}

[[noreturn]] void ProtocolQuit() {
  // "quit" waits for no search: whatever runs is simply left behind.
  thinking = pondering = puzzling = 0;
  analyze_mode = 0;
  OptionValues values{"quit", nullptr, nullptr};
  OptionEnd(values);
  std::exit(0);
}

// Whether the log and game files hold a game worth keeping apart.
static bool game_recorded = false;

void ProtocolNewGame() {
  PredictionReset();
  InitializeHashTables();
  last_mate_score = 0;
  last_search_value = 0;
  last_move_in_book = -100;
  resign_counter = draw_counter = 0;
  std::memset(history_w, 0, sizeof history_w);
  std::memset(history_b, 0, sizeof history_b);
  std::memset(killer_move, 0, sizeof killer_move);
  std::memset(killer_move_count, 0, sizeof killer_move_count);
  if (game_recorded) {
    // Every game its own log and game file, as at the console; when all
    // numbers are taken the files of the last game simply go on.
    int id = FirstFreeLogNumber(log_id + 1);
    if (id) {
      CloseLogFiles();
      OpenLogFiles(id);
    }
    game_recorded = false;
  }
  GameReset();
}

// ---------------------------------------------------------------------------
// Lines.

// Lines waiting to be obeyed, each ended by a newline, oldest first.
static char queue_text[1 << 18];
static int queue_used = 0;

void ProtocolQueue(const char* line) {
  int length = static_cast<int>(std::strlen(line));
  if (queue_used + length + 1 > static_cast<int>(sizeof queue_text)) {
    // Only a front end that floods the program during one search gets here.
    if (log_file) fprintf(log_file, "line dropped, too much input during a search: %s\n", line);
    return;
  }
  std::memcpy(queue_text + queue_used, line, static_cast<std::size_t>(length));
  queue_used += length;
  queue_text[queue_used++] = '\n';
}

void ProtocolQueueFront(const char* line) {
  int length = static_cast<int>(std::strlen(line));
  if (queue_used + length + 1 > static_cast<int>(sizeof queue_text)) return;
  std::memmove(queue_text + length + 1, queue_text, static_cast<std::size_t>(queue_used));
  std::memcpy(queue_text, line, static_cast<std::size_t>(length));
  queue_text[length] = '\n';
  queue_used += length + 1;
}

int ProtocolQueued() { return queue_used > 0; }

int ProtocolReadLine(char* line, int size) {
  if (queue_used > 0) {
    char* end = static_cast<char*>(std::memchr(queue_text, '\n', static_cast<std::size_t>(queue_used)));
    int length = static_cast<int>(end - queue_text);
    int kept = length < size - 1 ? length : size - 1;
    std::memcpy(line, queue_text, static_cast<std::size_t>(kept));
    line[kept] = 0;
    queue_used -= length + 1;
    std::memmove(queue_text, end + 1, static_cast<std::size_t>(queue_used));
    return kept;
  }
  int length = ReadLine(stdin, line, size);
  if (length < 0) return -1;
  if (log_file) fprintf(log_file, "< %s\n", line);
  return length;
}

const char* ProtocolSplit(const char* line, char* word, int size) {
  while (*line == ' ' || *line == '\t') line++;
  int n = 0;
  while (*line && *line != ' ' && *line != '\t') {
    if (n < size - 1) word[n++] = *line;
    line++;
  }
  word[n] = 0;
  while (*line == ' ' || *line == '\t') line++;
  return line;
}

int ProtocolCommand(const char* word) {
  static char rest[PROTOCOL_LINE_SIZE], line[PROTOCOL_LINE_SIZE + TOKEN_SIZE];
  // The poll read the first word; the blank or line end after it is still
  // unread, so the rest of the line follows as it was sent.
  if (ReadLine(stdin, rest, sizeof rest) < 0) rest[0] = 0;
  std::snprintf(line, sizeof line, "%s%s", word, rest);
  if (log_file) fprintf(log_file, "< %s\n", line);
  if (protocol_mode == protocol_xboard)
    XboardDuringSearch(line);
  else
    UciDuringSearch(line);
  return 1;
}

// ---------------------------------------------------------------------------
// The game.

static FenPosition game_start;
static Move game_moves[PROTOCOL_GAME_SIZE];
static int game_length = 0;
// More moves were played than the list holds: the game can no longer be
// replayed, so it can no longer be taken back.
static bool game_overflow = false;

void GameFrom(const FenPosition& fen) {
  game_start = fen;
  game_length = 0;
  game_overflow = false;
  SetGamePosition(fen);
  TrimGameFile(GameLength());
}

void GameReset() {
  FenPosition fen{};
  InitializeChessBoard(&fen.record);
  fen.wtm = 1;
  fen.move_number = 1;
  GameFrom(fen);
}

void GamePlay(Move move) {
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
}

int GameTakeBack(int half_moves) {
  if (game_overflow || half_moves < 0 || half_moves > game_length) return 0;
  int kept = game_length - half_moves;
  SetGamePosition(game_start);
  game_length = 0;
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
  bool overflow;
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
}

void GameRestore() {
  game_start = saved_game.start;
  game_length = 0;
  game_overflow = false;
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

// ---------------------------------------------------------------------------
// Clocks.

void ProtocolClock(long remaining, long increment, int moves_to_go, long overhead) {
  search_time_limit = 0;
  search_depth = 0;
  long usable = remaining - overhead - remaining / 20;
  if (usable < 300) {
    // A few tenths left: a short fixed-depth search answers in milliseconds.
    search_depth = PANIC_DEPTH;
    usable = 0;
  }
  int seconds = static_cast<int>(usable / 1000 > 1000000 ? 1000000 : usable / 1000);
  int bonus = static_cast<int>(increment > 0 ? (increment / 1000 > 3600 ? 3600 : increment / 1000) : 0);
  if (moves_to_go > 0) {
    // The moves in the control, and one more: the last move before the
    // control never spends the whole clock.  With the average rounded up
    // the surplus is never positive, and the time control then plans at
    // most the average per move and never more than three quarters of the
    // clock, however deep the search's trouble.
    int moves = (moves_to_go > 999 ? 999 : moves_to_go) + 1;
    tc_sudden_death = 0;
    tc_moves = tc_moves_remaining = tc_secondary_moves = moves;
    tc_time = tc_time_remaining = tc_secondary_time = seconds;
    tc_increment = 0;
    tc_simple_average_time = (seconds + moves - 1) / moves;
  } else {
    // The rest of the game: a thirtieth of the clock, at most a sixth in
    // trouble.  With an increment, at most half the clock in trouble; the
    // target grows with the increment, which is therefore capped so that
    // the target too stays within half the clock (a quarter of the clock
    // from a minute on, a third below, the whole below ten seconds, where
    // the target is half the increment).
    int cap = seconds >= 60 ? seconds / 4 : seconds >= 10 ? seconds / 3 : seconds;
    if (bonus > cap) bonus = cap;
    tc_sudden_death = 1;
    tc_moves = tc_moves_remaining = tc_secondary_moves = 1000;
    tc_time = tc_time_remaining = tc_secondary_time = seconds;
    tc_increment = bonus;
    tc_simple_average_time = bonus ? bonus : seconds / 30;
  }
}

void ProtocolMoveTime(long time, long overhead) {
  search_depth = 0;
  search_time_limit = 0;
  long usable = time - overhead;
  if (usable >= 1000) {
    // The program's fixed time per move, in whole seconds: a hard limit.
    search_time_limit = static_cast<int>(usable / 1000 > 864000 ? 864000 : usable / 1000);
    return;
  }
  long tenths = usable / 100;
  if (tenths < 2) {
    search_depth = PANIC_DEPTH;
    return;
  }
  // Less than a second: sudden death on a clock that plans a fifth of the
  // time and stops at the whole of it even in trouble.
  tc_sudden_death = 1;
  tc_increment = 0;
  tc_moves = tc_moves_remaining = 1000;
  tc_time_remaining = static_cast<int>(3 * (tenths / 5));
  tc_time = tc_time_remaining;
  tc_simple_average_time = 0;
}

long ProtocolClockNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// ---------------------------------------------------------------------------
// Searches.

void ProtocolCollect(SearchReport& report, int value, long elapsed, long long nodes) {
  report.value = value;
  report.elapsed = elapsed;
  report.nodes = nodes;
  report.depth = pv[1].path_depth > 0 ? pv[1].path_depth : (iteration_depth > 0 ? iteration_depth : 1);
  report.selective_depth = max_search_depth > report.depth ? max_search_depth : report.depth;
  report.from_book = 0;
  // The line is played out on the per-ply records; it ends at the first
  // move that is not legal where it stands.
  report.length = 0;
  position[1] = position[0];
  int side = wtm;
  int length = pv[1].path_length < MAX_PV_LENGTH ? pv[1].path_length : MAX_PV_LENGTH;
  for (int i = 1; i <= length; i++) {
    Move move = pv[1].path[i];
    if (!move || Captured(move) == king || !ValidMove(i, side, move)) break;
    MakeMove(i, move, side);
    const BoardState& p = position[i + 1];
    if (Attacked(side ? p.white_king : p.black_king, i + 1, !side)) break;
    report.line[report.length++] = move;
    side = !side;
  }
  if (report.length == 0) {
    static Move legal[MOVE_LIST_RESERVE];
    if (GameLegalMoves(legal) > 0) report.line[report.length++] = legal[0];
  }
}

void ProtocolLineText(const SearchReport& report, int algebraic, char* text, int size) {
  int used = 0;
  text[0] = 0;
  position[1] = position[0];
  int side = wtm;
  for (int i = 0; i < report.length; i++) {
    Move move = report.line[i];
    const char* word = algebraic ? OutputMove(&move, i + 1, side) : ProtocolMoveText(move);
    int n = std::snprintf(text + used, static_cast<std::size_t>(size - used), "%s%s", i ? " " : "", word);
    if (n < 0 || used + n >= size) {
      text[used] = 0;
      return;
    }
    used += n;
    MakeMove(i + 1, move, side);
    side = !side;
  }
}

void ProtocolLiveLineText(const Variation& line, int algebraic, char* text, int size) {
  // The search's root is position[1] (the game position, or the position
  // after the predicted move while pondering): the line is played on the
  // records after it, which the search no longer needs when it reports.
  int used = 0;
  text[0] = 0;
  int side = root_wtm;
  int length = line.path_length < MAX_PV_LENGTH ? line.path_length : MAX_PV_LENGTH;
  for (int i = 1; i <= length; i++) {
    Move move = line.path[i];
    if (!move || Captured(move) == king || !ValidMove(i, side, move)) break;
    // The word is taken before the move is made: notation reads the
    // position the move is played in.
    const char* word = algebraic ? OutputMove(&move, i, side) : ProtocolMoveText(move);
    char piece[16];
    std::snprintf(piece, sizeof piece, "%s", word);
    MakeMove(i, move, side);
    const BoardState& p = position[i + 1];
    if (Attacked(side ? p.white_king : p.black_king, i + 1, !side)) break;
    int n = std::snprintf(text + used, static_cast<std::size_t>(size - used), "%s%s", i > 1 ? " " : "", piece);
    if (n < 0 || used + n >= size) {
      text[used] = 0;
      return;
    }
    used += n;
    side = !side;
  }
}

void ProtocolSearch(SearchReport& report) {
  long start = ProtocolClockNow();
  position[1] = position[0];
  pv[0].path_length = pv[0].path_depth = 0;
  pv[1].path_length = pv[1].path_depth = 0;
  thinking = 1;
  int value = Iterate(wtm, 1);
  thinking = 0;
  ProtocolCollect(report, value, ProtocolClockNow() - start, nodes_searched);
  report.from_book = nodes_searched == 0 && last_move_in_book == move_number;
}

void ProtocolDeepen(SearchReport& report, const DeepenLimits& limits) {
  const int saved_use_book = use_book, saved_analyze_mode = analyze_mode, saved_depth = search_depth;
  const Move saved_search_move = search_move;
  // A book move is no analysis; nor can the book keep to a list of moves.
  if (!limits.allow_book || limits.move_count > 0) use_book = 0;
  // No clock: the iterations end at their depth.  A search without any
  // limit runs as an analysis, which an input that ends also stops.
  analyze_mode = limits.max_depth <= 0 && limits.max_nodes <= 0 && limits.soft_time <= 0;
  thinking = limits.own_move;
  long start = ProtocolClockNow();
  long long total = 0;
  int deepest = limits.max_depth > 0 && limits.max_depth < MAX_ITERATION_DEPTH ? limits.max_depth : MAX_ITERATION_DEPTH;
  int slots = limits.move_count > 0 ? (limits.move_count < ROOT_LIST_SIZE ? limits.move_count : ROOT_LIST_SIZE) : 1;
  // The line of every root move considered, the start of its next iteration.
  static Variation lines[ROOT_LIST_SIZE];
  for (int s = 0; s < slots; s++) lines[s].path_length = lines[s].path_depth = lines[s].path_hashed = 0;
  bool reported = false;
  for (int depth = 1; depth <= deepest; depth++) {
    int best_slot = -1, best_value = 0;
    bool aborted = false, from_book = false, forced = false;
    for (int s = 0; s < slots; s++) {
      search_move = limits.move_count > 0 ? limits.moves[s] : saved_search_move;
      pv[0] = lines[s];
      pv[1].path_length = pv[1].path_depth = 0;
      position[1] = position[0];
      search_depth = depth;
      int value = Iterate(wtm, 1);
      total += nodes_searched;
      if (abort_search) {
        aborted = true;
        break;
      }
      from_book = nodes_searched == 0 && last_move_in_book == move_number && pv[1].path_length > 0;
      // One legal move or none: Iterate answers without searching.
      forced = pv[1].path_depth == 0 && nodes_searched <= 1;
      lines[s] = pv[1];
      lines[s].path_depth = depth;
      if (best_slot < 0 || value > best_value) {
        best_slot = s;
        best_value = value;
      }
      if (from_book || forced) break;
    }
    if (aborted) {
      // The unfinished iteration may already know a better first move: with
      // one root list the line it found stands, when it found one.
      if (slots == 1 && pv[1].path_length > 0) {
        int depth_done = depth - 1 > 0 ? depth - 1 : 1;
        ProtocolCollect(report, last_search_value, ProtocolClockNow() - start, total);
        report.depth = depth_done;
        reported = true;
      }
      break;
    }
    pv[1] = lines[best_slot];
    ProtocolCollect(report, best_value, ProtocolClockNow() - start, total);
    report.depth = depth;
    report.from_book = from_book;
    reported = true;
    if (limits.each) limits.each(report);
    if (from_book || forced) break;
    if (limits.max_nodes > 0 && total >= limits.max_nodes) break;
    if (limits.soft_time > 0 && ProtocolClockNow() - start >= limits.soft_time / 2) break;
  }
  if (!reported) {
    pv[1].path_length = 0;
    ProtocolCollect(report, last_search_value, ProtocolClockNow() - start, total);
  }
  thinking = 0;
  use_book = saved_use_book;
  analyze_mode = saved_analyze_mode;
  search_depth = saved_depth;
  search_move = saved_search_move;
  // The next search starts afresh.
  pv[0].path_length = pv[0].path_depth = 0;
}
