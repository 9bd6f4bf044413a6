// What a draw is worth.
#include "common/game.h"
#include "evaluate/evaluate.h"

int DrawScore() {
  // Without clocks a draw is worth what the user says it is.
  if (!tc_clocks_known) return default_draw_score;
  // Step 1: draws are worse the earlier in the game they come.
  int base = default_draw_score;
  if (opening)
    base -= 500;
  else if (middle_game)
    base -= 200;
  // Steps 2 and 3: with an increment, or an opponent not short of time,
  // the base stands.
  if (tc_increment > 4) return base;
  if (tc_time_remaining_opponent > 59) return base;
  // Step 4: the opponent is short of time and the program is not.
  if (tc_time_remaining > 59)
    return tc_time_remaining_opponent <= 29 ? default_draw_score - 1000 : default_draw_score - 500;
  // Step 5: both are short; a big lead on the clock still plays on.
  int opponent = tc_time_remaining_opponent <= 0 ? 1 : tc_time_remaining_opponent;
  if (tc_time_remaining / opponent >= 2) return default_draw_score - 500;
  return base;
}
