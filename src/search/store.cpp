// Writing results into the transposition table.
#include <cstdio>

#include "common/output.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

// The slot to write for key: the one holding the position, else the first
// old or empty one, else the one searched least deep (the earlier on ties).
static TransEntry* ChooseSlot(TransEntry* table, std::uint64_t key, bool* matched) {
  const TransProbes probes = TransProbesOf(key);
  if (TransEntry* slot = TransFind(table, TransTags(table), key, probes)) {
    *matched = true;
    return slot;
  }
  *matched = false;
  for (int k = 0; k < TRANS_PROBES; k++) {
    TransEntry* slot = table + probes[k];
    if (TransOld(table, slot) || TransType(*slot) == trans_no_value) return slot;
  }
  TransEntry* shallowest = table + probes[0];
  for (int k = 1; k < TRANS_PROBES; k++) {
    TransEntry* slot = table + probes[k];
    if (TransDepth(*slot) < TransDepth(*shallowest)) shallowest = slot;
  }
  return shallowest;
}

// The 20-bit code of the evaluation cached at ply; "none" when there is none
// or it would not fit the field (a board full of queens can score beyond it).
static int EvalCode(int ply) {
  int code = static_eval[ply] + TRANS_BIAS;
  if (static_eval[ply] == 0 || code <= 0 || code > static_cast<int>(TRANS_FIELD_20)) return TRANS_BIAS;
  return code;
}

static bool ValueFits(int code) { return code >= 0 && code <= static_cast<int>(TRANS_FIELD_20); }

void StoreBest(int ply, int depth, int side, int value, int alpha) {
  // Step 1: no tables; a negative depth counts as 0.
  if (!trans_ref_w || !trans_ref_b) return;
  if (depth < 0) depth = 0;
  int eval_code = EvalCode(ply);
  // Step 2: a deeper exact result of the same position stays.
  std::uint64_t key = position[ply].hash_key;
  bool matched;
  TransEntry* table = side ? trans_ref_w : trans_ref_b;
  TransEntry* slot = ChooseSlot(table, key, &matched);
  Move remembered = 0;
  if (matched) {
    if (static_eval[ply] == 0) eval_code = TransEval(*slot);
    if (depth < TransDepth(*slot) && TransType(*slot) == trans_exact) return;
    remembered = TransMove(*slot);
  }
  // Step 3: mate scores count the distance from this node.
  int code = TransValueToTable(value, ply) + TRANS_BIAS;
  if (!ValueFits(code)) return;
  // Steps 4 and 5: the bound type, and the best move found.
  TransEntryType type = value > alpha ? trans_exact : trans_upper_bound;
  Move move = (value == alpha || pv[ply].path_length < ply) ? remembered : pv[ply].path[ply];
  // Step 6: write the entry.
  TransCountWrite(table, slot);
  TransWrite(table, slot, TransWord1(move, eval_code, code, type), TransWord2(key, depth, trans_generation));
}

void StoreRefutation(int ply, int depth, int side, int value) {
  // Step 1: no tables; a negative depth counts as 0.
  if (!trans_ref_w || !trans_ref_b) return;
  if (depth < 0) depth = 0;
  int eval_code = EvalCode(ply);
  // Step 2: an entry searched deeper, or an exact one as deep, stays.
  std::uint64_t key = position[ply].hash_key;
  bool matched;
  TransEntry* table = side ? trans_ref_w : trans_ref_b;
  TransEntry* slot = ChooseSlot(table, key, &matched);
  if (matched) {
    if (static_eval[ply] == 0) eval_code = TransEval(*slot);
    if (depth < TransDepth(*slot) || (depth == TransDepth(*slot) && TransType(*slot) == trans_exact)) return;
  }
  // Step 3: a lower bound (a mate score counted from this node, as in
  // StoreBest); a null move leaves no move.
  int code = TransValueToTable(value, ply) + TRANS_BIAS;
  if (!ValueFits(code)) return;
  Move move = Piece(current_move[ply]) ? current_move[ply] : 0;
  TransCountWrite(table, slot);
  TransWrite(table, slot, TransWord1(move, eval_code, code, trans_lower_bound),
             TransWord2(key, depth, trans_generation));
}

void StorePV(int ply, int side) {
  // Step 1: never install a move that does not fit the position.
  Move m = pv[ply].path[ply];
  if (!ValidMove(ply, side, m)) {
    if (log_file) {
      fprintf(log_file, "\ninstalling bogus move...ply=%d  len=%d\n", ply, pv[ply].path_length);
      fprintf(log_file, "installing %s\n", OutputMove(&m, ply, side));
    }
    return;
  }
  // Step 2: no tables, nothing to store.
  if (!trans_ref_w || !trans_ref_b) return;
  // Step 3: only the move of an entry of the position changes; otherwise the
  // first probe slot gets a move-only entry.
  TransEntry* table = side ? trans_ref_w : trans_ref_b;
  std::uint64_t key = position[ply].hash_key;
  const TransProbes probes = TransProbesOf(key);
  if (TransEntry* found = TransFind(table, TransTags(table), key, probes)) {
    found->word1 = (found->word1 & ~std::uint64_t{0x1FFFFF}) | (m & 0x1FFFFF);
    return;
  }
  TransEntry* slot = table + probes[0];
  TransCountWrite(table, slot);
  TransWrite(table, slot, TransWord1(m, TRANS_BIAS, 0, trans_no_value), TransWord2(key, 0, trans_generation));
}
