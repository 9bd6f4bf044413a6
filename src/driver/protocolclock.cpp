// The front end's clocks, mapped onto the program's time control.
#include <time.h>

#include <algorithm>

#include "common/game.h"
#include "driver/protocol.h"
#include "search/search.h"

// The longest clock the time control is given: ten days.
static constexpr long long longest_clock = 864000000;
// The part of a session's base kept in reserve to the end of the session.
static constexpr long long session_reserve = 12;

// The program's clock to the millisecond: whole seconds and the finer reading.
static void SetRemaining(long long ms) {
  tc_time = tc_time_remaining = tc_secondary_time = static_cast<int>(ms / 1000);
  tc_time_remaining_ms = ms;
}
static void SetAverage(long long ms) {
  tc_simple_average_time = static_cast<int>(ms / 1000);
  tc_simple_average_ms = ms;
}

// The clock the front end should report next if it charged the program
// only the time its search took (-1 when not known), and what the front
// end's own delays have cost the program's clock a move, on average.
static long expected_clock = -1;
static long move_delay = 0;

void ProtocolClockSpent(long clock, long spent, long added) {
  expected_clock = clock >= 0 && spent >= 0 && added >= 0 ? clock - spent + added : -1;
}

// The clock reported against the one expected: the delay of the last move.
// A difference beyond a second is another session's time or a clock set
// anew, not a delay.
void ProtocolClockReported(long remaining) {
  if (expected_clock < 0) return;
  long delay = expected_clock - remaining;
  expected_clock = -1;
  if (delay < -50 || delay > 1000) return;
  move_delay = (3 * move_delay + delay) / 4;
}

long ProtocolMoveDelay() { return std::max(move_delay, 0L); }

// The clock less the front end's overhead and a twentieth of itself.
static long long Unreserved(long long clock, long overhead) { return clock - overhead - clock / 20; }

long ProtocolUsable(long remaining, int moves_to_go, long overhead, long session_base) {
  long long clock = std::max(static_cast<long long>(remaining), 0LL);
  long long usable = Unreserved(clock, overhead);
  if (usable > 0) {
    // The front end's delay on every move to go (on the thirty moves the
    // rest of the game is planned as) is charged to the clock.
    long long delays = static_cast<long long>(ProtocolMoveDelay()) * (moves_to_go > 0 ? moves_to_go : 30);
    // A session of moves in a time keeps a reserve of its base to the end:
    // the moves that run into trouble then never eat the last moves' time.
    long long reserve = 0;
    if (moves_to_go > 0)
      reserve =
          std::min(std::max(static_cast<long long>(session_base), clock), longest_clock) / session_reserve;
    // Late in a session or a game that has overspent, a quarter of what is
    // left still goes to the moves to go.
    usable = std::max(usable - reserve - delays, usable / 4);
  }
  return static_cast<long>(std::min(usable, longest_clock));
}

// A move's share of the clock below the shortest search the time control
// plans (a tenth of a second) is kept to as a fixed time, and one of a few
// milliseconds gets the short fixed-depth search: the rest of the clock is
// left to the front end's delays on the moves to come.
static void ShortShare(long long share) {
  if (share >= 100 || search_depth) return;
  if (share < 20) {
    search_depth = PANIC_DEPTH;
    return;
  }
  search_time_limit = 0;
  search_time_limit_ms = share;
}

void ProtocolClock(long remaining, long increment, int moves_to_go, long overhead, long session_base) {
  search_time_limit = 0;
  search_time_limit_ms = -1;
  search_depth = 0;
  tc_operator_time = 0;
  tc_safety_margin = 0;
  long long usable = ProtocolUsable(remaining, moves_to_go, overhead, session_base);
  if (Unreserved(remaining, overhead) < 300) {
    // A few tenths left: a short fixed-depth search answers in milliseconds.
    search_depth = PANIC_DEPTH;
    usable = 0;
  }
  long long bonus = std::clamp(static_cast<long long>(increment), 0LL, 3600000LL);
  if (moves_to_go > 0) {
    // The moves in the control, and one more: the last move before the
    // control never spends the whole clock.  With the average rounded up
    // the surplus is never positive, and the time control then plans at
    // most the average per move and never more than three quarters of the
    // clock, however deep the search's trouble.
    int moves = std::min(moves_to_go, 999) + 1;
    ShortShare(usable / moves);
    tc_sudden_death = 0;
    tc_moves = tc_moves_remaining = tc_secondary_moves = moves;
    SetRemaining(usable);
    tc_increment = 0;
    tc_increment_ms = -1;
    SetAverage((usable + moves - 1) / moves);
  } else {
    // The rest of the game, planned as thirty moves in the time left with
    // the increment added to each: a thirtieth of the clock and the
    // increment, but never more than a twentieth of the clock, and in the
    // deepest trouble at most five times that.
    tc_sudden_death = 0;
    tc_moves = tc_moves_remaining = tc_secondary_moves = 30;
    SetRemaining(usable);
    tc_increment = static_cast<int>(bonus / 1000);
    tc_increment_ms = bonus;
    SetAverage(usable / 30);
    if (usable > 0) ShortShare(usable / 30 + bonus);
  }
}

void ProtocolMoveTime(long time, long overhead) {
  search_depth = 0;
  search_time_limit = 0;
  search_time_limit_ms = -1;
  // A fixed time for the move, a hard limit: the front end's delays are
  // kept back from it, but never more than a fifth of it.
  long long asked = std::max(static_cast<long long>(time), 0LL);
  long long usable = asked - std::min(static_cast<long long>(overhead), asked / 5);
  if (usable < 20) {
    search_depth = PANIC_DEPTH;
    return;
  }
  usable = std::min(usable, longest_clock);
  search_time_limit = static_cast<int>(usable / 1000);
  search_time_limit_ms = usable;
}

long ProtocolClockNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
