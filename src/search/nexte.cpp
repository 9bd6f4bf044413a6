// The move picker for a side in check.
#include <cassert>
#include <cstdio>

#include "moves/moves.h"
#include "search/search.h"

// Hands out the replies to a check one per call: the move goes into current_move[ply] and the
// phase it came from is returned, phase_done when none is left. The caller sets status.phase and
// status.generated before the first call; after that, the per-ply status carries the position in
// the list between calls. Phases fall through when they run dry, and a move taken from the sorted
// group is zeroed in the shared list so that later phases pass over it.
BitBoard NextEvasionInterposeSquares(int ply, int side, int checkers, int direction, int king_square,
                                     int checker_square) {
  // Zero means that blocking is no answer: one move cannot block two checkers, and without a
  // direction there is no line to block.
  if (checkers != 1 || !direction) return 0;
  const BoardState& p = position[ply];
  int code = p.board[checker_square];
  if (code == pawn || code == -pawn) return 0;
  BitBoard knights = side ? p.b_knight : p.w_knight;
  // With a single checker, an enemy knight a knight's jump from the king must be that checker.
  if (knights & knight_attacks[king_square]) return 0;
  // The ray from the checker through the king, without the king's square
  // and what lies beyond it.
  return Ray(checker_square, direction) & ~Ray(king_square, direction) & ~set_mask[king_square];
}

static int NextEvasionStep(int ply, int side) {
  NextStatus& status = next_status[ply];
  switch (status.phase) {
    case phase_hash_move:  // Step 2: the transposition-table move.
      // Advanced before returning, so the next call resumes with the generated moves.
      status.phase = phase_captures;
      if (NextHashMove(ply, side, phase_hash_move)) return phase_hash_move;
      [[fallthrough]];
    case phase_captures:  // Step 3: every evasion, those that keep the material first.
      // Generates once per node; a second pass would bring back moves already zeroed.
      if (status.generated != generated_all) {
        const BoardState& p = position[ply];
        status.remaining = 0;
        int king_square = side ? p.white_king : p.black_king;
        BitBoard checking = AttacksTo(king_square, ply) & (side ? p.b_occupied : p.w_occupied);
        int checkers = Popcnt(checking);
        int checker_square = FirstOne(checking);
        int direction = 0;
        if (checkers == 1) {
          int code = p.board[checker_square];
          BitBoard knights = side ? p.b_knight : p.w_knight;
          if (code != pawn && code != -pawn && !(knights & knight_attacks[king_square]))
            direction = directions[checker_square][king_square];
        }
        status.target =
            NextEvasionInterposeSquares(ply, side, checkers, direction, king_square, checker_square);
        last[ply] =
            GenerateCheckEvasions(ply, side, status.target, checkers, direction, king_square, first[ply]);
        status.generated = generated_all;
        NextHistoryForget(ply);
        NextSortCaptures(ply, side, -999999);
      }
      if (status.remaining > 0) {
        current_move[ply] = *status.next;
        *status.next++ = 0;
        // With two moves remaining, the first call leaves 1 and keeps the phase; the second leaves
        // 0 and moves on, yet still returns phase_captures.
        if (--status.remaining == 0) status.phase = phase_history;
        return phase_captures;
      }
      status.phase = phase_history;
      [[fallthrough]];
    case phase_history:  // Step 4: the rest by history.
      // The table move was offered in step 2, so its copy is blanked.
      for (Move* slot = first[ply]; slot < last[ply]; slot++)
        if (*slot && *slot == hash_move[ply]) *slot = 0;
      if (NextHistoryMove(ply, side)) return phase_history;
      status.phase = phase_remaining;
      // Step 3 moved this pointer forward, so the walk restarts at the head.
      status.next = first[ply];
      [[fallthrough]];
    case phase_remaining:  // Step 5: whatever is left, in list order.
      while (status.next < last[ply]) {
        Move move = *status.next++;
        if (move) {
          current_move[ply] = move;
          return phase_remaining;
        }
      }
      return phase_done;
    default:
      printf("oops!  next_status.phase is bad! [evasion %d]\n", static_cast<int>(status.phase));
      return phase_done;
  }
}

int NextEvasion(int ply, int side) {
  // Read first because the step changes the phase; unused when assert is compiled out.
  [[maybe_unused]] const PickerPhase before = next_status[ply].phase;
  int phase = NextEvasionStep(ply, side);
  assert(PickerStepSound(ply, before, phase, NextEvasionPhase));
  return phase;
}
