// The move picker of the full-width search, and what the pickers share.
#include <cassert>
#include <cstdio>

#include "common/game.h"
#include "common/output.h"
#include "moves/moves.h"
#include "search/search.h"

int NextHashMove(int ply, int side, PickerPhase phase) {
  Move move = hash_move[ply];
  if (!move) return 0;
  current_move[ply] = move;
  if (ValidMove(ply, side, move)) return phase;
  Print(1, "bad move from hash table, ply=%d\n", ply);
  if (log_file) {
    DisplayChessBoard(log_file, position[ply]);
    fprintf(log_file, "bad move: %s\n", OutputMove(&move, ply, side));
  }
  return 0;
}

// Expected gain of a capture: the plain difference when a cheaper piece takes
// a dearer one, else the static exchange.
static int CaptureKey(int ply, Move move, int side) {
  int a = piece_values[Piece(move)];
  int v = piece_values[Captured(move)];
  return a < v ? v - a : Swap(ply, From(move), To(move), side);
}

void NextSortCaptures(int ply, int side, int hash_key) {
  NextStatus& status = next_status[ply];
  Move* list = first[ply];
  int n = static_cast<int>(last[ply] - first[ply]);
  status.remaining = 0;
  for (int i = 0; i < n; i++) {
    if (list[i] == hash_move[ply] && hash_move[ply]) {
      list[i] = 0;
      sort_value[i] = hash_key;
    } else {
      sort_value[i] = CaptureKey(ply, list[i], side);
    }
    if (sort_value[i] >= 0) status.remaining++;
  }
  SortMovesByValue(list, sort_value, n);
  status.next = first[ply];
}

void NextGenerateCaptures(int ply, int depth, int side, int hash_key) {
  NextStatus& status = next_status[ply];
  if (status.generated == generated_captures) return;
  const BoardState& p = position[ply];
  status.target = side ? p.b_occupied : p.w_occupied;
  last[ply] = GenerateMoves(ply, depth, side, status.target, 1, first[ply]);
  status.generated = generated_captures;
  status.remaining = 0;
  NextSortCaptures(ply, side, hash_key);
}

void SortMovesByValue(Move* list, int* values, int n) {
  // Each move in turn goes back past the moves of smaller value before it,
  // never past one of equal value.
  for (int i = 1; i < n; i++) {
    const int value = values[i];
    const Move move = list[i];
    int j = i;
    for (; j > 0 && values[j - 1] < value; j--) {
      values[j] = values[j - 1];
      list[j] = list[j - 1];
    }
    values[j] = value;
    list[j] = move;
  }
}

// The order of the history moves of each ply, for the calls that find the
// history table as it was: per ply how far the picker got (0 nothing known,
// 1 looked through once, 2 ordered), the count of table changes it saw, and
// where it is in the order; the order itself lies in the ply's own part of
// an array parallel to move_list, as positions in the ply's list.
namespace {
enum HistoryOrderState : int { order_unknown = 0, order_scanned = 1, order_sorted = 2 };
HistoryOrderState order_state[MAX_PLY];
unsigned order_version[MAX_PLY];
int order_next[MAX_PLY], order_count[MAX_PLY];
int order_positions[MOVE_LIST_SIZE];
int order_values[MOVE_LIST_SIZE];
}  // namespace

void NextHistoryForget(int ply) { order_state[ply] = order_unknown; }

int NextHistoryMove(int ply, int side) {
  const int* history = side ? history_w : history_b;
  const unsigned version = history_updates[side ? 1 : 0];
  Move* list = first[ply];
  const int n = static_cast<int>(last[ply] - first[ply]);
  int* positions = order_positions + (list - move_list);
  HistoryOrderState& state = order_state[ply];
  if (state != order_unknown && order_version[ply] != version) state = order_unknown;
  // Step 1: the second call with the table unchanged: the moves with a
  // positive value, best first, equals in list order.
  if (state == order_scanned) {
    int* values = order_values + (list - move_list);
    int count = 0;
    for (int i = 0; i < n; i++) {
      if (!list[i]) continue;
      const int value = history[list[i] & 4095];
      if (value <= 0) continue;
      int j = count++;
      for (; j > 0 && values[j - 1] < value; j--) {
        values[j] = values[j - 1];
        positions[j] = positions[j - 1];
      }
      values[j] = value;
      positions[j] = i;
    }
    order_count[ply] = count;
    order_next[ply] = 0;
    state = order_sorted;
  }
  // Step 2: with the order known, the next move of it.
  if (state == order_sorted) {
    while (order_next[ply] < order_count[ply]) {
      Move* slot = list + positions[order_next[ply]++];
      if (*slot) {
        current_move[ply] = *slot;
        *slot = 0;
        return 1;
      }
    }
    return 0;
  }
  // Step 3: otherwise look through the whole list.
  Move* best = nullptr;
  int best_value = 0;
  for (Move* slot = list; slot < list + n; slot++) {
    if (*slot && history[*slot & 4095] > best_value) {
      best_value = history[*slot & 4095];
      best = slot;
    }
  }
  state = order_scanned;
  order_version[ply] = version;
  if (!best) return 0;
  current_move[ply] = *best;
  *best = 0;
  return 1;
}

// Hands out the next sorted capture with a non-negative key.
static int NextSortedMove(int ply) {
  NextStatus& status = next_status[ply];
  if (status.remaining <= 0) return 0;
  current_move[ply] = *status.next;
  *status.next = 0;
  status.next++;
  status.remaining--;
  return 1;
}

