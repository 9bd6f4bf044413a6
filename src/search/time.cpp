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

void TimeSet(int search_type) {
  int surplus = 0;
  if (tc_sudden_death == 1) {
    // Step 1: the rest of the game on the clock.
    if (!tc_increment) {
      time_limit = tc_time_remaining / 3;  // seconds / 3 read as tenths: a thirtieth
      absolute_time_limit = 5 * time_limit;
    } else {
      int t = tc_time_remaining / 30 + tc_increment - tc_operator_time;
      if (tc_time_remaining < 60) t = tc_increment;
      time_limit = 10 * t;
      if (tc_time_remaining < 10) time_limit = 5 * tc_increment;
      absolute_time_limit = 10 * (tc_time_remaining / 2);
    }
  } else {
    // Step 2: a number of moves in a time.
    int moves = tc_moves_remaining > 0 ? tc_moves_remaining : 1;
    surplus = tc_time_remaining - tc_simple_average_time * moves;
    int t = ((tc_increment - tc_operator_time) * moves + tc_time_remaining) / moves;
    if (surplus < tc_safety_margin)
      time_limit = 10 * std::min(t, tc_simple_average_time);
    else
      time_limit = static_cast<int>(std::min(static_cast<double>(t), 1.5 * tc_simple_average_time) * 10);
    absolute_time_limit = std::min(5 * time_limit, time_limit + 10 * (tc_time_remaining / 4 + surplus));
  }
  // Step 3: at least a tenth of a second.
  if (time_limit < 1) time_limit = 1;
  // Step 4: the search for a move to ponder and the book's own search are short.
  if (search_type == 2 || (booking && search_type == booking)) {
    time_limit /= 10;
    absolute_time_limit = 3 * time_limit;
  }
  // Step 5: the first moves out of book get more time.
  if (move_number <= last_move_in_book) time_limit = static_cast<int>(time_limit * 1.5);
  // Step 6: a fixed time per move overrides the budget.
  if (search_time_limit) time_limit = absolute_time_limit = 10 * search_time_limit;
  // Step 7: report the budget.
  if (!puzzling) {
    if (tc_sudden_death == 1)
      Print(1, "              ");
    else
      Print(1, "              time surplus %s  ", SignedTime(10 * surplus));
    Print(1, "time limit %s ", DisplayTime(static_cast<unsigned>(std::max(time_limit, 0))));
    Print(1, "%s", easy_move ? " [easy move]\n" : "\n");
  }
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
  // Step 3: searches without a clock.
  if (search_depth || pondering || analyze_mode) return 0;
  if (easy_move && !search_time_limit) {
    // Step 4: an easy move is played after a third of the time.
    if (elapsed < time_limit / 3) return 0;
  } else {
    // Step 5: the target time; with a fixed time per move it is a hard limit.
    if (elapsed < time_limit) return 0;
    if (search_time_limit) return 1;
  }
  // Step 6: never beyond the absolute limit.
  if (elapsed > absolute_time_limit) return 1;
  // Step 7: not in trouble, so the time is up.
  if (root_value >= last_search_value - 250 && !search_failed_low) return 1;
  // Step 8: a fresh iteration that has produced nothing worth waiting for.
  if (root_value == root_alpha && !search_failed_low && RootMovesSearched() == 1) return 1;
  // Step 9: in trouble, more time, and much more in deep trouble.
  if (elapsed < 2 * time_limit) return 0;
  if (root_value < last_search_value - 600 || search_failed_low) return elapsed >= 5 * time_limit ? 1 : 0;
  return 1;
}

void TimeAdjust(int time_used) {
  // Step 1: book the time used.
  tc_time_remaining -= time_used / 10;
  if (tc_moves_remaining == 1) {
    // Step 2: the next control begins.
    tc_moves += tc_secondary_moves;
    tc_time += tc_secondary_time;
    tc_moves_remaining = tc_secondary_moves;
    tc_time_remaining += tc_secondary_time;
    if (tc_sudden_death == 2) tc_sudden_death = 1;
    Print(0, "time control reached\n");
  } else {
    // Step 3: one move fewer to the control.
    tc_moves_remaining -= 1;
  }
  // Step 4: the increment.
  if (tc_increment) tc_time_remaining += tc_increment;
}
