// Principal-variation bookkeeping and the limits every search node obeys.
#include <cstdio>

#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

// Callers at a node pass ply - 1 twice, so the line ends with the move that led to the node and is
// filed under its parent. The clamp comes first because length bounds the array writes; zero or
// less leaves an empty line. Entry 0 is not written.
void PathFromCurrentMoves(int target, int length, int hashed) {
  if (length > MAX_PV_LENGTH) length = MAX_PV_LENGTH;
  if (length < 0) length = 0;
  Variation& line = pv[target];
  for (int i = 1; i <= length; i++) line.path[i] = current_move[i];
  line.path_length = length;
  line.path_hashed = hashed;
  line.path_depth = iteration_depth;
  if (show_extensions)
    for (int i = 1; i <= length; i++) pv_extensions[target][i] = extended_reason[i];
}

void BackUpVariation(int ply) {
  // The assignment carries the moves and path_length; pv_extensions is a separate array and needs
  // its own copy. ply must be at least 1.
  pv[ply - 1] = pv[ply];
  if (show_extensions)
    for (int i = 1; i <= pv[ply].path_length; i++) pv_extensions[ply - 1][i] = pv_extensions[ply][i];
}

bool RoomToGenerate(int ply) {
  if (ply >= MAX_PLY - 1) return false;
  if (ply <= 1) return true;
  // MOVE_LIST_RESERVE entries must fit, counted from one past last[ply - 1]; an exact fit passes.
  return last[ply - 1] + 1 + MOVE_LIST_RESERVE <= move_list + MOVE_LIST_SIZE;
}

// The value of a draw for the turn to move at this node.
static int DrawValue(int side) { return side == root_wtm ? DrawScore() : -DrawScore(); }

// Unlike SearchStalemate, this returns the draw value unclamped: with a window of 20 to 50 and a
// draw worth 0, it returns 0 where SearchStalemate returns 20.
int SearchRepetitionDraw(int ply, int side, int alpha, int beta) {
  int value = DrawValue(side);
  if (value < beta) {
    PathFromCurrentMoves(ply - 1, ply - 1, 0);
    // At ply 2 the side to move is the root's opponent, so score and bound are negated to the
    // root's view.
    if (ply == 2) SearchOutput(side, -value, -alpha);
  }
  if (ply <= trace_level) printf("draw by repetition detected, ply=%d.\n", ply);
  return value;
}

int SearchStalemate(int ply, int side, int alpha, int beta) {
  int value = DrawValue(side);
  if (value > beta) value = beta;
  if (value < alpha) value = alpha;
  // After the clamp only a value equal to beta fails this test, so a draw raised to alpha still
  // records its line.
  if (alpha <= value && value < beta) {
    PathFromCurrentMoves(ply - 1, ply - 1, 0);
    if (ply == 2) SearchOutput(side, -value, -alpha);
  }
  if (ply <= trace_level) printf("stalemate!  ply=%d.\n", ply);
  return value;
}

int SearchHorizon(int alpha, int beta, int side, int ply) {
  if (ply > max_search_depth) max_search_depth = ply;
  int value = Evaluate(ply, side, alpha, beta);
  if (value >= beta) return beta;
  if (value <= alpha) return alpha;
  // Only a score strictly inside the window gets here, so a bound returned above leaves the
  // parent's line untouched.
  PathFromCurrentMoves(ply - 1, ply - 1, 0);
  if (ply == 2) SearchOutput(side, -value, -alpha);
  return value;
}

void SearchTrace(int ply, int depth, int side, int alpha, int beta, const char* tag, int phase,
                 int node_type) {
  for (int i = 1; i < ply; i++) printf("  ");
  printf("%d  %s d:%d [%s,", ply, OutputMove(&current_move[ply], ply, side), depth, DisplayEvaluation(alpha));
  if (node_type >= 0)
    printf("%s] n:%d [%s-%d] nt=%d\n", DisplayEvaluation(beta), nodes_searched, tag, phase, node_type);
  else
    printf("%s] n:%d [%s-%d]\n", DisplayEvaluation(beta), nodes_searched, tag, phase);
}

bool KingAttacked(int ply, int turn) {
  const BoardState& p = position[ply];
  return Attacked(turn ? p.white_king : p.black_king, ply, !turn) != 0;
}

bool PollClockAndInput(int ply) {
  if (nodes_searched <= next_time_check) return false;
  // This must precede TimeCheck, which may replace next_time_check with one paced to the measured
  // search rate.
  next_time_check = nodes_searched + nodes_between_time_checks;
  if (CheckInput()) Interrupt(ply);
  // Adding keeps an abort that is already set even when TimeCheck returns 0.
  time_abort += TimeCheck();
  if (!time_abort) return false;
  abort_search = 1;
  return true;
}

bool TableDecides(int ply, int depth, int side, int& alpha, int beta, int incoming_alpha, int& value) {
  // Lookup may overwrite alpha, which is why the window's original bound travels separately as
  // incoming_alpha. When the function returns false, value is left unset.
  int r = Lookup(ply, depth, side, &alpha, alpha, beta);
  if (r && ply <= trace_level) printf("Lookup() returned %d at ply=%d\n", r, ply);
  if (r == trans_upper_bound) {
    if (ply == 2) SearchOutput(side, -alpha, -incoming_alpha);
    value = alpha;
    return true;
  }
  if (r == trans_exact) {
    if (alpha >= beta) {
      value = beta;
      return true;
    }
    PathFromCurrentMoves(ply - 1, ply - 1, 1);
    if (ply == 2) SearchOutput(side, -alpha, -incoming_alpha);
    value = alpha;
    return true;
  }
  if (r == trans_lower_bound) {
    value = beta;
    return true;
  }
  return false;
}
