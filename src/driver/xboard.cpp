// The xboard protocol, version 2: the program as an engine of xboard,
// WinBoard, cutechess, Arena and the other front ends that speak it.
//
// The front end keeps the game; the program mirrors it move by move, plays
// the side it is told to ("new" makes it Black, "go" the side to move,
// "force" neither), thinks on the clocks "time" and "otim" report, ponders
// on the expected reply when "hard" allows, and analyses without end in
// "analyze".  It answers with "move e7e5", thinking lines when "post" is on,
// "pong N", "Illegal move: X" and "Error (unknown command): X", and claims
// the result when its move ends the game.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// The side the program plays: 1 White, 0 Black, -1 neither (force mode).
static int engine_side = 0;
static bool post = false;
static bool ponder_on = false;
static bool analyzing = false;
// The analysis of the current position has run to its end.
static bool analysis_done = false;
// The game is over ("result", or the program's own claim or resignation):
// no thinking and no pondering until a new game or position.
static bool game_finished = false;
// Pondering was tried on the current position (it does not start again).
static bool ponder_tried = false;
// A "hint" waits for the move to ponder on.
static bool hint_waiting = false;
// A ponder search ran to its end before the opponent moved: when he plays
// the move it assumed, its result is the program's answer.
static bool ponder_result_ready = false;
static Move ponder_result_move = 0;
static int ponder_result_value = 0;
// A line read during a search stopped it; no move is to be played.
static bool stop_without_move = false;
// When the predicted move arrived, in milliseconds.
static long ponder_hit_at = 0;
// The value of the program's last own search, for draw offers.
static int last_own_value = 0;

// Clocks in milliseconds: as last reported by "time" and "otim", or as the
// program estimates them between reports.
static long own_clock = 300000, opponent_clock = 300000;
// The control of "level": moves per control (0 the whole game), base time,
// increment.  "st" gives a fixed time per move instead.
static long base_time = 300000, increment_time = 0;
static int moves_per_control = 0;
static long fixed_move_time = 0;
// "sd": the depth limit, 0 for none.
static int depth_limit = 0;
// The transposition tables' size ("memory", or the Hash option).
static int hash_megabytes = 16;
// Time kept back on every move for the front end, in milliseconds, beside
// the delay learnt from its clocks.
static constexpr long move_overhead = 10;

// ---------------------------------------------------------------------------
// Reports.

// Scores are centipawns; mates are 100000 + N for a mate in N moves and
// -100000 - N for being mated in N.
static int XboardScore(int value) {
  if (value > MATE_BOUND) return 100000 + (MATE - value + 1) / 2;
  if (value < -MATE_BOUND) return -100000 - (MATE + value) / 2;
  return value / 10;
}

// "depth score time nodes line", time in centiseconds.
static void Post(const SearchReport& report) {
  static char line[2048];
  ProtocolLineText(report, 1, line, sizeof line);
  ProtocolSend("%d %d %ld %lld %s\n", report.depth, XboardScore(report.value), report.elapsed / 10,
               report.nodes, line);
}

// When the search for the program's move began, in milliseconds.
static long live_start = 0;

// The search's own reports while it thinks on the clock, when "post" is on:
// a new best move, and the end of every iteration.  Nothing is posted while
// the program ponders: the line would start after a move not yet played.
static void LivePost(int depth, int value, int, std::uint64_t nodes, const Variation& line) {
  static char text[2048];
  if (!post || pondering || puzzling) return;
  ProtocolLiveLineText(line, 1, text, sizeof text);
  if (!text[0]) return;
  long start = made_predicted_move ? ponder_hit_at : live_start;
  long elapsed = ProtocolClockNow() - start;
  if (elapsed < 0) elapsed = 0;
  ProtocolSend("%d %d %ld %llu %s\n", depth, XboardScore(value), elapsed / 10,
               static_cast<unsigned long long>(nodes), text);
}

static void PostEach(const SearchReport& report) {
  if (post || analyzing) Post(report);
}

