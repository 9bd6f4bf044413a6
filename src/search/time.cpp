// The program's clock: the budget of a search, when to stop, and booking
// the time used against the time control.
#include <algorithm>
#include <cstdio>

#include "book/book.h"
#include "common/game.h"
#include "common/output.h"
#include "search/search.h"

// DisplayTime of a signed number of tenths: a deficit shows with a minus.
static const char* SignedTime(int tenths) {
  static char text[40];
  if (tenths < 0)
    snprintf(text, sizeof text, "-%s", DisplayTime(static_cast<unsigned>(-tenths)));
  else
    snprintf(text, sizeof text, "%s", DisplayTime(static_cast<unsigned>(tenths)));
  return text;
}

// A value in tenths to the millisecond: the finer reading while it agrees.
static long long TenthsMs(int tenths, long long ms) {
  return ms >= 0 && ms / 100 == tenths ? ms : 100LL * tenths;
}

// Whether the clock has a finer source than whole seconds: a clock reported
// in hundredths or milliseconds, or an average of less than a second a move.
// Without one the arithmetic keeps to whole seconds (and to tenths for the
// budget) as it always has.
static bool ClockFine() {
  return ClockIsFine(tc_time_remaining, tc_time_remaining_ms) || ClockIsFine(tc_increment, tc_increment_ms) ||
         (tc_simple_average_time == 0 && ClockIsFine(tc_simple_average_time, tc_simple_average_ms));
}

// ms rounded down to a whole number of units (towards zero, as the whole
// seconds' integer division rounds).
static long long Whole(long long ms, long long unit) { return ms / unit * unit; }

void TimeSet(int search_type) {
  // Everything in milliseconds, rounded as finely as the clock's source.
  const bool fine = ClockFine();
  const long long second = fine ? 1 : 1000, tenth = fine ? 1 : 100;
  const long long remaining =
      fine ? ClockMs(tc_time_remaining, tc_time_remaining_ms) : 1000LL * tc_time_remaining;
  const long long increment = fine ? ClockMs(tc_increment, tc_increment_ms) : 1000LL * tc_increment;
  const long long average =
      fine ? ClockMs(tc_simple_average_time, tc_simple_average_ms) : 1000LL * tc_simple_average_time;
  const long long operator_time = 1000LL * tc_operator_time;
  long long limit, ceiling, surplus = 0;
  if (tc_sudden_death == 1) {
    // Step 1: the rest of the game on the clock.
    if (!increment) {
      limit = Whole(remaining / 30, tenth);  // a thirtieth
      ceiling = 5 * limit;
    } else {
      long long t = Whole(remaining / 30, second) + increment - operator_time;
      if (remaining < 60000) t = increment;
      limit = t;
      if (remaining < 10000) limit = increment / 2;
      ceiling = Whole(remaining / 2, second);
    }
  } else {
    // Step 2: a number of moves in a time.
    int moves = tc_moves_remaining > 0 ? tc_moves_remaining : 1;
    surplus = remaining - average * moves;
    long long t = Whole(((increment - operator_time) * moves + remaining) / moves, second);
    if (surplus < 1000LL * tc_safety_margin)
      limit = std::min(t, average);
    else
      limit =
          Whole(static_cast<long long>(std::min(static_cast<double>(t), 1.5 * static_cast<double>(average))),
                tenth);
    ceiling = std::min(5 * limit, limit + Whole(remaining / 4, second) + surplus);
  }
  // Step 3: at least a tenth of a second.
  if (limit < 100) limit = 100;
  // Step 4: the search for a move to ponder and the book's own search are short.
  if (search_type == 2 || (booking && search_type == booking)) {
    limit = Whole(limit / 10, tenth);
    ceiling = 3 * limit;
  }
  // Step 5: the first moves out of book get more time.
  if (move_number <= last_move_in_book)
    limit = Whole(static_cast<long long>(static_cast<double>(limit) * 1.5), tenth);
  // A forced move searched for its value is played soon: a tenth of the
  // budget, at most half a second.
  if (search_forced_moves && last[1] - first[1] == 1) {
    limit = std::min(std::max(Whole(limit / 10, tenth), 1LL), 500LL);
    ceiling = limit;
  }
  // Step 6: a fixed time per move overrides the budget.
  if (long long fixed = FixedMoveTimeMs(); fixed > 0) limit = ceiling = fixed;
  time_limit_ms = limit;
  absolute_time_limit_ms = ceiling;
  time_limit = static_cast<int>(limit / 100);
  absolute_time_limit = static_cast<int>(ceiling / 100);
  // Step 7: report the budget.
  if (!puzzling) {
    if (tc_sudden_death == 1)
      Print(1, "              ");
    else
      Print(1, "              time surplus %s  ", SignedTime(static_cast<int>(surplus / 100)));
    Print(1, "time limit %s ", DisplayTime(static_cast<unsigned>(std::max(time_limit, 0))));
    Print(1, "%s", easy_move ? " [easy move]\n" : "\n");
  }
}

