// Principal-variation bookkeeping and the limits every search node obeys.
#include <cstdio>

#include "driver/driver.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"
#include "search/search.h"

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
  pv[ply - 1] = pv[ply];
  if (show_extensions)
    for (int i = 1; i <= pv[ply].path_length; i++) pv_extensions[ply - 1][i] = pv_extensions[ply][i];
}

bool RoomToGenerate(int ply) {
  if (ply >= MAX_PLY - 1) return false;
  if (ply <= 1) return true;
  return last[ply - 1] + 1 + MOVE_LIST_RESERVE <= move_list + MOVE_LIST_SIZE;
}

int SearchHorizon(int alpha, int beta, int side, int ply) {
  if (ply > max_search_depth) max_search_depth = ply;
  int value = Evaluate(ply, side, alpha, beta);
  if (value >= beta) return beta;
  if (value <= alpha) return alpha;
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