// Announces a finished game; false when it goes on.
static bool ClaimResult() {
  switch (GameOutcome()) {
    case game_checkmate: ProtocolSend(wtm ? "0-1 {Black mates}\n" : "1-0 {White mates}\n"); break;
    case game_stalemate: ProtocolSend("1/2-1/2 {Stalemate}\n"); break;
    case game_repetition: ProtocolSend("1/2-1/2 {Draw by repetition}\n"); break;
    case game_fifty_moves: ProtocolSend("1/2-1/2 {Draw by fifty move rule}\n"); break;
    case game_material: ProtocolSend("1/2-1/2 {Insufficient material}\n"); break;
    default: return false;
  }
  game_finished = true;
  return true;
}

// Anything that changes the position ends what was known about it.
static void PositionChanged() {
  hint_waiting = false;
  ponder_tried = false;
  ponder_result_ready = false;
  analysis_done = false;
}

// ---------------------------------------------------------------------------
// Thinking.

// The time control for the program's next move.
static void SetClock() {
  if (fixed_move_time > 0) {
    // xboard runs its clock on a fixed time too: the overhead and the
    // delay learnt from its clocks, at most a twentieth, are kept back.
    ProtocolMoveTime(fixed_move_time, move_overhead);
  } else {
    int to_go = ControlMovesToGo();
    ProtocolClock(own_clock, increment_time, to_go, move_overhead, to_go > 0 ? base_time : 0);
  }
  tc_time_remaining_opponent = static_cast<int>(opponent_clock / 1000);
  tc_clocks_known = 1;
}

// The time the program means to spend on its move, for searches that
// deepen to a fixed depth and must watch the clock between iterations.
static long SoftBudget() {
  if (fixed_move_time > 0) return fixed_move_time - std::min(move_overhead, fixed_move_time / 20);
  int to_go = ControlMovesToGo();
  long usable = ProtocolUsable(own_clock, to_go, move_overhead, to_go > 0 ? base_time : 0);
  return usable > 0 ? usable / (to_go > 0 ? to_go + 1 : 25) + increment_time / 2 : 1;
}

static void PlayOwnMove(const SearchReport& report) {
  if (report.length == 0) {
    ClaimResult();
    return;
  }
  if (post) Post(report);
  Move move = report.line[0];
  ProtocolSend("move %s\n", ProtocolMoveText(move));
  // The clock until the front end reports it again.
  long added = increment_time;
  if (fixed_move_time == 0) added = ControlMovePlayed(own_clock, report.elapsed, increment_time);
  ProtocolClockSpent(fixed_move_time > 0 ? -1 : own_clock, report.elapsed, added);
  own_clock += added - report.elapsed;
  last_own_value = report.value;
  // The line the search found, for the prediction of the reply.
  pv[0].path_length = report.length;
  for (int i = 0; i < report.length; i++) pv[0].path[i + 1] = report.line[i];
  pv[0].path_depth = report.depth;
  pv[0].path_hashed = 0;
  GamePlay(move);
  PositionChanged();
  wtm = !wtm;
  PredictReply();
  ResignOrDraw(report.value);
  wtm = !wtm;
  AgeHistory();
  if (ClaimResult()) return;
  // The search's own judgement, kept in its counters: resign once the game
  // has looked lost for long enough.
  if (resign && resign_counter >= resign_count) {
    ProtocolSend("resign\n");
    game_finished = true;
  }
}

static void Think() {
  if (ClaimResult()) return;
  stop_without_move = false;
  SetClock();
  SearchReport report;
  if (depth_limit > 0) {
    // A depth limit turns the program's clock off: iterations run one by
    // one to the limit, and none starts once half the move's time is gone.
    DeepenLimits limits;
    // With the clock all but gone, the short search of ProtocolClock.
    limits.max_depth = search_depth && search_depth < depth_limit ? search_depth : depth_limit;
    limits.allow_book = 1;
    limits.soft_time = SoftBudget();
    limits.own_move = 1;
    search_depth = 0;
    ProtocolDeepen(report, limits);
  } else {
    live_start = ProtocolClockNow();
    search_report = LivePost;
    ProtocolSearch(report);
    search_report = nullptr;
  }
  // A signal that ends the program stopped the search: no move follows.
  ProtocolCheckSignal();
  if (stop_without_move) return;
  PlayOwnMove(report);
}

