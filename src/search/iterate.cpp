// Iterative deepening: the book, the root list, the time budget, and one
// full-width search per iteration inside an aspiration window.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

// The bound a root re-search opens its window to, upwards or downwards.  It
// lies beyond every value a search returns: evaluations stay below the mate
// scores, and a mate is worth at most MATE - 1, so a re-search always
// brackets the value and an iteration ends.
static constexpr int RESEARCH_BOUND = 100000;
static_assert(MAX_EVALUATION < MATE_BOUND, "an evaluation is never taken for a mate");
static_assert(MATE < RESEARCH_BOUND, "a re-search brackets every value");

// The aspiration window: each iteration searches first within
// ASPIRATION_WINDOW of the last iteration's value.  When the value falls
// outside, the full-width search opens that side of the window all the way
// to RESEARCH_BOUND; the selective search, whose values move more from one
// search to the next, opens it step by step, each step four times the one
// before, so that a small change of the value costs a small re-search.
static constexpr int ASPIRATION_WINDOW = 400;
static int aspiration_step = ASPIRATION_WINDOW;

// The window of an iteration's first search, around `value`.
static void AspirationStart(int value) {
  root_alpha = value - ASPIRATION_WINDOW;
  root_beta = value + ASPIRATION_WINDOW;
  root_value = root_alpha;
  aspiration_step = ASPIRATION_WINDOW;
}

// The bound that replaces `bound` after the search failed beyond it
// (direction 1 above beta, -1 below alpha).
static int AspirationWiden(int bound, int direction) {
  if (!selective_search) return direction * RESEARCH_BOUND;
  aspiration_step *= 4;
  int widened = bound + direction * aspiration_step;
  if (widened > RESEARCH_BOUND || widened < -RESEARCH_BOUND || widened > MATE_BOUND || widened < -MATE_BOUND)
    return direction * RESEARCH_BOUND;
  return widened;
}
static_assert(ASPIRATION_WINDOW * 4 * 4 * 4 * 4 * 4 > 2 * MATE_BOUND, "a few steps reach the widest window");

static void ResetStatistics() {
  nodes_searched = 0;
  evaluations = evaluations_hashed = 0;
  max_search_depth = 0;
  transposition_hashes = transposition_hashes_value = 0;
  transposition_hashes_bound = transposition_hashes_cutoff = 0;
  pawn_hashes = king_hashes = 0;
  check_extensions_done = recapture_extensions_done = passed_pawn_extensions_done = 0;
  null_moves_tried = null_moves_wasted = 0;
  nodes_searched_null_move = nodes_searched_null_move_wasted = 0;
}

static int RootMoveCount() {
  int n = static_cast<int>(last[1] - first[1]);
  return n < ROOT_LIST_SIZE ? n : ROOT_LIST_SIZE;
}

static int RootMovesSearched() {
  int n = RootMoveCount(), searched = 0;
  for (int i = 0; i < n; i++) searched += searched_this_root_move[i] != 0;
  return searched;
}

static int Elapsed() { return static_cast<int>(GetTime(time_type)) - start_time; }

// Step 6 of an iteration: print the line of pv[1] and put it into the table.
// Returns the material balance (in pawns, White's view) at its end.
static int StoreLine(int side, bool printing, int material) {
  int turn = side;
  int length = std::min(pv[1].path_length, MAX_PV_LENGTH);
  int printed = 0;
  bool indent_due = false;
  for (int i = 1; i <= length; i++) {
    pv[i + 1] = pv[i];
    Move move = pv[1].path[i];
    if (!ValidMove(i, turn, move)) {
      StorePV(i, turn);  // logs the bad move
      break;
    }
    if (printing) {
      if (indent_due) Print(3, "%37s", "");
      indent_due = false;
      Print(3, " %s", OutputMove(&move, i, turn));
      if (show_extensions) {
        static const char marks[] = "-x=.";
        for (int b = 0; b < 4; b++)
          if (pv_extensions[1][i] & (1 << b)) Print(2, "%c", marks[b]);
      }
      if (++printed % 8 == 0) {
        Print(3, "\n");
        indent_due = true;
      }
    }
    if (!abort_search) StorePV(i, turn);
    MakeMove(i, move, turn);
    material = position[i + 1].material_evaluation / 1000;
    turn = !turn;
  }
  if (printing) {
    if (pv[1].path_hashed) {
      if (indent_due) Print(3, "%37s", "");
      Print(3, " ...");
      indent_due = false;
    }
    if (!indent_due) Print(3, "  \n");
  }
  return material;
}

// Puts the previous principal variation into the table so that the first
// iteration follows it.
static void ReplayPreviousLine(int side) {
  int turn = side;
  int length = std::min(pv[0].path_length, MAX_PV_LENGTH);
  for (int i = 1; i <= length; i++) {
    pv[i] = pv[i - 1];
    Move move = pv[i].path[i];
    if (!ValidMove(i, turn, move)) {
      StorePV(i, turn);  // logs the bad move
      break;
    }
    StorePV(i, turn);
    MakeMove(i, move, turn);
    turn = !turn;
  }
}

