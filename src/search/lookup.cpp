// Probing the transposition table.
#include "evaluate/evaluate.h"
#include "search/search.h"

int Lookup(int ply, int depth, int side, int* value, int alpha, int beta) {
  // Step 1: no tables, no answer.
  TransEntry* table = side ? trans_ref_w : trans_ref_b;
  if (!trans_ref_w || !trans_ref_b) {
    static_eval[ply] = 0;
    hash_move[ply] = 0;
    return 0;
  }
  // Step 2: the four probe slots, in order.
  std::uint64_t key = position[ply].hash_key;
  const TransEntry* found = TransFind(table, side ? trans_tags_w : trans_tags_b, key, TransProbesOf(key));
  if (!found) {
    static_eval[ply] = 0;
    hash_move[ply] = 0;
    return 0;
  }
  // Step 3: the move and the evaluation are useful whatever the depth.
  transposition_hashes++;
  static_eval[ply] = TransEval(*found) - TRANS_BIAS;
  hash_move[ply] = TransMove(*found);
  // Step 4: too shallow to decide anything.
  if (TransDepth(*found) < (depth < 0 ? 0 : depth)) return 0;
  // Step 5: the stored value by its type.  Mate scores were stored as the
  // distance from the stored node; turn them back into distances from the
  // root before any comparison, bounds included.
  int v = TransValueFromTable(TransValue(*found) - TRANS_BIAS, ply);
  switch (TransType(*found)) {
    case trans_exact:
      transposition_hashes_value++;
      *value = v < beta ? v : beta;
      return trans_exact;
    case trans_upper_bound:
      transposition_hashes_bound++;
      return v <= alpha ? trans_upper_bound : trans_no_value;
    case trans_lower_bound:
      transposition_hashes_cutoff++;
      return v >= beta ? trans_lower_bound : trans_no_value;
    default: return trans_no_value;
  }
}