static void SendHint() { ProtocolSend("Hint: %s\n", ProtocolMoveText(ponder_move)); }

// A "hint" asked for before the program has a move to ponder on, while it
// is about to ponder or looks for that move, is answered once it has one.
static void AnswerWaitingHint() {
  if (!hint_waiting || !ponder_move || puzzling) return;
  hint_waiting = false;
  SendHint();
}

// "hint": the reply the program expects and ponders on.
static void Hint() {
  if (ponder_move && !puzzling)
    SendHint();
  else if (puzzling || (ponder_on && !ponder_tried && !game_finished && !analyzing && engine_side == !wtm))
    hint_waiting = true;
}

// Thinks on the opponent's time about the reply the last search expects.
static void PonderReply() {
  ponder_tried = true;
  stop_without_move = false;
  SetClock();
  pv[1].path_length = 0;
  made_predicted_move = 0;
  input[0] = 0;
  search_report = LivePost;
  search_progress = AnswerWaitingHint;
  Ponder(wtm);
  AnswerWaitingHint();
  hint_waiting = false;
  search_progress = nullptr;
  search_report = nullptr;
  pondering = 0;
  thinking = 0;
  if (made_predicted_move) {
    // The opponent played the predicted move and the ponder search went on
    // as the search for the program's move.
    made_predicted_move = 0;
    Move predicted = ponder_move;
    GamePlay(predicted);
    PositionChanged();
    SearchReport report;
    ProtocolCollect(report, last_search_value, ProtocolClockNow() - ponder_hit_at, nodes_searched);
    if (!stop_without_move && !game_finished && !analyzing && engine_side == wtm) PlayOwnMove(report);
  } else if (ponder_completed && ponder_move && !stop_without_move) {
    ponder_result_ready = true;
    ponder_result_move = ponder_move;
    ponder_result_value = last_search_value;
  }
}

// When the analysis began, in milliseconds.
static long analysis_start = 0;

// "." during the analysis: its time in centiseconds, nodes, depth, the root
// moves still to search in this iteration, all of them, and the one being
// searched.  Outside an analysis a front end has no use for it.
static void Stat01() {
  if (!analyzing) return;
  int total = static_cast<int>(last[1] - first[1]);
  if (total > ROOT_LIST_SIZE) total = ROOT_LIST_SIZE;
  int searched = 0;
  for (int i = 0; i < total; i++) searched += searched_this_root_move[i] != 0;
  int left = total - searched;
  Move current = current_move[1];
  const char* name = current && total > 0 ? ProtocolMoveText(current) : "(none)";
  ProtocolSend("stat01: %ld %lld %d %d %d %s\n", (ProtocolClockNow() - analysis_start) / 10,
               ProtocolSearchNodes(), iteration_depth, left > 0 ? left : 0, total, name);
}

static void Analyse() {
  SearchReport report;
  DeepenLimits limits;
  limits.each = PostEach;
  // Several lines: each depth posts them one after another, best first.
  limits.lines = multipv_lines;
  // An analysis has no clocks: a draw is worth the draw score.
  tc_clocks_known = 0;
  analysis_start = ProtocolClockNow();
  ProtocolDeepen(report, limits);
  // Ended by itself (the deepest iteration, or no move): wait for news.
  analysis_done = !abort_search;
}

// ---------------------------------------------------------------------------
// Commands.

// The transposition tables for a number of megabytes: two tables of 16-byte
// entries, each a power of two, as large as fit.
static void SetHash(int megabytes) {
  int log_size = 0;
  while (log_size < 30 && (std::int64_t{32} << (log_size + 1)) <= std::int64_t{megabytes} << 20) log_size++;
  if (AllocateTranspositionTables(log_size) == 1)
    hash_megabytes = megabytes;
  else
    ProtocolSend("Error (not enough memory): %d MB\n", megabytes);
}

