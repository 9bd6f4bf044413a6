// King safety: the pawn shelter and the open files around a king, cached in
// the king hash table.  Larger means less safe.  The score depends only on
// the pawns and the king's square, so the key is the pawn key mixed with the
// king's square number; it survives phase changes.
#include "evaluate/evaluate.h"

// Shelter value of one of the two files nearest the corner: an own pawn on
// the second, third or fourth rank as seen from the king's side (`squares`,
// nearest first), else a file without own pawns there, open or not:
// `values` holds the third rank, the fourth, the closed file, the open one.
static int ShelterFile(BitBoard own, BitBoard all, const int (&squares)[3], int file,
                       const int (&values)[4]) {
  if (own & set_mask[squares[0]]) return 0;
  if (own & set_mask[squares[1]]) return values[0];
  if (own & set_mask[squares[2]]) return values[1];
  return (all & file_mask[file]) ? values[2] : values[3];
}

// The common part of both colours.  `home` is the rank index of the king's
// second rank (1 for White, 6 for Black), `toward` the direction (+1 / -1)
// in which the own pawns advance, `counted` the pawns whose presence on the
// third and fourth ranks costs extra (White's pawns in both cases), and
// `rank_steps` how far the king has left its back rank (capped at 3).  The
// count is kept within the byte the king table stores.
template <const EvalWeights& W>
static int Shelter(BitBoard own, BitBoard all, BitBoard counted, int k, int home, int toward,
                   int rank_steps) {
  int f = File(k);
  // Step 3: a king in the centre only minds open files around it.
  if (f == 3 || f == 4) {
    int s = W.shelter_centre;
    for (int g = f - 1; g <= f + 1; g++)
      if (!(all & file_mask[g])) s += W.shelter_centre_open;
    return s < 255 ? s : 255;
  }
  // Step 4: the shelter files, counted from the corner.
  int a_file = f <= 2 ? 0 : 7, b_file = f <= 2 ? 1 : 6, c_file = f <= 2 ? 2 : 5;
  auto square = [&](int file, int steps) { return 8 * (home + toward * steps) + file; };
  const int a_sq[3] = {square(a_file, 0), square(a_file, 1), square(a_file, 2)};
  const int b_sq[3] = {square(b_file, 0), square(b_file, 1), square(b_file, 2)};
  const int c_sq[3] = {square(c_file, 0), square(c_file, 1), square(c_file, 2)};
  // Steps 5 and 6: the corner file and the one beside it.
  int s = ShelterFile(own, all, a_sq, a_file, W.shelter_a);
  s += ShelterFile(own, all, b_sq, b_file, W.shelter_b);
  // Step 7: the third file matters only once the corner files are weakened.
  if (s >= 2) {
    if (own & set_mask[c_sq[0]])
      s += 0;
    else if (own & set_mask[c_sq[1]])
      s += W.shelter_c[0];
    else if (own & set_mask[c_sq[2]])
      s += W.shelter_c[1];
    else
      s += (own & file_mask[c_file]) ? W.shelter_c[2] : W.shelter_c[3];
  }
  BitBoard third = set_mask[a_sq[1]] | set_mask[b_sq[1]] | set_mask[c_sq[1]];
  BitBoard fourth = set_mask[a_sq[2]] | set_mask[b_sq[2]] | set_mask[c_sq[2]];
  s += W.shelter_storm_3 * Popcnt(counted & third) + W.shelter_storm_4 * Popcnt(counted & fourth);
  if (f == 2 || f == 5) s += W.shelter_c_f_file;
  s += W.shelter_rank_step * rank_steps;
  if (mask_corner_squares & set_mask[k]) s += W.shelter_corner;
  return s < 255 ? s : 255;
}

static int Probe(std::uint64_t key, int* score) {
  if (!king_hash_table) return 0;
  std::uint64_t entry = king_hash_table[key & king_hash_mask];
  if ((entry & 0x00FFFFFFFFFFFFFFull) != (key >> 8)) return 0;
  king_hashes++;
  *score = static_cast<int>(entry >> 56);
  return 1;
}

static void Store(std::uint64_t key, int score) {
  if (!king_hash_table) return;
  king_hash_table[key & king_hash_mask] = (key >> 8) | (static_cast<std::uint64_t>(score & 255) << 56);
}

template <const EvalWeights& W>
int EvaluateKingSafetyWWith(int ply, int k) {
  const BoardState& p = position[ply];
  std::uint64_t key = p.pawn_hash_key ^ w_king_random[k];
  int s;
  if (Probe(key, &s)) return s;
  int steps = Rank(k) < 3 ? Rank(k) : 3;
  s = Shelter<W>(p.w_pawn, p.w_pawn | p.b_pawn, p.w_pawn, k, 1, 1, steps);
  Store(key, s);
  return s;
}

template <const EvalWeights& W>
int EvaluateKingSafetyBWith(int ply, int k) {
  const BoardState& p = position[ply];
  std::uint64_t key = p.pawn_hash_key ^ b_king_random[k];
  int s;
  if (Probe(key, &s)) return s;
  int steps = 7 - Rank(k) < 3 ? 7 - Rank(k) : 3;
  // Black's third- and fourth-rank squares are counted for White's pawns:
  // enemy pawns already storming the shelter.
  s = Shelter<W>(p.b_pawn, p.w_pawn | p.b_pawn, p.w_pawn, k, 6, -1, steps);
  Store(key, s);
  return s;
}

template int EvaluateKingSafetyWWith<design_weights>(int, int);
template int EvaluateKingSafetyWWith<tuned_weights>(int, int);
template int EvaluateKingSafetyWWith<trial_weights>(int, int);
template int EvaluateKingSafetyBWith<design_weights>(int, int);
template int EvaluateKingSafetyBWith<tuned_weights>(int, int);
template int EvaluateKingSafetyBWith<trial_weights>(int, int);

int EvaluateKingSafetyW(int ply, int k) {
  return WithWeightsInForce([&]<const EvalWeights & W>() { return EvaluateKingSafetyWWith<W>(ply, k); });
}

int EvaluateKingSafetyB(int ply, int k) {
  return WithWeightsInForce([&]<const EvalWeights & W>() { return EvaluateKingSafetyBWith<W>(ply, k); });
}
