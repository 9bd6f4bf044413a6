// The front end's clocks, mapped onto the program's time control.
#include <time.h>

#include "common/game.h"
#include "driver/protocol.h"
#include "search/search.h"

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