// A whole number in [low, high] that is all of `text`; false when it is not.
static bool WholeNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) end++;
  return text[0] && end != text && !*end && errno != ERANGE && value >= low && value <= high;
}

// "memory N": all the tables together in N megabytes.
static void Memory(const char* text) {
  long megabytes;
  if (!WholeNumber(text, 1, 1000000, megabytes)) {
    ProtocolSend("Error (bad memory size): memory %s\n", text);
    return;
  }
  SetHash(static_cast<int>(std::min(megabytes, 1024L)));
}

// "option NAME=VALUE" for the options the features offer.
static void EngineOption(const char* text) {
  const char* equals = std::strchr(text, '=');
  char name[64];
  std::snprintf(name, sizeof name, "%.*s", equals ? static_cast<int>(equals - text) : 63, text);
  const char* value = equals ? equals + 1 : "";
  long number;
  if (!std::strcmp(name, "Hash")) {
    if (WholeNumber(value, 1, 1024, number))
      SetHash(static_cast<int>(number));
    else
      ProtocolSend("Error (bad option value): option %s\n", text);
  } else if (!std::strcmp(name, "Selective")) {
    if (WholeNumber(value, 0, 1, number))
      selective_search = static_cast<int>(number);
    else
      ProtocolSend("Error (bad option value): option %s\n", text);
  } else if (!std::strcmp(name, "Tuned")) {
    if (WholeNumber(value, 0, 1, number))
      weights_in_force = number ? WeightSet::tuned : WeightSet::design;
    else
      ProtocolSend("Error (bad option value): option %s\n", text);
  } else if (!std::strcmp(name, "MultiPV")) {
    if (WholeNumber(value, 1, MOST_LINES, number))
      multipv_lines = static_cast<int>(number);
    else
      ProtocolSend("Error (bad option value): option %s\n", text);
  } else if (!std::strcmp(name, "Log")) {
    if (WholeNumber(value, 0, 1, number))
      ProtocolLogOption(static_cast<int>(number));
    else
      ProtocolSend("Error (bad option value): option %s\n", text);
  } else if (!std::strcmp(name, "Log Folder")) {
    if (!SetRecordFolder(value)) ProtocolSend("Error (bad option value): option %s\n", text);
  } else if (!std::strcmp(name, "Log Limit")) {
    if (WholeNumber(value, 1, MOST_LOG_KILOBYTES, number))
      log_limit = 1024LL * number;
    else
      ProtocolSend("Error (bad option value): option %s\n", text);
  } else if (!std::strcmp(name, "Ponder") || !std::strcmp(name, "OwnBook")) {
    if (!WholeNumber(value, 0, 1, number)) {
      ProtocolSend("Error (bad option value): option %s\n", text);
    } else if (name[0] == 'P') {
      ponder_on = number != 0;
    } else {
      use_book = static_cast<int>(number);
    }
  } else {
    ProtocolSend("Error (unknown option): option %s\n", text);
  }
}

static void Features() {
  ProtocolSend(
      "feature ping=1 setboard=1 playother=1 san=0 usermove=1 time=1 draw=1 sigint=0 sigterm=0 reuse=1 "
      "analyze=1 colors=0 ics=0 name=0 pause=0 nps=0 debug=0 memory=1 smp=0 exclude=0 setscore=0 "
      "variants=\"normal\" myname=\"Pellik %s\"\n",
      version);
  ProtocolSend("feature option=\"Hash -spin %d 1 1024\"\n", hash_megabytes);
  ProtocolSend("feature option=\"Ponder -check %d\"\n", ponder_on ? 1 : 0);
  ProtocolSend("feature option=\"OwnBook -check %d\"\n", use_book ? 1 : 0);
  ProtocolSend("feature option=\"Selective -check %d\"\n", selective_search);
  ProtocolSend("feature option=\"Tuned -check %d\"\n", weights_in_force == WeightSet::tuned ? 1 : 0);
  ProtocolSend("feature option=\"MultiPV -spin %d 1 %d\"\n", multipv_lines, MOST_LINES);
  ProtocolSend("feature option=\"Log -check %d\"\n", front_end_records);
  ProtocolSend("feature option=\"Log Folder -path %s\"\n", RecordFolder());
  ProtocolSend("feature option=\"Log Limit -spin %lld 1 %lld\"\n", log_limit / 1024, MOST_LOG_KILOBYTES);
  ProtocolSend("feature done=1\n");
}

