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
// The rest of a game without moves to go is planned as this many moves.
static constexpr int game_horizon = 30;
// A move's share below this many milliseconds gets the short fixed-depth
// search instead of a time.
static constexpr long long shortest_share = 5;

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
    // The front end's delay on every move to go (on the game_horizon moves the
    // rest of the game is planned as) is charged to the clock.
    long long delays =
        static_cast<long long>(ProtocolMoveDelay()) * (moves_to_go > 0 ? moves_to_go : game_horizon);
    // A session of moves in a time keeps a reserve of its base to the end:
    // the moves that run into trouble then never eat the last moves' time.
    long long reserve = 0;
    if (moves_to_go > 0)
      reserve =
          std::min(std::max(static_cast<long long>(session_base), clock), longest_clock) / session_reserve;
    // Late in a session that has overspent, a quarter of what is left still
    // goes to the moves to go; in a game whose front end's delays eat more
    // than the clock holds, a sixteenth: the delays will end the game, and
    // the less the search takes the later.
    usable = std::max(usable - reserve - delays, usable / (moves_to_go > 0 ? 4 : 16));
  }
  return static_cast<long>(std::min(usable, longest_clock));
}

// A move's share of the clock below the shortest search the time control
// plans (a tenth of a second) is kept to as a fixed time, and one of a few
// milliseconds gets the short fixed-depth search: the rest of the clock is
// left to the front end's delays on the moves to come.
static void ShortShare(long long share) {
  if (share >= 100 || search_depth) return;
  if (share < shortest_share) {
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
  if (usable <= 0) {
    // Nothing left: a short fixed-depth search answers in milliseconds.
    search_depth = PANIC_DEPTH;
    usable = 0;
  }
  // The increment comes with every move, less what the front end takes of
  // each: that much can be spent on every move.
  long long bonus =
      std::clamp(static_cast<long long>(increment) - overhead - ProtocolMoveDelay(), 0LL, 3600000LL);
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
    // The rest of the game, planned as game_horizon moves in the time left
    // with the increment added to each: that share of the clock and the
    // increment, and in the deepest trouble at most five times that.
    tc_sudden_death = 0;
    tc_moves = tc_moves_remaining = tc_secondary_moves = game_horizon;
    SetRemaining(usable);
    tc_increment = static_cast<int>(bonus / 1000);
    tc_increment_ms = bonus;
    SetAverage(usable / game_horizon);
    if (usable > 0) ShortShare(usable / game_horizon + bonus);
  }
}

void ProtocolMoveTime(long time, long overhead) {
  search_depth = 0;
  search_time_limit = 0;
  search_time_limit_ms = -1;
  // A fixed time for the move, a hard limit: the front end's overhead and
  // the delay learnt from its clocks are kept back from it, but never more
  // than a twentieth of it.
  long long asked = std::max(static_cast<long long>(time), 0LL);
  long long keep = static_cast<long long>(overhead) + ProtocolMoveDelay();
  long long usable = asked - std::min(keep, asked / 20);
  if (usable < shortest_share) {
    search_depth = PANIC_DEPTH;
    return;
  }
  usable = std::min(usable, longest_clock);
  search_time_limit = static_cast<int>(usable / 1000);
  search_time_limit_ms = usable;
}

// The count of the control: its moves and time, the program's moves toward
// it, and after a move the clock the front end should report if no control
// came, with whether the count expects one (-1: nothing expected).
static int control_moves_per = 0;
static long control_base = 0;
static int control_moves = 0;
static long clock_without_control = -1;
static bool control_expected = false;

void ControlBegin(int moves, long base) {
  control_moves_per = std::max(moves, 0);
  control_base = std::max(base, 0L);
  control_moves = 0;
  clock_without_control = -1;
  control_expected = false;
}

int ControlMovesToGo() {
  if (control_moves_per <= 0) return 0;
  return control_moves_per - control_moves % control_moves_per;
}

long ControlMovePlayed(long clock, long spent, long increment) {
  long added = std::max(increment, 0L);
  if (control_moves_per <= 0) return added;
  control_moves++;
  control_expected = control_moves >= control_moves_per;
  if (control_expected) {
    added += control_base;
    control_moves = 0;
  }
  clock_without_control = std::max(clock - std::max(spent, 0L), 0L) + std::max(increment, 0L);
  return added;
}

// A control came when the clock gained at least half the control's time.
// One that came unexpected begins a new count; one that was expected and
// did not come is some moves ahead still: a quarter of the control's moves,
// at most ten, are planned to go.
void ControlClockReported(long clock) {
  if (clock_without_control < 0 || control_moves_per <= 0) return;
  bool came = clock > clock_without_control + control_base / 2;
  if (came && !control_expected) control_moves = 0;
  if (!came && control_expected) control_moves = control_moves_per - std::clamp(control_moves_per / 4, 1, 10);
  clock_without_control = -1;
  control_expected = false;
}

long ProtocolClockNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