long long FixedMoveTimeMs() {
  long long fixed = ClockMs(search_time_limit, search_time_limit_ms);
  return fixed > 0 ? fixed : 0;
}

// When the search began (or began on the clock) on the wall clock, in
// microseconds, and its nodes then: the rate at which it searches in real
// time paces the clock checks.
static long long wall_start_us = 0;
static int wall_start_nodes = 0;

void TimeStart() {
  start_time_ms = GetTimeMilliseconds(time_type);
  start_time = static_cast<int>(static_cast<unsigned>(start_time_ms / 100));
  wall_start_us = GetTimeMicroseconds(1);
  wall_start_nodes = nodes_searched;
}

long long TimeUsedMs() {
  long long now = GetTimeMilliseconds(time_type);
  if (start_time_ms >= 0 && static_cast<int>(static_cast<unsigned>(start_time_ms / 100)) == start_time)
    return now - start_time_ms;
  // A start known to the tenth only.
  return 100LL * (static_cast<int>(static_cast<unsigned>(now / 100)) - start_time);
}

bool TimeTargetReached() { return TimeUsedMs() >= TenthsMs(time_limit, time_limit_ms); }

// The wall-clock time between two clock checks, in microseconds: a fiftieth
// of the budget, from a millisecond to ten.
static long long CheckGapUs() {
  return std::clamp(TenthsMs(time_limit, time_limit_ms) * 20, 1000LL, 10000LL);
}

// The nodes a search of `nodes_per_ms` searches in one gap between checks.
static int PacedInterval(double nodes_per_ms) {
  double nodes = nodes_per_ms * static_cast<double>(CheckGapUs()) / 1000.0;
  return static_cast<int>(std::clamp(nodes, 200.0, 50000.0));
}

int TimeCheckInterval() {
  // A node limit is checked where the clock is, every thousand nodes.
  if (node_limit > 0) return 1000;
  // Until this search's own rate is known, the last search's.
  return PacedInterval(nodes_per_second / 1000.0);
}

// The checks follow the rate this search has had on the wall clock so far,
// so that a search that gets little of the processor still reads the clock
// every few milliseconds.  Only when the next check comes changes, so a
// search to a fixed depth searches the same nodes.
static void PaceTimeChecks() {
  if (node_limit > 0) return;
  long long wall = GetTimeMicroseconds(1) - wall_start_us;
  int nodes = nodes_searched >= wall_start_nodes ? nodes_searched - wall_start_nodes : nodes_searched;
  if (wall < 1000 || nodes <= 0) return;
  nodes_between_time_checks = PacedInterval(1000.0 * nodes / static_cast<double>(wall));
  next_time_check = nodes_searched + nodes_between_time_checks;
}

