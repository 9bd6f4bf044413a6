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

namespace {

// Steps 7-9 for the first mover W, once both sides attack the square: the
// captures alternate between the two sides, so the loop makes two of them a
// turn, the opponent's and then W's.  Kept out of line so that the calls that
// end before it stay cheap.
template <int W>
[[gnu::noinline]] int SwapSequence(const BoardState& p, BitBoard attackers, int gain, int attacked,
                                   int target) {
  int list[SWAP_LIST_SIZE];
  list[0] = gain;
  // Step 7: the captures that follow, each side with its cheapest piece;
  // the opponent's make the balance fall, W's make it rise.
  int n = 1;
  for (;;) {
    int value;
    int square = LeastAttacker<!W>(p, attackers, &value);
    if (square < 0) break;
    list[n] = list[n - 1] - attacked;
    attacked = value;
    attackers = (attackers & clear_mask[square]) | XrayBehind(p, square, target);
    if (++n == SWAP_LIST_SIZE) break;
    square = LeastAttacker<W>(p, attackers, &value);
    if (square < 0) break;
    list[n] = list[n - 1] + attacked;
    attacked = value;
    attackers = (attackers & clear_mask[square]) | XrayBehind(p, square, target);
    if (++n == SWAP_LIST_SIZE) break;
  }
  // Steps 8-9: back up the sequence; either side may stop capturing.
  return BackUp(list, n);
}

template <int W>
int SwapSide(int ply, int source, int target) {
  const BoardState& p = position[ply];
  // Steps 1-4: who attacks the square, and what stands there.
  const BitBoard attackers = AttacksTo(target, ply);
  if (!(attackers & (W ? p.w_occupied : p.b_occupied))) return 0;
  const int gain = piece_values[AbsoluteCode(p, target)];
  if (!(attackers & (W ? p.b_occupied : p.w_occupied))) return gain;
  // Steps 5-6: the mover's piece now stands on the square; it leaves the
  // attackers, and a slider behind it joins in.
  return SwapSequence<W>(p, (attackers & clear_mask[source]) | XrayBehind(p, source, target), gain,
                         piece_values[AbsoluteCode(p, source)], target);
}

}  // namespace

int Swap(int ply, int source, int target, int wtm) {
  return wtm ? SwapSide<1>(ply, source, target) : SwapSide<0>(ply, source, target);
}
