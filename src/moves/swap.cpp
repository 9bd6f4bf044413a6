// Static exchange: the material a move wins or loses on its destination when
// both sides go on capturing there with their least valuable piece and may
// stop whenever going on would lose.  Nothing is made; attackers are found by
// set intersections in value order, and a slider behind a piece that takes
// part joins in when that piece leaves the line.
#include "moves/exchange.h"
#include "moves/moves.h"

BitBoard SwapXray(int ply, BitBoard attackers, int from, int target) {
  return attackers | XrayBehind(position[ply], from, target);
}

int Swap(int ply, int source, int target, int wtm) {
  const BoardState& p = position[ply];
  int list[SWAP_LIST_SIZE];
  // Steps 1-4: who attacks the square, and what stands there.
  BitBoard attackers = AttacksTo(target, ply);
  if (!(attackers & (wtm ? p.w_occupied : p.b_occupied))) return 0;
  list[0] = piece_values[AbsoluteCode(p, target)];
  if (!(attackers & (wtm ? p.b_occupied : p.w_occupied))) return list[0];
  // Step 5: the mover's piece now stands on the square.
  int attacked = piece_values[AbsoluteCode(p, source)];
  int sign = -1, n = 1, side = !wtm;
  // Step 6: the mover leaves the attackers; a slider behind it joins in.
  attackers = (attackers & clear_mask[source]) | XrayBehind(p, source, target);
  // Step 7: the captures that follow, each side with its cheapest piece.
  while (attackers && n < SWAP_LIST_SIZE) {
    const int square = NextAttacker(p, attackers, side);
    if (square < 0) break;
    list[n] = list[n - 1] + sign * attacked;
    attacked = piece_values[AbsoluteCode(p, square)];
    attackers = (attackers & clear_mask[square]) | XrayBehind(p, square, target);
    n++;
    sign = -sign;
    side = !side;
  }
  // Steps 8-9: back up the sequence; either side may stop capturing.
  return BackUp(list, n);
}
