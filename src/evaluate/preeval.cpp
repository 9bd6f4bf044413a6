// Preparation before every search: the phase, the pawn piece-square tables
// that depend on it, whether scores cached under other weights are stale,
// and forgetting the pawn scores.
#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"

// What the caches were last filled under.  All start at 0, which no phase
// code takes, so the first preparation always clears.
static int hashing_pawns = 0;
static int hashing_opening = 0;
static int hashing_middle_game = 0;
static int hashing_end_game = 0;
static int last_wtm = 0;
static WeightSet hashing_weights = WeightSet::design;

// Pawn storm files: f, g, h against a king on the king side; a, b, c
// against one on the queen side.
static void StormWhite(int first_file, int step) {
  for (int f = first_file; f < first_file + 3; f++)
    for (int r = 0; r < 8; r++) pawn_value_w[8 * r + f] = r < 2 ? 0 : step * (r - 1);
}
static void StormBlack(int first_file, int step) {
  for (int f = first_file; f < first_file + 3; f++)
    for (int r = 0; r < 8; r++) pawn_value_b[8 * r + f] = r > 6 ? 0 : step * (6 - r);
}

int PreEvaluate(int root_side) {
  Phase();
  // Step 1: the advancement weights of this phase.
  const EvalWeights& weights = WeightsInForce();
  int phase_code = opening ? 1 : middle_game ? 2 : 3;
  for (int f = 0; f < 8; f++) pawn_advance[f] = weights.pawn_advance[phase_code - 1][f];
  // Step 2: each step forward earns one more advancement weight.
  for (int s = 0; s < 64; s++) {
    int r = Rank(s), f = File(s);
    pawn_value_w[s] = (r > 1 ? r - 1 : 0) * pawn_advance[f];
    pawn_value_b[s] = (r < 6 ? 6 - r : 0) * pawn_advance[f];
  }
  // Step 3: with the kings settled on opposite wings, the pawns in front of
  // the enemy king are urged forward.
  const BoardState& root = position[1];
  if (root.w_castle == 0 && root.b_castle == 0) {
    int white_queen_side = File(root.white_king) <= 3;
    int black_queen_side = File(root.black_king) <= 3;
    if (white_queen_side && !black_queen_side) {
      StormWhite(5, weights.pawn_storm);
      StormBlack(0, weights.pawn_storm);
    } else if (!white_queen_side && black_queen_side) {
      StormWhite(0, weights.pawn_storm);
      StormBlack(5, weights.pawn_storm);
    }
  }
  // Cached scores are exact only under the same weights and the same side
  // to move at the root.  Another table of values makes every cached score
  // stale, the king-safety counts too, which nothing else clears.
  const int other_weights = weights_in_force != hashing_weights;
  if (other_weights) ClearKingHash();
  const int stale = root_side != last_wtm || phase_code != hashing_pawns || opening != hashing_opening ||
                    middle_game != hashing_middle_game || end_game != hashing_end_game || other_weights;
  hashing_weights = weights_in_force;
  last_wtm = root_side;
  hashing_pawns = phase_code;
  hashing_opening = opening;
  hashing_middle_game = middle_game;
  hashing_end_game = end_game;
  return stale;
}

void ForgetPawnScores() {
  if (pawn_hash_table) {
    Print(4, "clearing pawn hash tables\n");
    ClearPawnHash();
  }
  // The king-safety table depends on the pawns and the king square only.
}