static void UserMove(const char* text) {
  Move move = ProtocolParseMove(text);
  if (!move) {
    ProtocolSend("Illegal move: %s\n", text);
    return;
  }
  bool answered = ponder_result_ready && move == ponder_result_move;
  int value = ponder_result_value;
  GamePlay(move);
  PositionChanged();
  if (answered && engine_side == wtm && !game_finished && !analyzing) {
    // The finished ponder search assumed this move: its result stands.
    SearchReport report;
    ProtocolCollect(report, value, 0, nodes_searched);
    PlayOwnMove(report);
    return;
  }
  PredictionReset();
}

// "level MPS BASE INC": BASE is minutes or minutes:seconds, INC seconds.
static void Level(const char* text) {
  char* end;
  long moves = std::strtol(text, &end, 10);
  const char* p = end;
  long minutes = std::strtol(p, &end, 10);
  long seconds = 0;
  bool ok = end != p && moves >= 0 && moves <= 1000 && minutes >= 0 && minutes <= 100000;
  p = end;
  if (ok && *p == ':') {
    seconds = std::strtol(p + 1, &end, 10);
    ok = end != p + 1 && seconds >= 0 && seconds < 60;
    p = end;
  }
  double increment = ok ? std::strtod(p, &end) : 0;
  ok = ok && end != p && increment >= 0 && increment <= 3600;
  if (!ok) {
    ProtocolSend("Error (bad level): level %s\n", text);
    return;
  }
  moves_per_control = static_cast<int>(moves);
  base_time = (minutes * 60 + seconds) * 1000;
  ControlBegin(moves_per_control, base_time);
  increment_time = static_cast<long>(increment * 1000);
  own_clock = opponent_clock = base_time;
  fixed_move_time = 0;
}

// A clock report in centiseconds; one that is no number is refused.
static bool ClockReport(const char* word, const char* text, long& clock) {
  char* end;
  long centiseconds = std::strtol(text, &end, 10);
  while (*end == ' ' || *end == '\t') end++;
  if (end == text || *end) {
    ProtocolSend("Error (bad time): %s %s\n", word, text);
    return false;
  }
  // A clock run out (a front end may report it below zero) is empty.
  if (centiseconds < 0) centiseconds = 0;
  if (centiseconds > 2000000000L / 10) centiseconds = 2000000000L / 10;
  clock = centiseconds * 10;
  return true;
}

static void Setboard(const char* text) {
  FenPosition fen;
  char error[FEN_ERROR_SIZE];
  if (!ParseFen(text, fen, error, sizeof error)) {
    ProtocolSend("tellusererror Illegal position: %s\n", error);
    return;
  }
  GameFrom(fen);
  PredictionReset();
  PositionChanged();
  game_finished = false;
}

static void Draw() {
  // Accepted when the program's own view is no better than a draw.
  if (!game_finished && last_own_value <= 0) ProtocolSend("offer draw\n");
}

// The xboard commands that can never change what a running search works
// on; they are obeyed at once, also during a search.
static bool Harmless(const char* word, const char* rest) {
  if (!std::strcmp(word, "time")) {
    if (ClockReport(word, rest, own_clock)) {
      ProtocolClockReported(own_clock);
      ControlClockReported(own_clock);
    }
  } else if (!std::strcmp(word, "otim")) {
    ClockReport(word, rest, opponent_clock);
  } else if (!std::strcmp(word, "post")) {
    post = true;
  } else if (!std::strcmp(word, "nopost")) {
    post = false;
  } else if (!std::strcmp(word, "hard")) {
    ponder_on = true;
  } else if (!std::strcmp(word, "hint")) {
    Hint();
  } else if (!std::strcmp(word, "draw")) {
    Draw();
  } else if (!std::strcmp(word, "rejected")) {
    // A front end that does not let the program ignore a signal sends it to
    // end the program.
    if (!std::strcmp(rest, "sigint")) ProtocolEndOnSignal(SIGINT);
    if (!std::strcmp(rest, "sigterm")) ProtocolEndOnSignal(SIGTERM);
  } else if (!std::strcmp(word, "xboard") || !std::strcmp(word, "accepted") ||
             !std::strcmp(word, "computer") || !std::strcmp(word, "name") || !std::strcmp(word, "rating") ||
             !std::strcmp(word, "ics") || !std::strcmp(word, "random") || !std::strcmp(word, "bk") ||
             !std::strcmp(word, ".") || !std::strcmp(word, "?") || !word[0]) {
    // Nothing to do: a name, a rating, a status request.
  } else {
    return false;
  }
  return true;
}

