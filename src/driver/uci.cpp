// The Universal Chess Interface: the program as an engine of the front ends
// and match runners that speak UCI (cutechess, Arena, Scid, fastchess,
// lichess-bot, ...).
//
// The front end owns the game and sends it whole with every "position";
// "go" starts a search under the clocks it reports and ends in exactly one
// "bestmove", which for "go infinite" and "go ponder" waits for "stop" (or
// "ponderhit").  "isready" is answered at once, during a search too.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/game.h"
#include "common/input.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/fen.h"
#include "driver/loop.h"
#include "driver/protocol.h"
#include "driver/records.h"
#include "driver/start.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

// The options.
// Milliseconds kept back on every move for the front end, beside the delay
// learnt from its clocks.
static long move_overhead = 10;
static int hash_megabytes = 16;
static bool ponder_option = false;
static bool analyse_mode_option = false;

// The "go" in progress.
static bool go_ponder = false;
static bool stop_requested = false;
static bool ponderhit_received = false;

// ---------------------------------------------------------------------------
// Reports.

static void ScoreText(int value, char* text, int size) {
  if (value > MATE_BOUND)
    std::snprintf(text, static_cast<std::size_t>(size), "mate %d", (MATE - value + 1) / 2);
  else if (value < -MATE_BOUND)
    std::snprintf(text, static_cast<std::size_t>(size), "mate -%d", (MATE + value) / 2);
  else
    std::snprintf(text, static_cast<std::size_t>(size), "cp %d", value / 10);
}

static void Info(const SearchReport& report) {
  static char line[2048];
  char score[32];
  ProtocolLineText(report, 0, line, sizeof line);
  ScoreText(report.value, score, sizeof score);
  long elapsed = report.elapsed > 0 ? report.elapsed : 0;
  long long nps = report.nodes * 1000 / (elapsed > 0 ? elapsed : 1);
  if (report.from_book) ProtocolSend("info string book move\n");
  char rank[24] = "";
  if (report.multipv > 0) std::snprintf(rank, sizeof rank, " multipv %d", report.multipv);
  ProtocolSend("info depth %d seldepth %d%s score %s nodes %lld nps %lld time %ld pv %s\n", report.depth,
               report.selective_depth, rank, score, report.nodes, nps, elapsed, line);
}

// When the "go" in progress began, in milliseconds.
static long live_start = 0;

// The search's own reports while it runs on the clock: a new best move, and
// the end of every iteration.
static void LiveInfo(int depth, int value, int, std::uint64_t nodes, const Variation& line) {
  static char text[2048];
  if (puzzling) return;
  ProtocolLiveLineText(line, 0, text, sizeof text);
  if (!text[0]) return;
  char score[32];
  ScoreText(value, score, sizeof score);
  long elapsed = ProtocolClockNow() - live_start;
  if (elapsed < 0) elapsed = 0;
  auto count = static_cast<unsigned long long>(nodes);
  unsigned long long nps = count * 1000 / static_cast<unsigned long long>(elapsed > 0 ? elapsed : 1);
  int selective = max_search_depth > depth ? max_search_depth : depth;
  ProtocolSend("info depth %d seldepth %d score %s nodes %llu nps %llu time %ld pv %s\n", depth, selective,
               score, count, nps, elapsed, text);
}

static void Identify() {
  ProtocolSend("id name Pellik %s\n", version);
  ProtocolSend("id author the Pellik authors\n");
  ProtocolSend("option name Hash type spin default 16 min 1 max 1024\n");
  ProtocolSend("option name Clear Hash type button\n");
  ProtocolSend("option name Ponder type check default false\n");
  ProtocolSend("option name OwnBook type check default true\n");
  ProtocolSend("option name Move Overhead type spin default 10 min 0 max 5000\n");
  ProtocolSend("option name Threads type spin default 1 min 1 max 1\n");
  ProtocolSend("option name MultiPV type spin default 1 min 1 max %d\n", MOST_LINES);
  ProtocolSend("option name UCI_AnalyseMode type check default false\n");
  ProtocolSend("option name Selective type check default false\n");
  ProtocolSend("option name Tuned type check default false\n");
  ProtocolSend("option name Log type check default false\n");
  ProtocolSend("option name Log Folder type string default .\n");
  ProtocolSend("option name Log Limit type spin default %lld min 1 max %lld\n", DEFAULT_LOG_LIMIT / 1024,
               MOST_LOG_KILOBYTES);
  ProtocolSend("uciok\n");
}

