// The move picker of the quiescence search: captures, and checks under a
// strict allowance.
#include <cassert>
#include <cstdio>

#include "common/game.h"
#include "moves/moves.h"
#include "search/search.h"

// Whether checking moves may be tried at this quiescence node: the turn to
// move gave check with its previous move, and it gave more checks on the
// path before the quiescence search than the allowance for this depth.
static bool ChecksAllowed(int ply, int side, int depth) {
  if (!quiescence_checks || !in_check[ply - 1]) return false;
  int magnitude = depth < 0 ? -depth : depth;
  int count = 0;
  for (int p = side == root_wtm ? 2 : 3; p <= ply - magnitude && p < MAX_PLY; p += 2)
    count += in_check[p] != 0;
  int allowance = (magnitude + 1) / 2;
  return count > allowance && allowance <= quiescence_checks;
}

static int NextCaptureStep(int ply, int side, int depth) {
  NextStatus& status = next_status[ply];
  switch (status.phase) {
    case phase_hash_capture:  // Step 2: the table move, when it captures or promotes.
      status.phase = phase_captures;
      if (hash_move[ply] && !Captured(hash_move[ply]) && !Promote(hash_move[ply])) hash_move[ply] = 0;
      if (NextHashMove(ply, side, phase_hash_capture)) return phase_hash_capture;
      [[fallthrough]];
    case phase_captures:  // Step 3: captures that do not lose material, best first.
      NextGenerateCaptures(ply, depth, side, -9999);
      if (status.remaining > 0) {
        current_move[ply] = *status.next;
        *status.next++ = 0;
        if (--status.remaining == 0) status.phase = phase_check_decision;
        return phase_captures;
      }
      status.phase = phase_check_decision;
      [[fallthrough]];
    case phase_check_decision:  // Step 4: may checks follow?
      if (!quiescence_checks || !in_check[ply - 1]) return phase_done;
      status.phase = phase_checks;
      if (!ChecksAllowed(ply, side, depth)) return phase_done;
      if (hash_move[ply]) {
        if (GiveCheck(ply, side, &hash_move[ply])) {
          if (NextHashMove(ply, side, phase_check_decision)) return phase_check_decision;
        } else {
          hash_move[ply] = 0;
        }
      }
      [[fallthrough]];
    case phase_checks:  // Step 5: checking moves that do not lose material.
      if (status.generated != generated_all) {
        const BoardState& p = position[ply];
        BitBoard own = side ? p.w_occupied : p.b_occupied;
        last[ply] = GenerateMoves(ply, depth, side, ~(own | status.target), 0, last[ply]);
        status.generated = generated_all;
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
        return phase_checks;
      }
      return phase_done;
    default:
      printf("oops!  next_status.phase is bad! [capture %d]\n", static_cast<int>(status.phase));
      return phase_done;
  }
}

int NextCapture(int ply, int side, int depth) {
  [[maybe_unused]] const PickerPhase before = next_status[ply].phase;
  int phase = NextCaptureStep(ply, side, depth);
  assert(PickerStepSound(ply, before, phase, NextCapturePhase));
  return phase;
}
