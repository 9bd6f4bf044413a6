// The move picker of the quiescence search: captures, and checks under a
// strict allowance.
#include <cstdio>

#include "driver/driver.h"
#include "moves/moves.h"
#include "search/search.h"

// Whether checking moves may be tried at this quiescence node: the turn to
// move gave check with its previous move, and it gave more checks on the
// path before the quiescence search than the allowance for this depth.
static bool ChecksAllowed(int ply, int side, int depth) {
  if (!quiescence_checks || !in_check[ply - 1]) return false;
  int magnitude = depth < 0 ? -depth : depth;
  int count = 0;
  for (int p = side == root_wtm ? 2 : 3; p <= ply - magnitude && p < MAX_PLY; p += 2) count += in_check[p] != 0;
  int allowance = (magnitude + 1) / 2;
  return count > allowance && allowance <= quiescence_checks;
}

int NextCapture(int ply, int side, int depth) {
  NextStatus& status = next_status[ply];
  switch (status.phase) {
    case 3:  // Step 2: the table move, when it captures or promotes.
      status.phase = 4;
      if (hash_move[ply] && !Captured(hash_move[ply]) && !Promote(hash_move[ply])) hash_move[ply] = 0;
      if (NextHashMove(ply, side, 3)) return 3;
      [[fallthrough]];
    case 4:  // Step 3: captures that do not lose material, best first.
      NextGenerateCaptures(ply, depth, side, -9999);
      if (status.remaining > 0) {
        current_move[ply] = *status.next;
        *status.next++ = 0;
        if (--status.remaining == 0) status.phase = 7;
        return 4;
      }
      status.phase = 7;
      [[fallthrough]];
    case 7:  // Step 4: may checks follow?
      if (!quiescence_checks || !in_check[ply - 1]) return 0;
      status.phase = 8;
      if (!ChecksAllowed(ply, side, depth)) return 0;
      if (hash_move[ply]) {
        if (GiveCheck(ply, side, &hash_move[ply])) {
          if (NextHashMove(ply, side, 7)) return 7;
        } else {
          hash_move[ply] = 0;
        }
      }
      [[fallthrough]];
    case 8:  // Step 5: checking moves that do not lose material.
      if (status.generated != 2) {
        const BoardState& p = position[ply];
        BitBoard own = side ? p.w_occupied : p.b_occupied;
        last[ply] = GenerateMoves(ply, depth, side, ~(own | status.target), 0, last[ply]);
        status.generated = 2;
        status.next = first[ply];
      }
      for (; status.next < last[ply]; status.next++) {
        Move* slot = status.next;
        if (*slot && *slot == hash_move[ply]) *slot = 0;
        if (!*slot) continue;
        if (!GiveCheck(ply, side, slot)) continue;
        if (Swap(ply, From(*slot), To(*slot), side) < 0) continue;
        current_move[ply] = *slot;
        *slot = 0;
        check_extensions_done++;
        status.next++;
        return 8;
      }
      return 0;
    default:
      printf("oops!  next_status.phase is bad! [capture %d]\n", status.phase);
      return 0;
  }
}