// ---------------------------------------------------------------------------
// Options.

// The transposition tables for a number of megabytes: two tables of 16-byte
// entries, each a power of two.
// The tables are claimed and cleared here, not on the first move's clock;
// with `report` a set-up long enough to notice is reported.
static void SetHash(int megabytes, bool report) {
  int log_size = 0;
  while (log_size < 30 && (std::int64_t{32} << (log_size + 1)) <= std::int64_t{megabytes} << 20) log_size++;
  if (AllocateTranspositionTables(log_size) == 1) {
    hash_megabytes = megabytes;
    if (report && trans_set_up_microseconds >= TRANS_SET_UP_NOTICEABLE)
      ProtocolSend("info string hash %d MB set up in %lld ms\n", megabytes,
                   (trans_set_up_microseconds + 500) / 1000);
  } else {
    ProtocolSend("info string not enough memory for %d MB of hash\n", megabytes);
  }
}

static bool SameWords(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// A check option's value: 1 true, 0 false, -1 neither (said as an error).
static int Check(const char* name, const char* value) {
  if (SameWords(value, "true")) return 1;
  if (SameWords(value, "false")) return 0;
  ProtocolSend("info string error: %s takes true or false, not \"%s\"; unchanged\n", name, value);
  return -1;
}

// A spin option's value within [low, high]: out of range it is held there,
// and one that is no number leaves the option as it was (-1); both said.
static long long Spin(const char* name, const char* value, long long low, long long high) {
  char* end = nullptr;
  errno = 0;
  long long number = std::strtoll(value, &end, 10);
  if (!value[0] || *end || end == value) {
    ProtocolSend("info string error: %s takes a number from %lld to %lld, not \"%s\"; unchanged\n", name, low,
                 high, value);
    return -1;
  }
  if (errno == ERANGE || number < low || number > high) {
    long long held = errno == ERANGE ? (value[0] == '-' ? low : high) : std::clamp(number, low, high);
    ProtocolSend("info string error: %s %s is out of range %lld to %lld; set to %lld\n", name, value, low,
                 high, held);
    return held;
  }
  return number;
}

// "setoption name <name> [value <value>]"; names may have blanks.
static void SetOption(const char* text) {
  char word[TOKEN_SIZE];
  const char* rest = ProtocolSplit(text, word, sizeof word);
  if (std::strcmp(word, "name") != 0) {
    ProtocolSend("info string setoption needs a name\n");
    return;
  }
  // A value as long as a folder's name can be (a longer one is cut, and
  // refused as too long).
  char name[256] = "", value[RECORD_FOLDER_SIZE + 1] = "";
  const char* found = std::strstr(rest, " value ");
  if (found) {
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(found - rest), rest);
    std::snprintf(value, sizeof value, "%s", found + 7);
  } else if (std::strncmp(rest, "value ", 6) == 0) {
    std::snprintf(value, sizeof value, "%s", rest + 6);
  } else {
    std::snprintf(name, sizeof name, "%s", rest);
  }
  // Blanks that trail the name or the value are no part of them.
  for (char* s : {name, value}) {
    std::size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = 0;
  }
  if (SameWords(name, "Hash")) {
    long long megabytes = Spin("Hash", value, 1, 1024);
    if (megabytes > 0) SetHash(static_cast<int>(megabytes), true);
  } else if (SameWords(name, "Clear Hash")) {
    InitializeHashTables();
  } else if (SameWords(name, "Ponder")) {
    if (int on = Check("Ponder", value); on >= 0) ponder_option = on;
  } else if (SameWords(name, "OwnBook")) {
    if (int on = Check("OwnBook", value); on >= 0) use_book = on;
  } else if (SameWords(name, "Move Overhead")) {
    if (long long ms = Spin("Move Overhead", value, 0, 5000); ms >= 0) move_overhead = static_cast<long>(ms);
  } else if (SameWords(name, "UCI_AnalyseMode")) {
    if (int on = Check("UCI_AnalyseMode", value); on >= 0) analyse_mode_option = on;
  } else if (SameWords(name, "Selective")) {
    if (int on = Check("Selective", value); on >= 0) selective_search = on;
  } else if (SameWords(name, "Tuned")) {
    if (int on = Check("Tuned", value); on >= 0) weights_in_force = on ? WeightSet::tuned : WeightSet::design;
  } else if (SameWords(name, "MultiPV")) {
    if (long long lines = Spin("MultiPV", value, 1, MOST_LINES); lines > 0)
      multipv_lines = static_cast<int>(lines);
  } else if (SameWords(name, "Log")) {
    if (int on = Check("Log", value); on >= 0) ProtocolLogOption(on);
  } else if (SameWords(name, "Log Folder")) {
    if (!SetRecordFolder(value)) ProtocolSend("info string error: Log Folder is too long; unchanged\n");
  } else if (SameWords(name, "Log Limit")) {
    if (long long kilobytes = Spin("Log Limit", value, 1, MOST_LOG_KILOBYTES); kilobytes > 0)
      log_limit = kilobytes * 1024;
  } else if (SameWords(name, "Threads")) {
    if (std::strcmp(value, "1") != 0) ProtocolSend("info string %s stays 1\n", name);
  } else {
    ProtocolSend("info string unknown option %s\n", name);
  }
}

