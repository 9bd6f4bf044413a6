// The front end's clock on the program's time control: whatever the clock
// says, the most a search may use (its target, or the hard limit it keeps
// to in trouble) fits in what is left after the safety margin, so the
// program never loses on time; and it does not play for nothing while time
// is plentiful.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "book/book.h"
#include "common/game.h"
#include "common/output.h"
#include "driver/protocol.h"
#include "search/search.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_verbosity_ = verbosity_level;
    verbosity_level = 0;
    // The first move out of book: the time control then plans half as much
    // again as usual, the most it ever plans.
    move_number = 12;
    last_move_in_book = 12;
    easy_move = 0;
    puzzling = 0;
    booking = 0;
    // No delay of the front end learnt from an earlier test.
    for (int i = 0; i < 60; i++) {
      ProtocolClockSpent(10000, 0, 0);
      ProtocolClockReported(10000);
    }
  }
  void TearDown() override {
    verbosity_level = saved_verbosity_;
    search_depth = search_time_limit = 0;
    search_time_limit_ms = -1;
    tc_time_remaining_ms = tc_increment_ms = tc_simple_average_ms = -1;
    move_number = 1;
    last_move_in_book = -100;
    tc_moves = 60;
    tc_time = 1800;
    tc_moves_remaining = 60;
    tc_time_remaining = 1800;
    tc_secondary_moves = 30;
    tc_secondary_time = 900;
    tc_simple_average_time = 30;
    tc_increment = 0;
    tc_sudden_death = 0;
  }
  // The longest the search may think, in milliseconds: TimeCheck lets it run
  // to its target and, in trouble, to the hard limit, never beyond both.
  static long Longest() { return static_cast<long>(std::max(time_limit_ms, absolute_time_limit_ms)); }
  int saved_verbosity_ = 9;
};

struct Clock {
  long remaining, increment;
  int moves_to_go;
};

TEST_F(ClockTest, NoSearchOutlastsTheClock) {
  const long overhead = 100;
  const Clock clocks[] = {
      // Sudden death, with and without increments.
      {3600000, 0, 0},
      {300000, 0, 0},
      {60000, 0, 0},
      {10000, 0, 0},
      {5000, 0, 0},
      {2000, 0, 0},
      {1000, 0, 0},
      {700, 0, 0},
      {60000, 1000, 0},
      {10000, 100, 0},
      {3000, 2000, 0},
      {12000, 15000, 0},
      {65000, 30000, 0},
      {900, 5000, 0},
      // Moves in a time, down to the last move before the control.
      {5400000, 0, 40},
      {600000, 0, 40},
      {60000, 0, 10},
      {20000, 0, 2},
      {20000, 0, 1},
      {5000, 0, 1},
      {2500, 0, 1},
      {1500, 0, 3},
      {60000, 5000, 1},
      {4000, 3000, 2},
  };
  for (const Clock& c : clocks) {
    ProtocolClock(c.remaining, c.increment, c.moves_to_go, overhead, 0);
    if (search_depth) {
      // All but out of time: a fixed shallow search.
      EXPECT_EQ(PANIC_DEPTH, search_depth) << c.remaining;
      EXPECT_LT(c.remaining, 1000) << "a fixed depth with time to spare";
      continue;
    }
    TimeSet(1);
    EXPECT_LE(Longest(), c.remaining - overhead)
        << "clock " << c.remaining << " +" << c.increment << " / " << c.moves_to_go;
    // At least a tenth of a second, or a fixed share of at least 5 ms
    // where the clock is all but gone.
    EXPECT_GE(time_limit_ms, 5) << c.remaining;
    if (FixedMoveTimeMs() == 0) {
      EXPECT_GE(time_limit, 1) << c.remaining;
    }
  }
}

TEST_F(ClockTest, PlentifulTimeIsUsed) {
  // An hour for the game: more than a tenth of it on one move would leave
  // too little for the rest, less than five seconds is playing for nothing.
  ProtocolClock(3600000, 0, 0, 100, 0);
  TimeSet(1);
  EXPECT_GE(time_limit, 50);
  EXPECT_LE(time_limit, 3600);
  // Forty moves in ninety minutes.
  ProtocolClock(5400000, 0, 40, 100, 5400000);
  TimeSet(1);
  EXPECT_GE(time_limit, 600);
  EXPECT_LE(Longest(), 5400000 / 4);
}

// A fixed time is kept to the millisecond: the search stops at it, less the
// front end's overhead of 100 ms but never more than a twentieth of it.
TEST_F(ClockTest, AFixedMoveTimeIsAHardLimit) {
  const long times[] = {60000, 5000, 1500, 1000, 900, 500, 300, 250, 150, 100, 50, 20, 0};
  for (long t : times) {
    ProtocolMoveTime(t, 100);
    if (search_depth) {
      EXPECT_EQ(PANIC_DEPTH, search_depth);
      EXPECT_LT(t, 10);
      continue;
    }
    TimeSet(1);
    EXPECT_LE(Longest(), t - std::min(100L, t / 20)) << t;
    EXPECT_GE(time_limit_ms, t * 19 / 20 - 1) << t;
  }
}

