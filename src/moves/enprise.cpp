// What does `side` win by taking whatever stands on a square, starting with
// its least valuable attacker?  The first capture is forced, so the answer
// may be negative; a square the side does not attack gives 0.
#include "moves/exchange.h"
#include "moves/moves.h"

int EnPrise(int ply, int square, int side) {
  const BoardState& p = position[ply];
  int list[SWAP_LIST_SIZE];
  // Step 1: a square the side does not attack gives nothing.
  BitBoard attackers = AttacksTo(square, ply);
  if (!(attackers & (side ? p.w_occupied : p.b_occupied))) return 0;
  // Steps 2-3: the whole sequence of captures.
  int n = 0, sign = 1;
  int attacked = piece_values[AbsoluteCode(p, square)];
  while (attackers && n < SWAP_LIST_SIZE) {
    const int from = NextAttacker(p, attackers, side);
    if (from < 0) break;
    list[n] = n == 0 ? attacked : list[n - 1] + sign * attacked;
    attacked = piece_values[AbsoluteCode(p, from)];
    attackers = SwapXray(ply, attackers & clear_mask[from], from, square);
    n++;
    sign = -sign;
    side = !side;
  }
  // Step 4: back up the sequence; either side may stop capturing.
  return BackUp(list, n);
}