// A word shaped like a move in coordinates: "e2e4", "e7e8q".
static bool CoordinateShaped(const char* word) {
  std::size_t n = std::strlen(word);
  return (n == 4 || n == 5) && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8' &&
         word[2] >= 'a' && word[2] <= 'h' && word[3] >= '1' && word[3] <= '8';
}

static void Command(const char* line) {
  char word[TOKEN_SIZE];
  const char* rest = ProtocolSplit(line, word, sizeof word);
  if (Harmless(word, rest)) return;
  if (!std::strcmp(word, "protover")) {
    Features();
  } else if (!std::strcmp(word, "new")) {
    ProtocolNewGame();
    PositionChanged();
    engine_side = 0;
    depth_limit = 0;
    game_finished = false;
    own_clock = opponent_clock = base_time;
    ControlBegin(moves_per_control, base_time);
  } else if (!std::strcmp(word, "quit")) {
    ProtocolQuit();
  } else if (!std::strcmp(word, "force")) {
    engine_side = -1;
  } else if (!std::strcmp(word, "go")) {
    engine_side = wtm;
  } else if (!std::strcmp(word, "playother")) {
    engine_side = !wtm;
  } else if (!std::strcmp(word, "white")) {
    engine_side = 0;
  } else if (!std::strcmp(word, "black")) {
    engine_side = 1;
  } else if (!std::strcmp(word, "usermove")) {
    char move[TOKEN_SIZE];
    ProtocolSplit(rest, move, sizeof move);
    UserMove(move);
  } else if (!std::strcmp(word, "ping")) {
    ProtocolSend("pong %s\n", rest);
  } else if (!std::strcmp(word, "level")) {
    Level(rest);
  } else if (!std::strcmp(word, "st")) {
    // Seconds a move, with a fraction; anything else leaves the control.
    char* end;
    double seconds = std::strtod(rest, &end);
    while (*end == ' ' || *end == '\t') end++;
    if (end == rest || *end || !(seconds >= 0.001 && seconds < 864000))
      ProtocolSend("Error (bad time): st %s\n", rest);
    else
      fixed_move_time = static_cast<long>(seconds * 1000 + 0.5);
  } else if (!std::strcmp(word, "sd")) {
    long depth;
    if (WholeNumber(rest, 1, MAX_ITERATION_DEPTH, depth))
      depth_limit = static_cast<int>(depth);
    else
      ProtocolSend("Error (bad depth): sd %s\n", rest);
  } else if (!std::strcmp(word, "memory")) {
    Memory(rest);
  } else if (!std::strcmp(word, "option")) {
    EngineOption(rest);
  } else if (!std::strcmp(word, "easy")) {
    ponder_on = false;
  } else if (!std::strcmp(word, "setboard")) {
    Setboard(rest);
  } else if (!std::strcmp(word, "undo") || !std::strcmp(word, "remove")) {
    int count = word[0] == 'u' ? 1 : 2;
    if (!GameTakeBack(count)) {
      ProtocolSend("Error (no move to take back): %s\n", word);
      return;
    }
    PredictionReset();
    PositionChanged();
    game_finished = false;
  } else if (!std::strcmp(word, "result")) {
    game_finished = true;
  } else if (!std::strcmp(word, "analyze")) {
    analyzing = true;
    analysis_done = false;
  } else if (!std::strcmp(word, "exit")) {
    analyzing = false;
  } else if (!std::strcmp(word, "variant")) {
    char name[TOKEN_SIZE];
    ProtocolSplit(rest, name, sizeof name);
    if (std::strcmp(name, "normal") != 0) ProtocolSend("Error (unsupported variant): %s\n", name);
  } else if (CoordinateShaped(word)) {
    // A front end that did not take up the usermove feature.
    UserMove(word);
  } else {
    ProtocolSend("Error (unknown command): %s\n", word);
  }
}