// A fixed time with the front ends' usual overhead of 10 ms (xboard's "st",
// UCI's "go movetime") keeps back only that, and a twentieth of a short
// time: a second is planned as 990 ms, a tenth as 95 ms.
TEST_F(ClockTest, AFixedTimeKeepsBackOnlyTheOverhead) {
  const long times[] = {100, 200, 500, 1000, 5000};
  for (long t : times) {
    ProtocolMoveTime(t, 10);
    ASSERT_EQ(0, search_depth) << t;
    TimeSet(1);
    EXPECT_EQ(t - std::min(10L, t / 20), time_limit_ms) << t;
    EXPECT_LE(Longest(), time_limit_ms) << t;
  }
}

// Fractions of a second a move are planned as such, not rounded to whole
// seconds (which made 20 s for 40 moves nothing a move).
TEST_F(ClockTest, FractionsOfASecondAMoveCount) {
  move_number = 30;  // no book bonus
  struct Case {
    long remaining, increment;
    int moves_to_go;
    long low, high;  // the target time of the move, in milliseconds
  };
  const Case cases[] = {
      {20000, 0, 40, 400, 500},  {10000, 0, 40, 200, 250},  {40000, 0, 40, 800, 1000},
      {10000, 100, 0, 300, 433}, {60000, 0, 0, 1700, 2000}, {3000, 0, 1, 1000, 1500},
  };
  for (const Case& c : cases) {
    ProtocolClock(c.remaining, c.increment, c.moves_to_go, 100, 0);
    ASSERT_EQ(0, search_depth);
    TimeSet(1);
    EXPECT_GE(time_limit_ms, c.low) << c.remaining << " +" << c.increment << " / " << c.moves_to_go;
    EXPECT_LE(time_limit_ms, c.high) << c.remaining << " +" << c.increment << " / " << c.moves_to_go;
    EXPECT_EQ(time_limit, time_limit_ms / 100) << "the tenths agree";
  }
}

// A session of moves in a time played out move by move, the clock charged
// with what each search may take and the front end's delay, which the
// program learns from the clocks reported: spending the target every move
// leaves a reserve at the control but uses most of the clock; spending the
// hard limit every move (a search in trouble at every move) still never
// runs the clock out.
TEST_F(ClockTest, ASessionOfMovesKeepsAReserve) {
  move_number = 30;  // no book bonus
  struct Case {
    long base;
    int moves;
  };
  const Case sessions[] = {{10000, 40}, {20000, 40}, {60000, 40}, {300000, 40}, {5400000, 40},
                           {30000, 20}, {10000, 10}, {5000, 5},   {60000, 2}};
  const long overhead = 100;
  for (long delay : {0L, 20L, 60L}) {
    for (const Case& c : sessions) {
      for (bool trouble : {false, true}) {
        long clock = c.base, least = c.base;
        ProtocolClockSpent(-1, 0, 0);
        for (int to_go = c.moves; to_go >= 1; to_go--) {
          ProtocolClockReported(clock);
          ProtocolClock(clock, 0, to_go, overhead, c.base);
          long spent = 5;  // a fixed-depth search
          if (!search_depth) {
            TimeSet(1);
            spent = trouble ? Longest() : static_cast<long>(time_limit_ms);
          }
          ProtocolClockSpent(clock, spent, 0);
          clock -= spent + delay;
          least = std::min(least, clock);
        }
        const double used = 1.0 - static_cast<double>(clock) / static_cast<double>(c.base);
        const std::string what = std::to_string(c.moves) + " moves in " + std::to_string(c.base) +
                                 " ms, delay " + std::to_string(delay) + ", trouble " +
                                 std::to_string(trouble);
        EXPECT_GT(least, 0) << what;
        if (!trouble) {
          EXPECT_GE(used, 0.5) << what;
          EXPECT_LE(used, 0.95) << what;
        }
      }
    }
  }
  ProtocolClockSpent(-1, 0, 0);
}

// A game of 120 moves on a minute without increment, with a slow front end
// (polyglot under load took 80 ms a move): each move costs the front end's
// delay on top of the search, and the program, which learns the delay,
// keeps enough for the moves to come.
TEST_F(ClockTest, ALongSuddenDeathGameWithASlowFrontEnd) {
  move_number = 30;  // no book bonus
  for (long delay : {0L, 30L, 60L, 80L}) {
    long clock = 60000, least = clock;
    ProtocolClockSpent(-1, 0, 0);
    for (int move = 0; move < 120; move++) {
      ProtocolClockReported(clock);
      ProtocolClock(clock, 0, 0, 100, 0);
      long spent = 5;  // a fixed-depth search
      if (!search_depth) {
        TimeSet(1);
        spent = static_cast<long>(time_limit_ms);
      }
      ProtocolClockSpent(clock, spent, 0);
      clock -= spent + delay;
      least = std::min(least, clock);
    }
    EXPECT_GT(least, 0) << "delay " << delay;
  }
  ProtocolClockSpent(-1, 0, 0);
}