// ---------------------------------------------------------------------------
// Positions.

// The start and the moves of the last "position", as sent.
static std::string last_start, last_moves;

// The words of a list of moves.
static std::vector<std::string> MoveWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of(" \t", at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Whether a "position" begins another game than the last one did: another
// start, or more than the last two half-moves of the last game undone.  A
// front end that never says "ucinewgame" still gets a pair of files a game.
static bool AnotherGame(const std::string& start, const std::string& moves) {
  bool no_game_yet = last_start.empty();
  bool other_start = start != last_start;
  std::vector<std::string> before = MoveWords(last_moves), now = MoveWords(moves);
  last_start = start;
  last_moves = moves;
  if (no_game_yet) return false;
  if (other_start) return true;
  std::size_t common = 0;
  while (common < before.size() && common < now.size() && before[common] == now[common]) common++;
  return before.size() - common > 2;
}

// "position startpos|fen <fen> [moves m1 m2 ...]".  A bad FEN leaves the
// position as it was; the moves are played up to the first illegal one.
static void Position(const char* text) {
  char word[TOKEN_SIZE];
  const char* rest = ProtocolSplit(text, word, sizeof word);
  FenPosition fen;
  std::string fen_start;
  const bool startpos = !std::strcmp(word, "startpos");
  if (startpos) {
    // The initial position, where the books begin.
  } else if (!std::strcmp(word, "fen")) {
    const char* moves = std::strstr(rest, " moves");
    int length = moves ? static_cast<int>(moves - rest) : static_cast<int>(std::strlen(rest));
    char fen_text[256];
    char error[FEN_ERROR_SIZE];
    if (length >= static_cast<int>(sizeof fen_text)) {
      ProtocolSend("info string error: the position is too long\n");
      return;
    }
    std::snprintf(fen_text, sizeof fen_text, "%.*s", length, rest);
    fen_start = fen_text;
    if (!ParseFen(fen_text, fen, error, sizeof error)) {
      ProtocolSend("info string error: bad FEN (%s); the position is unchanged\n", error);
      return;
    }
    rest += length;
    while (*rest == ' ') rest++;
  } else {
    ProtocolSend("info string error: position needs startpos or fen\n");
    return;
  }
  const char* moves = ProtocolSplit(rest, word, sizeof word);
  if (word[0] && std::strcmp(word, "moves") != 0) {
    ProtocolSend("info string error: unexpected %s in position\n", word);
    return;
  }
  if (AnotherGame(startpos ? "startpos" : fen_start, moves)) ProtocolNewRecord();
  if (startpos)
    GameReset();
  else
    GameFrom(fen);
  while (*moves) {
    moves = ProtocolSplit(moves, word, sizeof word);
    if (!word[0]) break;
    Move move = ProtocolParseMove(word);
    if (!move) {
      // The front end's game went where the program cannot follow: the
      // position it can follow is the one up to the last legal move.
      int played = GameMovesPlayed();
      if (played > 0)
        ProtocolSend(
            "info string error: illegal move %s; the position is the one after the %d moves before it\n",
            word, played);
      else
        ProtocolSend("info string error: illegal move %s; the position is the one before it\n", word);
      break;
    }
    GamePlay(move);
  }
  PredictionReset();
}

// ---------------------------------------------------------------------------
// Searching.

// Waits, after a search of "go infinite" or "go ponder" that ended by
// itself, for the word that asks for its move.
static void AwaitStop() {
  static char line[PROTOCOL_LINE_SIZE];
  for (;;) {
    int length = ProtocolReadLine(line, sizeof line);
    if (length < 0) return;
    char word[TOKEN_SIZE];
    const char* rest = ProtocolSplit(line, word, sizeof word);
    if (!std::strcmp(word, "isready")) {
      ProtocolSend("readyok\n");
    } else if (!std::strcmp(word, "stop")) {
      return;
    } else if (!std::strcmp(word, "ponderhit")) {
      if (go_ponder) return;
    } else if (!std::strcmp(word, "quit")) {
      ProtocolQuit();
    } else if (!std::strcmp(word, "uci")) {
      Identify();
    } else if (!std::strcmp(word, "debug") || !std::strcmp(word, "register") || !word[0]) {
    } else if (!std::strcmp(word, "setoption")) {
      SetOption(rest);
    } else {
      // A new position or search without "stop": the search is over first.
      ProtocolQueueFront(line);
      return;
    }
  }
}

static bool GoKeyword(const char* word) {
  static const char* const keywords[] = {"wtime", "btime", "winc", "binc",     "movestogo", "movetime",
                                         "depth", "nodes", "mate", "infinite", "ponder",    "searchmoves"};
  for (const char* k : keywords)
    if (!std::strcmp(word, k)) return true;
  return false;
}

// What a "go" asks for.  Clocks and increments in milliseconds, indexed by
// side (Black 0, White 1); -1 where the front end gave no clock.
struct GoLimits {
  long times[2] = {-1, -1};
  long increments[2] = {0, 0};
  long movetime = -1;
  int movestogo = 0;
  int depth = 0;
  int mate = 0;  // a mate in this many moves is looked for
  long long nodes = 0;
  bool infinite = false;
  bool ponder = false;
  bool errors = false;             // a word or number that was not understood
  Move only[ROOT_LIST_SIZE] = {};  // "searchmoves": the legal ones, each once
  int only_count = 0;
};

// The number after a keyword of "go", within [low, high].  One out of range
// is held there, one that is no number (or missing) gives `fallback`; both
// are said, as errors.
static long long GoNumber(const char*& text, const char* name, long long low, long long high,
                          long long fallback, GoLimits& go) {
  char word[TOKEN_SIZE];
  const char* after = ProtocolSplit(text, word, sizeof word);
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(word, &end, 10);
  if (!word[0] || end == word || *end) {
    // A missing number leaves the next keyword where it is.
    if (word[0] && !GoKeyword(word)) text = after;
    ProtocolSend("info string error: go %s needs a number, not \"%s\"; using %lld\n", name, word, fallback);
    go.errors = true;
    return fallback;
  }
  text = after;
  if (errno == ERANGE || value < low || value > high) {
    long long held = errno == ERANGE ? (word[0] == '-' ? low : high) : std::clamp(value, low, high);
    ProtocolSend("info string error: go %s %s is out of range %lld to %lld; using %lld\n", name, word, low,
                 high, held);
    go.errors = true;
    return held;
  }
  return value;
}

static void ParseGo(const char* text, GoLimits& go) {
  go = GoLimits{};
  constexpr long long longest = 1000000000000LL;  // milliseconds, or nodes: more than anyone waits
  char word[TOKEN_SIZE];
  const char* p = text;
  while (*p) {
    p = ProtocolSplit(p, word, sizeof word);
    if (!std::strcmp(word, "wtime"))
      go.times[1] = static_cast<long>(GoNumber(p, "wtime", 0, longest, 0, go));
    else if (!std::strcmp(word, "btime"))
      go.times[0] = static_cast<long>(GoNumber(p, "btime", 0, longest, 0, go));
    else if (!std::strcmp(word, "winc"))
      go.increments[1] = static_cast<long>(GoNumber(p, "winc", 0, longest, 0, go));
    else if (!std::strcmp(word, "binc"))
      go.increments[0] = static_cast<long>(GoNumber(p, "binc", 0, longest, 0, go));
    else if (!std::strcmp(word, "movestogo"))
      go.movestogo = static_cast<int>(GoNumber(p, "movestogo", 1, 1000, 0, go));
    else if (!std::strcmp(word, "movetime"))
      go.movetime = static_cast<long>(GoNumber(p, "movetime", 1, longest, 1000, go));
    else if (!std::strcmp(word, "depth"))
      go.depth = static_cast<int>(GoNumber(p, "depth", 1, MAX_ITERATION_DEPTH, 1, go));
    else if (!std::strcmp(word, "nodes"))
      go.nodes = GoNumber(p, "nodes", 1, longest, 1, go);
    else if (!std::strcmp(word, "mate"))
      go.mate = static_cast<int>(GoNumber(p, "mate", 1, MAX_ITERATION_DEPTH / 2, 1, go));
    else if (!std::strcmp(word, "infinite"))
      go.infinite = true;
    else if (!std::strcmp(word, "ponder"))
      go.ponder = true;
    else if (!std::strcmp(word, "searchmoves")) {
      // Moves up to the next keyword; those that are not legal are passed over.
      while (*p) {
        char move_text[TOKEN_SIZE];
        const char* after = ProtocolSplit(p, move_text, sizeof move_text);
        if (GoKeyword(move_text)) break;
        p = after;
        Move move = ProtocolParseMove(move_text);
        if (!move) {
          ProtocolSend("info string error: searchmoves %s is not a legal move here; passed over\n",
                       move_text);
          go.errors = true;
          continue;
        }
        bool seen = false;
        for (int i = 0; i < go.only_count; i++) seen = seen || go.only[i] == move;
        if (!seen && go.only_count < ROOT_LIST_SIZE) go.only[go.only_count++] = move;
      }
    } else if (word[0]) {
      ProtocolSend("info string error: unknown go argument %s\n", word);
      go.errors = true;
    }
  }
  // Words not understood never leave a search without end that nobody
  // asked for: without a limit it thinks for a second.
  bool limited = go.times[0] >= 0 || go.times[1] >= 0 || go.movetime >= 0 || go.depth || go.nodes || go.mate;
  if (go.errors && !limited && !go.infinite && !go.ponder) {
    ProtocolSend("info string no limit understood; thinking for 1000 ms\n");
    go.movetime = 1000;
  }
}

// The session of moves in a time now being played: the moves to go and the
// clock at its first move, which the reserve of its base is taken from.
static int session_moves_to_go = 0;
static long session_base = 0;

// A session begins with the first clock of a game that counts moves to go,
// and wherever the moves to go do not fall: the next control's moves.
static long SessionBase(long own, int moves_to_go) {
  if (moves_to_go <= 0) {
    session_moves_to_go = 0;
    return 0;
  }
  if (session_moves_to_go <= 0 || moves_to_go >= session_moves_to_go) session_base = own;
  session_moves_to_go = moves_to_go;
  return session_base;
}

// Step 1: the clock of the side to move; whether the search runs on one.
static bool SetGoClock(const GoLimits& go) {
  long own = go.times[wtm], increment = go.increments[wtm];
  long base = own >= 0 ? SessionBase(own, go.movestogo) : 0;
  if (own >= 0) ProtocolClockReported(own);
  tc_time_remaining_opponent = go.times[!wtm] > 0 ? static_cast<int>(go.times[!wtm] / 1000) : 0;
  // A draw is judged by the clocks only when both are given.
  tc_clocks_known = own >= 0 && go.times[!wtm] >= 0;
  if (go.movetime >= 0) {
    long budget = go.movetime;
    // A move time within a running game clock must also fit that clock.
    if (own >= 0 && own / 2 < budget) budget = own / 2;
    ProtocolMoveTime(budget, move_overhead);
  } else if (own >= 0) {
    ProtocolClock(own, increment, go.movestogo, move_overhead, base);
  }
  return own >= 0 || go.movetime >= 0;
}

// The depth a search keeps to: the depth asked for, a mate in N moves
// looked for to 2N plies, and the short search of a clock all but gone;
// the least of those given, 0 for none.
static int DepthLimit(const GoLimits& go, int panic_depth) {
  int depth = 0;
  for (int d : {go.depth, 2 * go.mate, panic_depth})
    if (d > 0 && (depth == 0 || d < depth)) depth = d;
  return depth;
}

// The hash table's use in permille, as UCI reports it.
static int HashFull() {
  long long size = 2LL * hash_table_size;
  if (size <= 0) return 0;
  long long used = (trans_ref_w ? trans_used_w : 0) + (trans_ref_b ? trans_used_b : 0);
  return static_cast<int>(std::min(1000LL, used * 1000 / size));
}

// When the "go" in progress began, and when it last reported its progress.
static long progress_at = 0;

// Once a second while a search runs: its depth, nodes, speed and the
// table's use.
static void Progress() {
  long now = ProtocolClockNow();
  if (now - progress_at < 1000 || puzzling) return;
  progress_at = now;
  long elapsed = now - live_start;
  if (elapsed < 1) elapsed = 1;
  // The nodes of the whole "go", every iteration of a search that deepens.
  long long nodes = ProtocolSearchNodes();
  ProtocolSend("info nodes %lld nps %lld hashfull %d time %ld\n", nodes, nodes * 1000 / elapsed, HashFull(),
               elapsed);
}

// Step 2: the position holds the move the front end expects; think on it
// until "ponderhit" puts the search on the clock, or "stop".  A depth or a
// node limit holds while it ponders and after the ponderhit.
static void GoPonder(const GoLimits& go, int panic_depth, long start, SearchReport& report) {
  position[1] = position[0];
  pv[0].path_length = pv[0].path_depth = 0;
  pv[1].path_length = pv[1].path_depth = 0;
  pondering = 1;
  thinking = 0;
  live_start = start;
  search_report = LiveInfo;
  search_depth = DepthLimit(go, panic_depth);
  node_limit = go.nodes;
  int value = Iterate(wtm, 1);
  node_limit = 0;
  search_depth = 0;
  search_report = nullptr;
  pondering = 0;
  thinking = 0;
  ProtocolCollect(report, value, ProtocolClockNow() - start, nodes_searched);
  if (!ponderhit_received && !stop_requested) AwaitStop();
}

// Step 3: iteration by iteration, each reported, to the limits given; under
// a clock no iteration starts once half the move's time is gone.  Whether
// the last iteration was reported.
static bool GoDeepen(const GoLimits& go, bool clock, int panic_depth, SearchReport& report) {
  DeepenLimits limits;
  limits.max_depth = DepthLimit(go, panic_depth);
  limits.max_nodes = go.nodes;
  limits.mate_moves = go.mate;
  limits.allow_book = !go.infinite && !analyse_mode_option && use_book;
  limits.moves = go.only_count > 1 ? go.only : nullptr;
  limits.move_count = go.only_count > 1 ? go.only_count : 0;
  limits.each = Info;
  limits.own_move = !go.infinite;
  limits.lines = go.only_count > 1 ? 1 : multipv_lines;
  if (clock && !go.infinite) {
    long own = go.times[wtm];
    long usable = go.movetime >= 0 ? go.movetime - std::min(move_overhead, go.movetime / 20)
                                   : ProtocolUsable(own, go.movestogo, move_overhead, session_base) /
                                         (go.movestogo > 0 ? go.movestogo + 1 : 25);
    limits.soft_time = usable > 1 ? usable : 1;
  }
  ProtocolDeepen(report, limits);
  const bool reported = !abort_search;
  if (go.infinite && !stop_requested) AwaitStop();
  return reported;
}

// Step 4: the program's own time control on the clock, the search reporting
// as it goes.
static void GoOnClock(long start, SearchReport& report) {
  live_start = start;
  search_report = LiveInfo;
  ProtocolSearch(report);
  search_report = nullptr;
  // The last report's time counts from where the live reports' did.
  report.elapsed = std::max(report.elapsed, ProtocolClockNow() - start);
}

static void Go(const char* text) {
  static GoLimits go;
  ParseGo(text, go);
  // Mate or stalemate on the board: nothing to search.
  if (int outcome = GameOutcome(); outcome == game_checkmate || outcome == game_stalemate) {
    ProtocolSend("info string no legal move: %s\n", outcome == game_checkmate ? "checkmate" : "stalemate");
    ProtocolSend("info depth 0 score %s\n", outcome == game_checkmate ? "mate 0" : "cp 0");
    // "go infinite" and "go ponder" still wait for the word that asks for
    // the move.
    if (go.infinite || go.ponder) {
      go_ponder = go.ponder;
      AwaitStop();
      go_ponder = false;
    }
    ProtocolSend("bestmove 0000\n");
    return;
  }
  const bool clock = SetGoClock(go);
  const int panic_depth = search_depth;
  search_depth = 0;
  search_move = go.only_count == 1 ? go.only[0] : 0;
  go_ponder = go.ponder;
  stop_requested = ponderhit_received = false;
  SearchReport report;
  long start = ProtocolClockNow();
  bool reported = false;
  int saved_use_book = use_book;
  // A book move is no analysis, and the book knows nothing of a list of moves.
  if (analyse_mode_option || go.infinite || go.only_count > 0) use_book = 0;
  live_start = progress_at = start;
  search_progress = Progress;
  // Several lines are searched one iteration at a time.
  const bool deepen = go.infinite || !clock || go.depth > 0 || go.nodes > 0 || go.mate > 0 ||
                      go.only_count > 1 || panic_depth || multipv_lines > 1;
  if (go.ponder)
    GoPonder(go, panic_depth, start, report);
  else if (deepen)
    reported = GoDeepen(go, clock, panic_depth, report);
  else
    GoOnClock(start, report);
  search_progress = nullptr;
  use_book = saved_use_book;
  search_move = 0;
  search_depth = 0;
  search_time_limit = 0;
  search_time_limit_ms = -1;
  // A signal that ends the program stopped the search: no move follows.
  ProtocolCheckSignal();
  if (!reported) Info(report);
  if (report.length >= 2) {
    char best[8];
    std::snprintf(best, sizeof best, "%s", ProtocolMoveText(report.line[0]));
    ProtocolSend("bestmove %s ponder %s\n", best, ProtocolMoveText(report.line[1]));
  } else {
    ProtocolSend("bestmove %s\n", ProtocolMoveText(report.length ? report.line[0] : 0));
  }
  // What the front end charges for this move beyond the search, seen in its
  // next clock (not after a ponder search: its clock began at the ponderhit).
  if (clock && !go.ponder && go.movetime < 0 && go.times[wtm] >= 0)
    ProtocolClockSpent(go.times[wtm], ProtocolClockNow() - start, go.increments[wtm]);
  else
    ProtocolClockSpent(-1, 0, 0);
  go_ponder = false;
  AgeHistory();
}

// ---------------------------------------------------------------------------
// The conversation.

void UciDuringSearch(const char* line) {
  char word[TOKEN_SIZE];
  ProtocolSplit(line, word, sizeof word);
  if (!std::strcmp(word, "quit")) ProtocolQuit();
  if (!std::strcmp(word, "isready") && !ProtocolQueued()) {
    ProtocolSend("readyok\n");
    return;
  }
  if (ProtocolQueued()) {
    ProtocolQueue(line);
    return;
  }
  if (!std::strcmp(word, "stop")) {
    // The best move so far, as for a move made at once.
    stop_requested = true;
    time_abort = 1;
    abort_search = 1;
  } else if (!std::strcmp(word, "ponderhit")) {
    if (pondering) {
      // The expected move was played: the search goes on, on the clock.
      ponderhit_received = true;
      pondering = 0;
      thinking = 1;
      // The clock "go ponder" gave starts now: the time spent pondering
      // was the opponent's.
      TimeStart();
      program_start_time = start_time;
    }
  } else if (!std::strcmp(word, "uci")) {
    Identify();
  } else if (!std::strcmp(word, "debug") || !std::strcmp(word, "register") || !word[0]) {
  } else if (!std::strcmp(word, "setoption")) {
    // Options wait for the search to end.
    ProtocolQueue(line);
  } else if (!std::strcmp(word, "position") || !std::strcmp(word, "go") || !std::strcmp(word, "ucinewgame")) {
    // Without "stop": the search ends with its move, then this is obeyed.
    stop_requested = true;
    time_abort = 1;
    abort_search = 1;
    ProtocolQueue(line);
  } else {
    ProtocolSend("info string unknown command %s\n", word);
  }
}

static void Command(const char* line) {
  char word[TOKEN_SIZE];
  const char* rest = ProtocolSplit(line, word, sizeof word);
  if (!std::strcmp(word, "uci")) {
    Identify();
  } else if (!std::strcmp(word, "isready")) {
    ProtocolSend("readyok\n");
  } else if (!std::strcmp(word, "ucinewgame")) {
    ProtocolNewGame();
    session_moves_to_go = 0;
  } else if (!std::strcmp(word, "position")) {
    Position(rest);
  } else if (!std::strcmp(word, "go")) {
    Go(rest);
  } else if (!std::strcmp(word, "setoption")) {
    SetOption(rest);
  } else if (!std::strcmp(word, "quit")) {
    ProtocolQuit();
  } else if (!std::strcmp(word, "stop") || !std::strcmp(word, "ponderhit") || !std::strcmp(word, "debug") ||
             !std::strcmp(word, "register") || !word[0]) {
    // Nothing runs that they could concern.
  } else {
    ProtocolSend("info string unknown command %s\n", word);
  }
}

[[noreturn]] void UciLoop() {
  static char line[PROTOCOL_LINE_SIZE];
  for (;;) {
    ProtocolCheckSignal();
    int length = ProtocolReadLine(line, sizeof line);
    if (length < 0) ProtocolQuit();
    if (length >= PROTOCOL_LINE_SIZE - 1) {
      ProtocolSend("info string error: line too long\n");
      continue;
    }
    Command(line);
  }
}

int OptionUci(OptionValues&) {
  if (Busy()) return 2;
  ProtocolBegin(protocol_uci);
  // A console prompt may stand unfinished on the line.
  ProtocolSend("\n");
  SetHash(hash_megabytes, false);
  ProtocolNewGame();
  // "uci" typed (or sent) as a command is the front end's greeting; on the
  // command line it only chooses the protocol, and the front end's own
  // "uci" follows, to be answered once.
  if (!reading_arguments) Identify();
  // "." is a console word; the front end never sees the console's answer.
  progress_request = [] { ProtocolSend("info string unknown command .\n"); };
  UciLoop();
}
