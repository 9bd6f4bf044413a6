// The game as every layer sees it: the side to move, the move number, the
// repetition history, the phase, the time control and its clocks, and what
// the program is doing now.  Defined in common/game.cpp.
#ifndef PELLIK_COMMON_GAME_H
#define PELLIK_COMMON_GAME_H

#include <csignal>
#include <cstdint>

// ---------------------------------------------------------------------------
// The game position's side to move (1 White, 0 Black) and move number.
extern int wtm;
extern int move_number;
// The side to move at the root of the current (or last) search.
extern int root_wtm;

// Game history for repetition detection: keys since the last irreversible
// move, then the keys of the current search path.
inline constexpr int REPETITION_LIST_SIZE = 166;
// Room the repetition list keeps for game positions: the search path of up
// to MAX_PLY plies (and a ponder move) must still fit behind the head.
inline constexpr int REPETITION_GAME_ROOM = 100;
extern std::uint64_t repetition_list[REPETITION_LIST_SIZE];
extern int repetition_head;

// Game-phase flags: exactly one is set.  They describe the root of the
// current (or last) search and are fixed by Phase() / PreEvaluate(); a new
// initial position is in the opening.
extern int opening, middle_game, end_game;

// ---------------------------------------------------------------------------
// Time control (the "time" and "level" commands) and the clocks.
extern int tc_moves, tc_time, tc_moves_remaining, tc_time_remaining;
extern int tc_secondary_moves, tc_secondary_time, tc_increment, tc_sudden_death;
extern int tc_simple_average_time;
// The same clocks to the millisecond where their source is finer than whole
// seconds: a server's hundredths, a front end's milliseconds, an average of
// less than a second a move.  -1 where there is no finer reading.  A finer
// reading counts only while it agrees with the whole seconds beside it, so
// that whatever sets the seconds alone also sets the clock (ClockMs).
extern long long tc_time_remaining_ms, tc_increment_ms, tc_simple_average_ms;
inline long long ClockMs(int seconds, long long ms) {
  return ms >= 0 && ms / 1000 == seconds ? ms : 1000LL * seconds;
}
inline bool ClockIsFine(int seconds, long long ms) { return ms >= 0 && ms / 1000 == seconds; }
extern int time_type;
extern int tc_time_remaining_opponent;
// 0 when the search has no clocks to go by (a fixed time or depth, an
// analysis): the draw is then worth default_draw_score, whatever the clocks
// above last held.
extern int tc_clocks_known;
// The clock readings (GetTime) at which the program's and the opponent's
// last turns began and ended.
extern int opponent_start_time, opponent_end_time;
extern int program_start_time, program_end_time;
// What a draw is worth before the phase and the clocks adjust it ("draw").
extern int default_draw_score;

// ---------------------------------------------------------------------------
// What the program is doing now.  The input reader stops a search that
// waits for input once the input has ended.
// 1 while the program searches for its own move; 1 while it ponders on the
// opponent's time.
extern int thinking;
extern int pondering;
// 1 while the analysis loop runs; "exit" is then not a command, and the input
// poller hands every line that is not one to the loop.
extern int analyze_mode;
// Set to stop the search at once.
extern int abort_search;
// The number of a signal that is to end the program (a front end's SIGINT
// or SIGTERM), 0 for none: a search stops at its next clock check, and the
// front end's loop then ends the program as "quit" does.
extern volatile std::sig_atomic_t end_signal;
// 1 in server mode ("ics"): moves in coordinates, input whole lines.
extern int ics;
// 1 once the game has ended (mate, stalemate, a draw by rule).
extern int over;

#endif  // PELLIK_COMMON_GAME_H