// The front end's delay is what its clock shows beyond the search's own
// time; it is learnt from the clocks reported, and a clock that gained a
// new session's time is no delay.
TEST_F(ClockTest, TheFrontEndsDelayIsLearnt) {
  long clock = 10000;
  for (int move = 0; move < 20; move++) {
    ProtocolClockSpent(clock, 200, 0);
    clock -= 200 + 40;
    ProtocolClockReported(clock);
  }
  EXPECT_GE(ProtocolMoveDelay(), 30);
  EXPECT_LE(ProtocolMoveDelay(), 40);
  long learnt = ProtocolMoveDelay();
  ProtocolClockSpent(clock, 200, 0);
  ProtocolClockReported(clock + 10000);
  EXPECT_EQ(learnt, ProtocolMoveDelay());
  // The delay comes off the time planned for each move to go.
  long with = ProtocolUsable(10000, 40, 100, 10000);
  for (int move = 0; move < 40; move++) {
    ProtocolClockSpent(clock, 200, 0);
    ProtocolClockReported(clock - 200);
  }
  EXPECT_EQ(0, ProtocolMoveDelay());
  EXPECT_GE(ProtocolUsable(10000, 40, 100, 10000) - with, 40 * (learnt - 1));
  ProtocolClockSpent(-1, 0, 0);
}

// The planned time of one move, for the clocks of the complaints that the
// program spent far too little: the fixed times a front end asks for, the
// last seconds of a game without increment, and a clock of tenths with an
// increment, which is spent rather than searched at a fixed shallow depth.
TEST_F(ClockTest, ThePlannedTimeOfAMove) {
  move_number = 30;  // no book bonus
  struct Case {
    const char* what;
    long movetime;  // -1: a clock
    long remaining, increment;
    int moves_to_go;
    long low, high;  // the target time, in milliseconds
  };
  const long overhead = 10;  // UCI's Move Overhead and xboard's
  const Case cases[] = {
      {"go movetime 1000", 1000, 0, 0, 0, 990, 990},
      {"go movetime 200", 200, 0, 0, 0, 190, 190},
      {"go movetime 50", 50, 0, 0, 0, 48, 48},
      {"1+0 with 5 s left", -1, 5000, 0, 0, 150, 170},
      {"1+0 with a minute", -1, 60000, 0, 0, 1850, 1910},
      {"10+0.1 with 0.3 s left", -1, 300, 100, 0, 95, 100},
      {"10+0.1 with 10 s", -1, 10000, 100, 0, 390, 410},
      {"40/20 with 20 s for 40 moves", -1, 20000, 0, 40, 400, 460},
      {"40/20 with 2.5 s for the last 3 moves", -1, 2500, 0, 3, 130, 600},
  };
  for (const Case& c : cases) {
    if (c.movetime >= 0)
      ProtocolMoveTime(c.movetime, overhead);
    else
      ProtocolClock(c.remaining, c.increment, c.moves_to_go, overhead, c.moves_to_go > 0 ? 20000 : 0);
    EXPECT_EQ(0, search_depth) << c.what;
    TimeSet(1);
    EXPECT_GE(time_limit_ms, c.low) << c.what;
    EXPECT_LE(time_limit_ms, c.high) << c.what;
    long most = c.movetime >= 0 ? c.movetime - std::min(overhead, c.movetime / 20) : c.remaining - overhead;
    EXPECT_LE(Longest(), most) << c.what;
  }
}

// The control counted on the program's own moves: a match runner's opening
// moves (made in force mode) count for nobody, so a game of 40 moves in a
// time reaches its control after the program's fortieth move; a front end
// that counts more (a loaded game) adds the time earlier, and the count
// starts again there; an expected control that does not come is planned as
// a few moves ahead, never as the next control's 40 moves on the clock left.
TEST_F(ClockTest, TheControlIsCountedOnTheProgramsMoves) {
  const long base = 20000;
  ControlBegin(40, base);
  long clock = base;
  for (int move = 1; move <= 40; move++) {
    EXPECT_EQ(41 - move, ControlMovesToGo()) << move;
    long added = ControlMovePlayed(clock, 300, 0);
    EXPECT_EQ(move == 40 ? base : 0, added) << move;
    clock += added - 300;
    ControlClockReported(clock);
  }
  EXPECT_EQ(40, ControlMovesToGo());
  // The front end adds the time after the program's 32nd move.
  ControlBegin(40, base);
  clock = base;
  for (int move = 1; move <= 32; move++) {
    ControlMovePlayed(clock, 300, 0);
    clock += (move == 32 ? base : 0) - 300;
    ControlClockReported(clock);
  }
  EXPECT_EQ(40, ControlMovesToGo());
  // The front end counts fewer: after the count's fortieth move no time
  // comes; ten moves are planned to go.
  ControlBegin(40, base);
  clock = base;
  for (int move = 1; move <= 40; move++) {
    ControlMovePlayed(clock, 300, 0);
    clock -= 300;
    ControlClockReported(clock);
  }
  EXPECT_EQ(10, ControlMovesToGo());
  ControlBegin(0, 0);
  EXPECT_EQ(0, ControlMovesToGo());
  EXPECT_EQ(100, ControlMovePlayed(5000, 100, 100));
}

}  // namespace
