// The searches of the front-end protocols, and the reports of their lines.
#include <algorithm>

#include "book/book.h"
#include "common/game.h"
#include "driver/protocol.h"
#include "driver/records.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

// Whether `move` can be played by `side` in position[ply]: a move of the
// position that leaves the own king safe.
static bool PlayableAt(int ply, int side, Move move) {
  if (!move || Captured(move) == king || !ValidMove(ply, side, move)) return false;
  MakeMove(ply, move, side);
  const BoardState& p = position[ply + 1];
  return !Attacked(side ? p.white_king : p.black_king, ply + 1, !side);
}

// The reply the program expects to its move, for a line that ends with the
// move (cut at a table hit, a book move, a search stopped early): the
// table's move for the position after it; else the reply the books know
// best; else the reply that leaves the replying side best placed by the
// evaluation.  position[2] holds the position after the move, `side` is the
// side to reply.  0 when there is no legal reply.
static Move ExpectedReply(int side) {
  int stored = 0;
  Lookup(2, 0, side, &stored, -MATE, MATE);
  Move from_table = hash_move[2];
  if (PlayableAt(2, side, from_table)) return from_table;
  static Move moves[MOVE_LIST_RESERVE];
  const BoardState& p = position[2];
  Move* end = GenerateMoves(2, 1, side, ~(side ? p.w_occupied : p.b_occupied), 1, moves);
  Move best = 0, best_in_book = 0;
  int best_score = 0;
  std::int32_t best_count = 0;
  for (Move* m = moves; m < end; m++) {
    if (!PlayableAt(2, side, *m)) continue;
    BookEntry entry;
    std::uint64_t key = BookPositionKey(3, side);
    bool known = books_file && BookFindKey(books_file, "books.bin", key, &entry);
    if (!known) known = book_file && BookFindKey(book_file, "book.bin", key, &entry);
    if (known && entry.count > best_count) {
      best_in_book = *m;
      best_count = entry.count;
    }
    static_eval[3] = 0;
    int score = Evaluate(3, side, -99999, 99999);
    if (!best || score > best_score) {
      best = *m;
      best_score = score;
    }
  }
  return best_in_book ? best_in_book : best;
}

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
  // A move comes with the reply the program expects, whenever there is one.
  if (report.length == 1) {
    position[1] = position[0];
    MakeMove(1, report.line[0], wtm);
    if (Move reply = ExpectedReply(!wtm)) report.line[report.length++] = reply;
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
    int n =
        std::snprintf(text + used, static_cast<std::size_t>(size - used), "%s%s", i > 1 ? " " : "", piece);
    if (n < 0 || used + n >= size) {
      text[used] = 0;
      return;
    }
    used += n;
    side = !side;
  }
}

