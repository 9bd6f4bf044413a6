// The game phase of the coming search's root.
//
// The opening lasts while the side to move at the root still holds a
// castling right or has a knight or bishop on its home square, and the game
// is no older than twenty moves; the end game starts when neither side has
// more than 16 units of pieces (two rooks and two minor pieces, say).  Both
// bounds are values of the evaluation's table.
#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"

void Phase() {
  const BoardState& root = position[1];
  const EvalWeights& weights = WeightsInForce();
  // Step 1: is the side to move at the root still undeveloped?
  int undeveloped;
  if (root_wtm)
    undeveloped = root.w_castle != 0 || ((root.w_knight | root.w_bishop) & white_minor_pieces) != 0;
  else
    undeveloped = root.b_castle != 0 || ((root.b_knight | root.b_bishop) & black_minor_pieces) != 0;
  // Step 2: plenty of pieces left on at least one side.
  if (root.white_pieces > weights.end_game_pieces || root.black_pieces > weights.end_game_pieces) {
    if (undeveloped && move_number <= weights.opening_moves) {
      opening = 1;
      middle_game = 0;
      end_game = 0;
      Print(6, "opening phase\n");
    } else {
      opening = 0;
      middle_game = 1;
      end_game = 0;
      Print(6, "middle-game phase\n");
    }
    return;
  }
  // Step 3: both sides are down to 16 units or less.
  opening = 0;
  middle_game = 0;
  end_game = 1;
  Print(6, "end-game phase\n");
}
