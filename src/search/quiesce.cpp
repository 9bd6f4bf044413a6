// The quiescence search: stand pat or capture until the position is quiet;
// a turn in check near the start of it searches every reply.
#include <cstdio>

#include "common/game.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

int Quiesce(int alpha, int beta, int side, int depth, int ply) {
  // Step 1: node entry and the polling of clock and input.
  nodes_searched++;
  in_check[ply] = 0;
  extended_reason[ply] = 0;
  static_eval[ply] = 0;
  if (PollClockAndInput(ply)) return 0;
  if (abort_search) return 0;
  int incoming_alpha = alpha;
  if (ply > max_search_depth) max_search_depth = ply;
  // The deepest ply, or a move list without room, ends the line here.
  if (!RoomToGenerate(ply)) return SearchHorizon(alpha, beta, side, ply);

  // Step 2: the transposition table.
  int table_value;
  if (TableDecides(ply, depth, side, alpha, beta, incoming_alpha, table_value)) return table_value;

  // Step 3: checks are looked for only near the start of the quiescence
  // search, or right after an earlier check of the same turn.
  if ((depth > -2 || in_check[ply - 2]) && KingAttacked(ply, side)) {
    in_check[ply] = 1;
    return QuiesceFull(alpha, beta, side, depth, ply);
  }

  // Step 4: the key for repetitions found further down the path.
  int slot = repetition_head + ply - 1;
  if (slot >= 0 && slot < REPETITION_LIST_SIZE) repetition_list[slot] = position[ply].hash_key;

  // Step 5: stand pat, without evaluating when the material alone decides.
  // Material beyond the evaluation's range counts as its limit, as it does
  // in the evaluation: otherwise a side a dozen queens down would keep the
  // window's alpha however low it is, and a root re-search would fail high
  // on its new bound again and again.
  int material = side ? position[ply].material_evaluation : -position[ply].material_evaluation;
  material = EvaluationInRange(material);
  if (material - largest_positional_score >= beta) return beta;
  int value = alpha < material + largest_positional_score ? Evaluate(ply, side, alpha, beta) : alpha;
  // The score standing pat is worth at most, for the selective search's
  // pruning of hopeless captures (never near a mate score).
  const int stand_pat =
      alpha < material + largest_positional_score ? value : material + largest_positional_score;
  const bool prune_hopeless = selective_search && alpha > -MATE_BOUND && beta < MATE_BOUND;
  if (value > alpha) {
    if (value >= beta) return beta;
    alpha = value;
    PathFromCurrentMoves(ply, ply - 1, 0);
  }

  // Step 6: the picker.  The node will store its result: the entries the
  // store chooses from are asked for now, while the captures are searched.
  TransPrefetchEntries(ply, side);
  NextStatus& status = next_status[ply];
  status.phase = phase_hash_capture;
  status.generated = generated_nothing;
  first[ply] = last[ply] = last[ply - 1] + 1;

  // Step 7: the captures (and the checks the allowance permits).
  while ((current_phase[ply] = NextCapture(ply, side, depth))) {
    if (ply <= trace_level) SearchTrace(ply, depth, side, alpha, beta, "q", current_phase[ply], -1);
    if (Captured(current_move[ply]) == king) continue;  // only in a set-up position
    MakeMove(ply, current_move[ply], side);
    TransPrefetch(ply + 1, !side);
    if (KingAttacked(ply + 1, side)) continue;
    // Step 7a (selective search): a capture that cannot bring the score
    // near alpha, even with the piece it takes, is left out, unless it
    // promotes or gives check, or leaves the opponent at most a rook or two
    // minor pieces (an ending, where the last pieces decide).
    if (prune_hopeless && QuiesceCaptureHopeless(ply, current_move[ply], side, stand_pat, alpha)) continue;
    value = -Quiesce(-beta, -alpha, !side, depth - 1, ply + 1);
    if (abort_search) return 0;
    if (value > alpha) {
      if (value >= beta) {
        StoreRefutation(ply, depth, side, beta);
        return beta;
      }
      alpha = value;
    }
  }

  // Step 8: the node's result.
  if (alpha != incoming_alpha) BackUpVariation(ply);
  if (ply == 2) SearchOutput(side, -alpha, -incoming_alpha);
  StoreBest(ply, depth, side, alpha, incoming_alpha);
  return alpha;
}

int QuiesceFull(int alpha, int beta, int side, int depth, int ply) {
  int incoming_alpha = alpha;
  // Step 1: a repetition scores as a draw, not bounded by the window.
  if (RepetitionCheck(ply)) return SearchRepetitionDraw(ply, side, alpha, beta);
  // Step 2: every evasion, through the evasion picker; the entries the store
  // chooses from are asked for meanwhile.
  TransPrefetchEntries(ply, side);
  NextStatus& status = next_status[ply];
  status.phase = phase_hash_move;
  status.generated = generated_nothing;
  first[ply] = last[ply] = last[ply - 1] + 1;

  // Step 3: the evasions.
  int legal = 0;
  while ((current_phase[ply] = NextMove(depth, ply, side))) {
    if (ply <= trace_level) SearchTrace(ply, depth, side, alpha, beta, "qf", current_phase[ply], -1);
    if (Captured(current_move[ply]) == king) continue;  // only in a set-up position
    MakeMove(ply, current_move[ply], side);
    TransPrefetch(ply + 1, !side);
    if (KingAttacked(ply + 1, side)) continue;
    legal++;
    int value = -Quiesce(-beta, -alpha, !side, depth - 1, ply + 1);
    if (abort_search) return 0;
    if (value > alpha) {
      if (value >= beta) {
        HistoryRefutation(ply, depth, side);
        StoreRefutation(ply, depth, side, beta);
        return beta;
      }
      alpha = value;
    }
  }

  // Step 4: the node's result.
  if (legal) {
    if (alpha > incoming_alpha) BackUpVariation(ply);
    if (ply == 2) SearchOutput(side, -alpha, -incoming_alpha);
    if (alpha > incoming_alpha) HistoryBest(ply, depth, side);
    StoreBest(ply, depth, side, alpha, incoming_alpha);
    return alpha;
  }
  // Step 5: checkmate.
  if (in_check[ply]) {
    PathFromCurrentMoves(ply - 1, ply - 1, 0);
    if (ply == 2) SearchOutput(side, MATE - 2, -alpha);
    if (ply <= trace_level) printf("QuiesceFull() checkmate!  ply=%d\n", ply);
    return ply - MATE;
  }
  // Step 6: stalemate, inside the window.
  return SearchStalemate(ply, side, alpha, beta);
}