// ---------------------------------------------------------------------------
// The conversation.

void XboardDuringSearch(const char* line) {
  char word[TOKEN_SIZE];
  const char* rest = ProtocolSplit(line, word, sizeof word);
  if (!std::strcmp(word, "quit")) ProtocolQuit();
  // Once a line waits, the lines after it wait too, in their order.
  if (ProtocolQueued()) {
    ProtocolQueue(line);
    return;
  }
  if (!std::strcmp(word, "ping")) {
    // Pondering and analysing count as idle; the program's own search does
    // not: the answer follows its move.
    if (thinking)
      ProtocolQueue(line);
    else
      ProtocolSend("pong %s\n", rest);
    return;
  }
  if (!std::strcmp(word, "easy")) {
    ponder_on = false;
    if (pondering || puzzling) abort_search = 1;
    return;
  }
  if (Harmless(word, rest)) return;
  if (pondering && !thinking && (!std::strcmp(word, "usermove") || CoordinateShaped(word))) {
    char text[TOKEN_SIZE];
    if (!std::strcmp(word, "usermove"))
      ProtocolSplit(rest, text, sizeof text);
    else
      std::snprintf(text, sizeof text, "%s", word);
    // The game position still has the opponent to move.
    Move move = ProtocolParseMove(text);
    if (move && move == ponder_move) {
      // The predicted move: the ponder search becomes the real search, on
      // the clock as it stands now.
      ponder_hit_at = ProtocolClockNow();
      made_predicted_move = 1;
      pondering = 0;
      thinking = 1;
      opponent_end_time = static_cast<int>(GetTime(1));
      // The program's clock runs from now, on what the front end last
      // reported: the time spent pondering was the opponent's.
      TimeStart();
      program_start_time = start_time;
      SetClock();
      TimeSet(1);
      return;
    }
  }
  // Everything else needs the search stopped; it is obeyed after it.
  stop_without_move = true;
  abort_search = 1;
  ProtocolQueue(line);
}

[[noreturn]] void XboardLoop() {
  static char line[PROTOCOL_LINE_SIZE];
  for (;;) {
    ProtocolCheckSignal();
    // No input waits; and once the input has ended nobody waits for an
    // analysis or a ponder search either.
    bool idle_input = !ProtocolQueued() && !InputPending() && !InputAtEnd();
    if (!ProtocolQueued() && !analyzing && !game_finished && engine_side == wtm) {
      Think();
      continue;
    }
    if (idle_input && analyzing && !analysis_done) {
      Analyse();
      continue;
    }
    if (idle_input && ponder_on && !ponder_tried && !analyzing && !game_finished && depth_limit == 0 &&
        engine_side == !wtm) {
      PonderReply();
      continue;
    }
    int length = ProtocolReadLine(line, sizeof line);
    if (length < 0) ProtocolQuit();
    if (length >= PROTOCOL_LINE_SIZE - 1) {
      ProtocolSend("Error (line too long): %.20s\n", line);
      continue;
    }
    Command(line);
  }
}

int OptionXboard(OptionValues&) {
  if (Busy()) return 2;
  ProtocolBegin(protocol_xboard);
  // A console prompt may stand unfinished on the line.
  ProtocolSend("\n");
  // Tables of a size for play: 16 MB in all, until "memory" says otherwise.
  SetHash(hash_megabytes);
  progress_request = Stat01;
  // Input during the search for a move to ponder is read and answered.
  puzzle_reads_input = 1;
  ProtocolNewGame();
  XboardLoop();
}