// The first move not handed out yet, in list order.
static int NextRemainingMove(int ply) {
  NextStatus& status = next_status[ply];
  while (status.next < last[ply]) {
    Move move = *status.next++;
    if (move) {
      current_move[ply] = move;
      return 1;
    }
  }
  return 0;
}

// Whether the root restriction of "search" applies: only when the move is
// in the root list, so that a stale restriction cannot empty the search.
static bool RootMoveRestricted() {
  if (!search_move) return false;
  for (Move* slot = first[1]; slot < last[1]; slot++)
    if (*slot == search_move) return true;
  return false;
}

static int NextRootMove(int side) {
  int n = static_cast<int>(last[1] - first[1]);
  if (n > ROOT_LIST_SIZE) n = ROOT_LIST_SIZE;
  // Step 1: after a first move that failed low, stop so that the window can
  // be widened.
  int searched = 0;
  for (int i = 0; i < n; i++) searched += searched_this_root_move[i] != 0;
  if (searched == 1 && searched_this_root_move[0] && root_value == root_alpha && !search_failed_high)
    return phase_done;
  // Step 2: an empty root list.
  if (n == 0) return phase_done;
  // Step 3: the next root move not yet searched.
  bool restricted = RootMoveRestricted();
  for (int i = 0; i < n; i++) {
    if (searched_this_root_move[i]) continue;
    if (restricted && first[1][i] != search_move) {
      searched_this_root_move[i] = 1;
      continue;
    }
    searched_this_root_move[i] = 1;
    current_move[1] = first[1][i];
    // Step 4: the progress line, overwritten by the next one (so only on a
    // terminal).
    if (nodes_searched > noise_level && verbosity_level > 8 && OutputIsTerminal()) {
      end_time = static_cast<int>(GetTime(time_type));
      char count[32];
      snprintf(count, sizeof count, "%ld/%ld", static_cast<long>(i + 1), static_cast<long>(n));
      printf("               %2i   %s %7s   ", iteration_depth,
             DisplayTime(static_cast<unsigned>(end_time - start_time)), count);
      printf(" %s      \r", OutputMove(&current_move[1], 1, side));
      fflush(stdout);
    }
    return phase_root;
  }
  // Step 5: the end of the list.
  return phase_done;
}

bool PickerStepSound(int ply, PickerPhase before, int returned, bool (*phase_of)(int)) {
  if (ply < 1 || ply >= MAX_PLY) return false;
  const NextStatus& status = next_status[ply];
  if (first[ply] > last[ply] || last[ply] > move_list + MOVE_LIST_SIZE || status.remaining < 0) return false;
  if (!phase_of(before)) return status.phase == before && returned == phase_done;
  if (!phase_of(status.phase) || status.phase < before) return false;
  if (returned == phase_done) return true;
  return phase_of(returned) && current_move[ply] != 0 && before <= returned && returned <= status.phase;
}

// The phases of NextMove for a turn not in check.
static int NextMoveStep(int depth, int ply, int side) {
  NextStatus& status = next_status[ply];
  switch (status.phase) {
    case phase_hash_move:  // Step 3: the transposition-table move.
      status.phase = phase_captures;
      if (NextHashMove(ply, side, phase_hash_move)) return phase_hash_move;
      [[fallthrough]];
    case phase_captures:  // Step 4: captures, best first.
      NextGenerateCaptures(ply, depth, side, -999999);
      if (NextSortedMove(ply)) {
        if (status.remaining == 0) status.phase = phase_killers;
        return phase_captures;
      }
      status.phase = phase_killers;
      [[fallthrough]];
    case phase_killers:  // Step 5: the killers.
      if (status.remaining == 0 && killer_move[ply][0] != hash_move[ply] &&
          ValidMove(ply, side, killer_move[ply][0])) {
        status.remaining = 1;
        current_move[ply] = killer_move[ply][0];
        return phase_killers;
      }
      status.phase = phase_history;
      if (killer_move[ply][1] != hash_move[ply] && ValidMove(ply, side, killer_move[ply][1])) {
        current_move[ply] = killer_move[ply][1];
        return phase_killers;
      }
      [[fallthrough]];
    case phase_history:  // Step 6: the quiet moves by history.
      if (status.generated != generated_all) {
        const BoardState& p = position[ply];
        BitBoard own = side ? p.w_occupied : p.b_occupied;
        last[ply] = GenerateMoves(ply, depth, side, ~(own | status.target), 0, last[ply]);
        status.generated = generated_all;
        NextHistoryForget(ply);
        for (Move* slot = first[ply]; slot < last[ply]; slot++) {
          if (*slot &&
              (*slot == hash_move[ply] || *slot == killer_move[ply][0] || *slot == killer_move[ply][1]))
            *slot = 0;
        }
      }
      if (NextHistoryMove(ply, side)) return phase_history;
      status.phase = phase_remaining;
      status.next = first[ply];
      [[fallthrough]];
    case phase_remaining:  // Step 7: whatever is left, in list order.
      return NextRemainingMove(ply) ? phase_remaining : phase_done;
    case phase_root:  // Step 8: the root.
      return NextRootMove(side);
    default:
      printf("oops!  next_status.phase is bad! [normal %d]\n", static_cast<int>(status.phase));
      return phase_done;
  }
}

int NextMove(int depth, int ply, int side) {
  // Step 1: a turn in check has its own picker.
  if (ply > 1 && in_check[ply]) return NextEvasion(ply, side);
  [[maybe_unused]] const PickerPhase before = next_status[ply].phase;
  int phase = NextMoveStep(depth, ply, side);
  assert(PickerStepSound(ply, before, phase, NextMovePhase));
  return phase;
}
