// Status reports: "info" (version, table sizes, time control), "clock" (the
// program's remaining time) and "display" of the game board.
#include <cstdio>

#include "common/game.h"
#include "common/output.h"
#include "driver/command.h"
#include "driver/start.h"
#include "driver/tools.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

void ShowInfo() {
  // Step 1: the version.
  Print(0, "Pellik version %s\n", version);
  // Step 2: the tables, in 64-bit words.  The transposition tables hold two
  // words per entry, one table per side, and 4096 spare entries each.
  Print(0, "hash table memory = %d 64-bit words.\n", 4 * hash_table_size + 16384);
  Print(0, "king hash table memory = %d 64-bit words.\n", king_hash_table_size);
  Print(0, "pawn hash table memory = %d 64-bit words.\n", pawn_hash_table_size * 3 / 2);
  // The search beyond the default one, when it is switched on.
  if (selective_search) Print(0, "selective search on.\n");
  // The evaluation's values, when they are the fitted ones.
  if (weights_in_force == WeightSet::tuned) Print(0, "tuned evaluation weights on.\n");
  // The lines an analysis shows, when more than one.
  if (multipv_lines > 1) Print(0, "analyze shows the best %d lines.\n", multipv_lines);
  // Step 3: the time control, as "time" and "level" announce it.
  if (tc_sudden_death < 0 || tc_sudden_death > 2) return;  // not a control this program sets
  AnnounceTimeControl(tc_time, tc_secondary_time);
}

void ShowClock() {
  // The clock is kept in seconds; DisplayTime takes tenths.  A clock run
  // below zero by a late move shows as zero.
  unsigned int tenths = tc_time_remaining > 0 ? static_cast<unsigned int>(tc_time_remaining) * 10u : 0u;
  printf("time remaining on clock is %s.\n", DisplayTime(tenths));
}

void ShowBoard() { DisplayChessBoard(stdout, position[0]); }
