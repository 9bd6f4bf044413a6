// The history table and the killer moves.
#include <cstring>

#include "book/book.h"
#include "search/search.h"

void ForgetSearchMemory() {
  last_mate_score = 0;
  std::memset(history_w, 0, sizeof history_w);
  std::memset(history_b, 0, sizeof history_b);
  history_updates[0]++;
  history_updates[1]++;
  std::memset(killer_move, 0, sizeof killer_move);
  std::memset(killer_move_count, 0, sizeof killer_move_count);
  last_move_in_book = -100;
}

// Credits a quiet move that was best or refuted the opponent's last move:
// its history value grows with the depth, and it becomes a killer of the ply.
static void Credit(int ply, int depth, int side, Move move) {
  // Step 1: captures and promotions are ordered by their material already.
  if (Captured(move) || Promote(move)) return;
  // Step 2: the history value grows with the depth.
  int* history = side ? history_w : history_b;
  history[move & 4095] += depth > 0 ? 7 * depth : 7;
  history_updates[side ? 1 : 0]++;
  // Step 3: slot 0 holds the killer used more often.
  if (move == killer_move[ply][0]) {
    killer_move_count[ply][0]++;
  } else if (move == killer_move[ply][1]) {
    int count = killer_move_count[ply][1] + 1;
    if (count > killer_move_count[ply][0]) {
      killer_move[ply][1] = killer_move[ply][0];
      killer_move_count[ply][1] = killer_move_count[ply][0];
      killer_move[ply][0] = move;
      killer_move_count[ply][0] = count;
    } else {
      killer_move_count[ply][1] = count;
    }
  } else {
    killer_move[ply][1] = move;
    killer_move_count[ply][1] = 1;
  }
}

void HistoryBest(int ply, int depth, int side) { Credit(ply, depth, side, pv[ply].path[ply]); }

void HistoryRefutation(int ply, int depth, int side) { Credit(ply, depth, side, current_move[ply]); }

void HistoryPassedOver(int depth, int side, const Move* tried, int count) {
  // Each quiet move searched before the refutation loses what the
  // refutation gains, so that it comes later next time.
  if (!count) return;
  int* history = side ? history_w : history_b;
  for (int i = 0; i < count; i++) history[tried[i] & 4095] -= depth > 0 ? 7 * depth : 7;
  history_updates[side ? 1 : 0]++;
}