void ProtocolSearch(SearchReport& report) {
  // A search begins the game as a move does: its files are opened.
  if (ResumeLogFiles()) ProtocolLogLastLine();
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

// The nodes of the iterations a deepening has finished, -1 when none runs.
static long long deepen_nodes_done = -1;

long long ProtocolSearchNodes() {
  return (deepen_nodes_done > 0 ? deepen_nodes_done : 0) + static_cast<long long>(nodes_searched);
}

void ProtocolDeepen(SearchReport& report, const DeepenLimits& limits) {
  if (ResumeLogFiles()) ProtocolLogLastLine();
  const int saved_use_book = use_book, saved_analyze_mode = analyze_mode, saved_depth = search_depth;
  const Move saved_search_move = search_move;
  // A book move is no analysis; nor can the book keep to a list of moves.
  if (!limits.allow_book || limits.move_count > 0) use_book = 0;
  // No clock: the iterations end at their depth.  A search without any
  // limit runs as an analysis, which an input that ends also stops; so does
  // the console's analysis, whatever its depth.
  analyze_mode =
      saved_analyze_mode || (limits.max_depth <= 0 && limits.max_nodes <= 0 && limits.soft_time <= 0);
  thinking = limits.own_move;
  long start = ProtocolClockNow();
  long long total = 0;
  int deepest =
      limits.max_depth > 0 && limits.max_depth < MAX_ITERATION_DEPTH ? limits.max_depth : MAX_ITERATION_DEPTH;
  int slots =
      limits.move_count > 0 ? (limits.move_count < ROOT_LIST_SIZE ? limits.move_count : ROOT_LIST_SIZE) : 1;
  // Several lines: one search a line at every depth, each with the moves of
  // the better lines left out.  Each is a search of its own with the whole
  // window, as every depth here is.
  const bool several = limits.move_count == 0 && limits.lines > 1;
  const int saved_search_forced_moves = search_forced_moves;
  if (several) {
    slots = std::min(limits.lines, ROOT_LIST_SIZE);
    use_book = 0;
    // The last move left for a line is searched like any other, not played
    // at once as a forced move.
    search_forced_moves = 1;
  }
  static int line_values[ROOT_LIST_SIZE];
  // The line of every root move considered, the start of its next iteration.
  static Variation lines[ROOT_LIST_SIZE];
  for (int s = 0; s < slots; s++) lines[s].path_length = lines[s].path_depth = lines[s].path_hashed = 0;
  // One search, however many calls of Iterate it takes: the tables age once.
  AgeTranspositionTables();
  search_ages_tables = 0;
  bool reported = false;
  // The lines the last depth found.
  int found_before = 0;
  for (int depth = 1; depth <= deepest; depth++) {
    int best_slot = -1, best_value = 0;
    bool aborted = false, from_book = false, forced = false;
    int found = 0;
    for (int s = 0; s < slots; s++) {
      if (several) {
        root_excluded_count = s;
        for (int k = 0; k < s; k++) root_excluded[k] = lines[k].path[1];
        // The line's own value at the last depth is where its search
        // expects to find it (where an aspiration window would be centred),
        // not the value of the line searched just before.
        if (depth > 1 && s < found_before) last_search_value = line_values[s];
      }
      search_move = limits.move_count > 0 ? limits.moves[s] : saved_search_move;
      pv[0] = lines[s];
      pv[1].path_length = pv[1].path_depth = 0;
      position[1] = position[0];
      search_depth = depth;
      // The nodes left of the limit, for this search.
      node_limit = limits.max_nodes > 0 ? std::max(limits.max_nodes - total, 1LL) : 0;
      deepen_nodes_done = total;
      int value = Iterate(wtm, 1);
      node_limit = 0;
      root_excluded_count = 0;
      total += nodes_searched;
      if (abort_search) {
        aborted = true;
        break;
      }
      // No move left for a further line.
      if (several && s > 0 && pv[1].path_length == 0) break;
      from_book = nodes_searched == 0 && last_move_in_book == move_number && pv[1].path_length > 0;
      // One legal move or none: Iterate answers without searching.
      forced = pv[1].path_depth == 0 && nodes_searched <= 1;
      lines[s] = pv[1];
      lines[s].path_depth = depth;
      line_values[s] = value;
      found = s + 1;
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
    if (several) {
      // The lines best first (a stable sort), each reported with its rank;
      // the first is the search's own, the report that stays.
      for (int i = 1; i < found; i++) {
        for (int j = i; j > 0 && line_values[j] > line_values[j - 1]; j--) {
          std::swap(lines[j], lines[j - 1]);
          std::swap(line_values[j], line_values[j - 1]);
        }
      }
      static SearchReport ranked[ROOT_LIST_SIZE];
      for (int i = 0; i < found; i++) {
        pv[1] = lines[i];
        ProtocolCollect(ranked[i], line_values[i], ProtocolClockNow() - start, total);
        ranked[i].depth = depth;
        ranked[i].multipv = i + 1;
        if (limits.each) limits.each(ranked[i]);
      }
      report = ranked[0];
      best_value = line_values[0];
      pv[1] = lines[0];
      // The search's value is the best line's.
      last_search_value = line_values[0];
      found_before = found;
    } else {
      pv[1] = lines[best_slot];
      ProtocolCollect(report, best_value, ProtocolClockNow() - start, total);
    }
    report.depth = depth;
    report.from_book = from_book;
    reported = true;
    if (limits.each && !several) limits.each(report);
    if (from_book || forced) break;
    if (limits.max_nodes > 0 && total >= limits.max_nodes) break;
    if (limits.mate_moves > 0 && best_value > MATE_BOUND && (MATE - best_value + 1) / 2 <= limits.mate_moves)
      break;
    if (limits.soft_time > 0 && ProtocolClockNow() - start >= limits.soft_time / 2) break;
  }
  if (!reported) {
    pv[1].path_length = 0;
    ProtocolCollect(report, last_search_value, ProtocolClockNow() - start, total);
  }
  thinking = 0;
  deepen_nodes_done = -1;
  search_ages_tables = 1;
  use_book = saved_use_book;
  analyze_mode = saved_analyze_mode;
  search_depth = saved_depth;
  search_move = saved_search_move;
  search_forced_moves = saved_search_forced_moves;
  // The next search starts afresh.
  pv[0].path_length = pv[0].path_depth = 0;
}