int Iterate(int side, int search_type) {
  // Step 1: a fresh search: aged tables, clocks, counters, window.
  if (search_ages_tables) AgeTranspositionTables();
  time_abort = abort_search = 0;
  search_failed_high = search_failed_low = 0;
  TimeStart();
  program_start_time = start_time;
  ResetStatistics();
  next_time_check = nodes_between_time_checks;
  root_alpha = root_value = -(MATE + 1);
  root_beta = MATE + 1;
  root_wtm = side;
  RepetitionMakeRoom();
  PrepareEvaluation(side);
  first[0] = last[0] = move_list;

  // Step 2: the root move list (the book's search brings its own).
  if (!booking) RootMoveList(side);

  // A single generated move may still leave the king in check (or take a
  // king in a set-up position).
  if (last[1] - first[1] == 1) {
    if (Captured(first[1][0]) == king) {
      last[1] = first[1];
    } else {
      MakeMove(1, first[1][0], side);
      if (KingAttacked(2, side)) last[1] = first[1];
    }
  }
  int root_moves = RootMoveCount();

  // Step 3: no legal move, stalemate or checkmate.
  if (root_moves == 0) {
    program_end_time = static_cast<int>(GetTime(time_type));
    pv[1].path_length = 0;
    root_value = last_search_value = KingAttacked(1, side) ? -(MATE - 1) : DrawScore();
    nodes_searched = 1;
    return root_value;
  }

  // Step 4: a single legal move is played at once; the value stays that of
  // the previous search.  Where the value is reported, the move is searched.
  if (root_moves == 1 && !search_forced_moves) {
    pv[1].path[1] = first[1][0];
    pv[1].path_length = 1;
    pv[1].path_hashed = 0;
    pv[1].path_depth = 0;
    program_end_time = static_cast<int>(GetTime(time_type));
    nodes_searched = 1;
    return last_search_value;
  }

  // A search stopped before its first iteration has searched a move (a
  // "?" or the end of the input right at the start) still has a move to
  // play, one of this position: the first of the ordered root moves, not
  // the line some earlier search left behind.
  pv[1].path[1] = first[1][0];
  pv[1].path_length = 1;
  pv[1].path_hashed = 0;
  pv[1].path_depth = 0;

  // Step 5: the time budget and the polling interval.
  TimeSet(search_type);
  nodes_between_time_checks = TimeCheckInterval();
  if (node_limit > 0) next_time_check = std::min(next_time_check, nodes_between_time_checks);

  // Step 6: the first iteration, following on from the last search.
  iteration_depth = pv[0].path_depth < 2 ? 1 : std::min(pv[0].path_depth + 1, MAX_ITERATION_DEPTH);
  Print(2, "              depth   time   value    variation (%d)\n", iteration_depth);

  // Step 7: the book.
  if (!booking && use_book && Book(side, 1)) {
    root_value = last_search_value = 0;
    last_move_in_book = move_number;
  } else {
    // Step 8: the clocks, and the previous line replayed into the table.
    TimeStart();
    program_start_time = start_time;
    long long cpu_start = GetTimeMicroseconds(0);
    long long wall_start = GetTimeMicroseconds(1);
    if (iteration_depth != 1 && pv[0].path_length > 0) ReplayPreviousLine(side);

    // Step 9: the iterations.
    int material = 0;
    int value = last_search_value;
    for (; iteration_depth <= MAX_ITERATION_DEPTH; iteration_depth++) {
      // Step 9.1: the iteration's banner in the trace.
      if (trace_level) {
        printf("==================================\n");
        printf("=      search iteration %2d       =\n", iteration_depth);
        printf("==================================\n");
      }
      // Step 9.2: no root move searched yet.
      std::memset(searched_this_root_move, 0, sizeof searched_this_root_move);
      search_failed_high = search_failed_low = 0;
      // Step 9.3: search until the iteration is complete.
      int searched_before = -1;
      for (;;) {
        if (time_abort || abort_search) break;
        value = Search(root_alpha, root_beta, side, iteration_depth, 1, 1, node_pv);
        if (abort_search) break;
        if (value >= root_beta) {
          // Fail high: open the window upwards and search the move again.
          root_alpha = root_beta - 1;
          search_failed_high = 1;
          search_failed_low = 0;
          root_beta = AspirationWiden(root_beta, 1);
          searched_this_root_move[0] = 0;
          root_value = root_alpha;
          searched_before = -1;
          continue;
        }
        if (value > root_alpha) break;
        int searched = RootMovesSearched();
        if (searched == root_moves && root_moves >= 2) break;
        if (searched == searched_before) break;  // nothing more to search
        searched_before = searched;
        if (searched != 1 || search_failed_high) continue;
        // The first move failed low: open the window downwards.
        search_failed_high = 0;
        search_failed_low = 1;
        root_alpha = root_value = AspirationWiden(root_alpha, -1);
        searched_this_root_move[0] = 0;
        easy_move = 0;
        searched_before = -1;
        if (nodes_searched > noise_level && !time_abort) {
          Print(2, "               %2i   %s      --   ", iteration_depth,
                DisplayTime(static_cast<unsigned>(Elapsed())));
          Print(2, " %s\n", OutputMove(&first[1][0], 1, side));
        }
      }
      // Step 9.4: a value inside the window becomes the search's value.
      if (root_alpha < root_value && root_value < root_beta) last_search_value = root_value;
      // Step 9.5: the iteration's report line.
      bool printing = !abort_search && nodes_searched > noise_level;
      if (printing) {
        end_time = static_cast<int>(GetTime(time_type));
        Print(3, "               %2i-> %s", iteration_depth,
              DisplayTime(static_cast<unsigned>(end_time - start_time)));
        Print(3, "%s   ", DisplayEvaluation(value));
      }
      // Step 9.6: print the line and store it in the table.
      if (value != -(MATE - 1))
        material = StoreLine(side, printing, material);
      else if (printing)
        Print(3, "  \n");
      if (search_report && !abort_search)
        search_report(iteration_depth, value, Elapsed(), static_cast<std::uint64_t>(nodes_searched), pv[1]);
      // Step 9.7: the next window.
      AspirationStart(value);
      // Step 9.8: a better mate than the last one, the depth limit, an
      // abort, or the target time used.
      if (value > MATE_BOUND && value > last_mate_score) break;
      if (search_depth && search_depth <= iteration_depth) break;
      if (time_abort || abort_search) break;
      if (thinking && !search_depth && TimeTargetReached()) break;
    }
    if (iteration_depth > MAX_ITERATION_DEPTH) iteration_depth = MAX_ITERATION_DEPTH;

    // Step 10: statistics.
    // The entries of each table written by this search are counted as the
    // search writes them.
    int used_w = trans_ref_w ? trans_used_w : 0, used_b = trans_ref_b ? trans_used_b : 0;
    end_time = static_cast<int>(GetTime(time_type));
    int elapsed = std::max(end_time - start_time, 10);
    // The rate from the processor time in microseconds, so that a search of
    // a fraction of a second reports its own rate, not the last long one's.
    long long cpu = std::max(GetTimeMicroseconds(0) - cpu_start, 1LL);
    long long wall = GetTimeMicroseconds(1) - wall_start;
    cpu_percent = wall <= 0 ? 100 : static_cast<int>(std::min<long long>(100LL * cpu / wall, 100));
    nodes_per_second = static_cast<int>(std::min<long long>(1000000LL * nodes_searched / cpu, 2000000000LL));
    int evals = evaluations ? evaluations : 1;
    int nodes = nodes_searched ? nodes_searched : 1;

    // Step 11: print the statistics.
    if (!abort_search || time_abort) {
      Print(4, "              time:%s  cpu:%d%%  mat:%d", DisplayTime(static_cast<unsigned>(elapsed)),
            cpu_percent, side ? material : -material);
      Print(4, "  n:%d/%d  maxd:%d  nps:%d\n", nodes_searched, evaluations, max_search_depth,
            nodes_per_second);
      Print(5, "              ext-> checks:%d recaps:%d pawns:%d\n", check_extensions_done,
            recapture_extensions_done, passed_pawn_extensions_done);
      Print(6, "              hashing-> trans/ref:%d%%  pawn:%d%%  king:%d%%",
            static_cast<int>(100LL * transposition_hashes / nodes),
            static_cast<int>(100LL * pawn_hashes / evals),
            static_cast<int>(100LL * king_hashes / (2LL * evals)));
      Print(6, "  evals:%d%%\n",
            static_cast<int>(100LL * evaluations_hashed / std::max(evaluations_hashed + evaluations, 1)));
      Print(6, "              hashing-> value:%d%%  bound:%d%%  cutoff:%d%%",
            static_cast<int>(100LL * transposition_hashes_value / nodes),
            static_cast<int>(100LL * transposition_hashes_bound / nodes),
            static_cast<int>(100LL * transposition_hashes_cutoff / nodes));
      Print(6, "  used:w%d%% b%d%%\n", static_cast<int>(100LL * used_w / (hash_table_size + 1)),
            static_cast<int>(100LL * used_b / (hash_table_size + 1)));
      Print(7, "              nulls used[%d/%d] wasted[%d/%d]\n", null_moves_tried - null_moves_wasted,
            nodes_searched_null_move - nodes_searched_null_move_wasted, null_moves_wasted,
            nodes_searched_null_move_wasted);
    }
  }

  // Step 12: the search's time and value, and the last mate found.
  program_end_time = static_cast<int>(GetTime(time_type));
  if (last_search_value > MATE_BOUND || last_search_value < -MATE_BOUND) last_mate_score = last_search_value;
  return last_search_value;
}