// The number of root moves searched so far in this iteration.
static int RootMovesSearched() {
  int n = static_cast<int>(last[1] - first[1]);
  if (n > ROOT_LIST_SIZE) n = ROOT_LIST_SIZE;
  int searched = 0;
  for (int i = 0; i < n; i++) searched += searched_this_root_move[i] != 0;
  return searched;
}

int TimeCheck() {
  // A signal that ends the program ends the search first.
  if (end_signal) return 1;
  // Step 1: the time used so far.
  int elapsed = static_cast<int>(GetTime(time_type)) - start_time;
  // Step 2: the progress line every `burp` seconds, once in each interval,
  // and only on a terminal, where the next line overwrites it.
  static int shown_search = -1, shown_interval = -1;
  if (nodes_searched > noise_level && verbosity_level > 8 && burp > 0 && elapsed >= 0 &&
      (elapsed / 10) % burp == 0) {
    int interval = elapsed / 10 / burp;
    if ((shown_search != start_time || shown_interval != interval) && OutputIsTerminal()) {
      printf("               %2i   %s\r", iteration_depth, DisplayTime(static_cast<unsigned>(elapsed)));
      fflush(stdout);
    }
    shown_search = start_time;
    shown_interval = interval;
  }
  if (search_progress) search_progress();
  PaceTimeChecks();
  // A node limit holds whatever the clock says.
  if (node_limit > 0 && nodes_searched >= node_limit) return 1;
  // Step 3: searches without a clock.
  if (search_depth || pondering || analyze_mode) return 0;
  const long long used = TimeUsedMs();
  const long long limit = TenthsMs(time_limit, time_limit_ms);
  const long long ceiling = TenthsMs(absolute_time_limit, absolute_time_limit_ms);
  const bool fixed = FixedMoveTimeMs() > 0;
  if (easy_move && !fixed) {
    // Step 4: an easy move is played after a third of the time.
    if (used < limit / 3) return 0;
  } else {
    // Step 5: the target time; with a fixed time per move it is a hard limit.
    if (used < limit) return 0;
    if (fixed) return 1;
  }
  // Step 6: never beyond the absolute limit.
  if (used > ceiling) return 1;
  // Step 7: not in trouble, so the time is up.
  if (root_value >= last_search_value - 250 && !search_failed_low) return 1;
  // Step 8: a fresh iteration that has produced nothing worth waiting for.
  if (root_value == root_alpha && !search_failed_low && RootMovesSearched() == 1) return 1;
  // Step 9: in trouble, more time, and much more in deep trouble.
  if (used < 2 * limit) return 0;
  if (root_value < last_search_value - 600 || search_failed_low) return used >= 5 * limit ? 1 : 0;
  return 1;
}

void TimeAdjust(int time_used) {
  // With a finer clock every tenth used counts; otherwise whole seconds.
  const bool fine = ClockFine();
  long long remaining = ClockMs(tc_time_remaining, tc_time_remaining_ms);
  // Step 1: book the time used.
  tc_time_remaining -= time_used / 10;
  remaining = std::max(remaining - 100LL * time_used, 0LL);
  if (tc_moves_remaining == 1) {
    // Step 2: the next control begins.
    tc_moves += tc_secondary_moves;
    tc_time += tc_secondary_time;
    tc_moves_remaining = tc_secondary_moves;
    tc_time_remaining += tc_secondary_time;
    remaining += 1000LL * tc_secondary_time;
    if (tc_sudden_death == 2) tc_sudden_death = 1;
    Print(0, "time control reached\n");
  } else {
    // Step 3: one move fewer to the control.
    tc_moves_remaining -= 1;
  }
  // Step 4: the increment.
  if (tc_increment) tc_time_remaining += tc_increment;
  if (fine) {
    remaining += ClockMs(tc_increment, tc_increment_ms);
    tc_time_remaining = static_cast<int>(std::min(remaining / 1000, 2000000000LL));
    tc_time_remaining_ms = remaining;
  }
}
