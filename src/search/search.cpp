// The full-width alpha-beta search with a null-window scheme, null move,
// internal iterative deepening and the check and recapture extensions; with
// the selective search switched on, late moves are also searched less deeply
// and hopeless ones near the leaves not at all.
#include "search/search.h"

#include <cstdio>

#include "common/game.h"
#include "evaluate/evaluate.h"
#include "moves/moves.h"

// Step 8.3: a capture that takes back on the square of the opponent's capture
// and restores the material balance from before it.
static bool IsRecapture(int ply, Move move, int side) {
  if (ply < 2) return false;
  Move previous = current_move[ply - 1];
  if (!Captured(previous) || !Captured(move) || To(previous) != To(move)) return false;
  if (extended_reason[ply - 1] & extended_recapture) return false;
  int gain = piece_values[Captured(move)] + piece_values[Promote(move)];
  int balance = position[ply].material_evaluation + (side ? gain : -gain);
  return balance == position[ply - 1].material_evaluation;
}

// The quiet moves of a node the selective search remembers, for the
// history of a refutation.
inline constexpr int QUIETS_KEPT = 64;

int Search(int alpha, int beta, int side, int depth, int ply, int do_null, int node_type) {
  // Step 1: node entry, the node type, and the polling of clock and input.
  nodes_searched++;
  node_type = node_type == node_pv ? node_pv : (node_type == node_cut ? node_all : node_cut);
  if (PollClockAndInput(ply)) return 0;
  if (abort_search) return 0;
  in_check[ply] = 0;
  extended_reason[ply] = 0;
  static_eval[ply] = 0;
  int incoming_alpha = alpha;
  // The deepest ply, or a move list without room, ends the line here.
  if (!RoomToGenerate(ply)) return SearchHorizon(alpha, beta, side, ply);

  // Step 2: repetitions, the fifty-move rule and bare minor pieces.
  if (RepetitionCheck(ply)) return SearchRepetitionDraw(ply, side, alpha, beta);

  // Step 3: the picker.
  NextStatus& status = next_status[ply];
  status.generated = generated_nothing;
  if (ply == 1) {
    status.phase = phase_root;
  } else {
    status.phase = phase_hash_move;
    first[ply] = last[ply] = last[ply - 1] + 1;
  }

  // Step 4: a turn in check is searched one ply deeper, while the line is
  // no longer than twice the iteration depth.
  if (KingAttacked(ply, side)) {
    in_check[ply] = 1;
    if (check_extensions && ply > 1 && ply + depth <= 2 * iteration_depth) {
      extended_reason[ply] |= extended_check;
      check_extensions_done++;
      depth++;
    }
  }

  // Step 5: the transposition table (never at the root).
  if (ply > 1) {
    int value;
    if (TableDecides(ply, depth, side, alpha, beta, incoming_alpha, value)) return value;
  }

  // Every node from here on stores its result: the entries the store
  // chooses from are asked for now.
  if (ply > 1) TransPrefetchEntries(ply, side);

  // Step 5a (selective search): the evaluation decides what may be left
  // out.  Off the principal variation a shallow node that stands far above
  // beta fails high at once.
  int eval = 0;
  bool may_prune = false;
  if (selective_search && ply > 1 && !in_check[ply]) {
    eval = Evaluate(ply, side, -MATE, MATE);
    may_prune = node_type != node_pv && SelectivePruningAllowed(ply, side, alpha, beta);
    if (may_prune && depth <= REVERSE_FUTILITY_DEPTH && eval - ReverseFutilityMargin(depth) >= beta)
      return beta;
  }

  // Step 6: the null move, off the principal variation, not in check, not
  // after a capture, and only with pieces on the board (zugzwang).  The
  // selective search tries it only where the evaluation reaches beta.
  const BoardState& here = position[ply];
  if (ply > 1 && do_null && !in_check[ply] && (side ? here.white_pieces : here.black_pieces) &&
      !Captured(current_move[ply - 1]) && node_type != node_pv && (!selective_search || eval >= beta)) {
    current_move[ply] = 0;
    current_phase[ply] = phase_null_move;
    if (ply <= trace_level) SearchTrace(ply, depth, side, alpha, beta, "s", phase_null_move, node_type);
    null_moves_tried++;
    int nodes_before = nodes_searched;
    BoardState& next = position[ply + 1];
    next = here;
    if (next.enpassant_target) {
      next.hash_key ^= enpassant_random[FirstOne(next.enpassant_target)];
      next.enpassant_target = 0;
    }
    TransPrefetch(ply + 1, !side);
    int null_depth_left = depth <= 3 ? depth - 2 : depth - null_depth - 1;
    if (selective_search) null_depth_left = depth - 1 - NullMoveReduction(depth, eval, beta);
    int value = null_depth_left <= 0 ? -Quiesce(-beta, -alpha, !side, null_depth_left, ply + 1)
                                     : -Search(-beta, -alpha, !side, null_depth_left, ply + 1, 0, node_type);
    if (abort_search) return 0;
    int spent = nodes_searched - nodes_before;
    nodes_searched_null_move += spent;
    if (value >= beta && selective_search && NullMoveNeedsVerifying(ply, side, null_depth_left)) {
      // Step 6.1 (selective search): with few pieces the side to move may
      // be in zugzwang, where passing is the best move it does not have.  A
      // search of its real moves, as shallow as the null move's, must
      // confirm the cut-off.  It is a search of this same node (passed the
      // type that maps to this node's own), after which the picker starts
      // afresh.
      value =
          Search(beta - 1, beta, side, null_depth_left, ply, 0, node_type == node_cut ? node_all : node_cut);
      if (abort_search) return 0;
      status.phase = phase_hash_move;
      status.generated = generated_nothing;
      last[ply] = first[ply];
    }
    if (value < beta) {
      nodes_searched_null_move_wasted += spent;
      null_moves_wasted++;
    } else {
      StoreRefutation(ply, depth, side, beta);
      return beta;
    }
  }

  // Step 7: internal iterative deepening finds a first move for a
  // principal-variation node the table knows nothing about.
  if (node_type == node_pv && ply > 2 && !hash_move[ply] && depth > 2) {
    int value = Search(alpha, beta, side, depth - 2, ply, 1, node_type);
    if (abort_search) return 0;
    if (value <= alpha) {
      value = Search(-MATE, beta, side, depth - 2, ply, 1, node_type);
      if (abort_search) return 0;
    }
    if (value >= beta)
      hash_move[ply] = current_move[ply];
    else if (pv[ply - 1].path_length >= ply)
      hash_move[ply] = pv[ply - 1].path[ply];
    status.phase = phase_hash_move;
    status.generated = generated_nothing;
    last[ply] = first[ply];
  }

  // Step 7a (selective search): a node off the principal variation that the
  // table knows nothing about is searched a ply less deeply.
  if (selective_search && node_type != node_pv && ply > 1 && !hash_move[ply] && depth >= 5) depth--;

  // Step 8: the moves.
  int node_depth = depth;
  int d = depth;
  int legal = 0;
  int moves_seen = 0;
  int child_type = node_type;
  Move quiets_tried[QUIETS_KEPT];
  int quiet_count = 0;
  while ((current_phase[ply] = NextMove(d, ply, side))) {
    Move move = current_move[ply];
    // Step 8.1: clear the previous move's extension bits.
    extended_reason[ply] &= extended_check;
    // Step 8.2: the trace line of the move.
    if (ply <= trace_level)
      SearchTrace(ply, node_depth, side, alpha, beta, "s", current_phase[ply], node_type);
    // Step 8.3: the recapture extension.
    int move_depth = node_depth;
    if (recapture_extensions && ply + node_depth <= 2 * iteration_depth && IsRecapture(ply, move, side)) {
      extended_reason[ply] |= extended_recapture;
      recapture_extensions_done++;
      move_depth++;
    }
    // Step 8.4: the passed-pawn push extension, behind its switch.
    if (passed_pawn_extensions && ply + move_depth <= 2 * iteration_depth && end_game &&
        Piece(move) == pawn && push_extensions[To(move)] && Swap(ply, From(move), To(move), side) >= 0) {
      extended_reason[ply] |= extended_pawn_push;
      passed_pawn_extensions_done++;
      move_depth++;
    }
    d = move_depth;
    // Step 8.5: an illegal move is skipped and does not count.  Taking the
    // king is possible only in a set-up position where the side not to move
    // is in check; such a move is never made.
    if (Captured(move) == king) continue;
    MakeMove(ply, move, side);
    TransPrefetch(ply + 1, !side);
    if (KingAttacked(ply + 1, side)) continue;
    moves_seen++;
    int left = move_depth - 1;
    // Step 8.5a (selective search): after the first move, a quiet move that
    // gives no check, is no killer and is not the table's move may be left
    // out near the end of the line, or searched less deeply; so may a
    // losing capture.  A turn in
    // check searches every evasion to full depth.
    int reduction = 0;
    if (selective_search && legal && ply > 1 && !in_check[ply]) {
      int phase = current_phase[ply];
      bool quiet = !Captured(move) && !Promote(move);
      bool plain = quiet ? phase != phase_hash_move && phase != phase_killers : phase == phase_remaining;
      if (plain && !KingAttacked(ply + 1, !side)) {
        if (may_prune && quiet) {
          if (node_depth <= LATE_MOVE_DEPTH && moves_seen > LateMoveCount(node_depth)) continue;
          if (node_depth <= FUTILITY_DEPTH && eval + FutilityMargin(node_depth) <= alpha) continue;
        }
        // A move whose piece the exchange on its square loses, clearly
        // enough for the depth, is not searched either.
        if (may_prune && node_depth <= SEE_PRUNING_DEPTH &&
            Swap(ply, From(move), To(move), side) < -SeePruningMargin(quiet, node_depth))
          continue;
        if (left >= 2) {
          reduction = LateMoveReduction(move_depth, moves_seen);
          if (node_type == node_pv) reduction--;
          if (reduction > left - 1) reduction = left - 1;
          if (reduction < 0) reduction = 0;
        }
      }
    }
    // Step 8.6: the first move with the full window, the others with a null
    // window first (a reduced move first with the reduced depth, and again
    // with the full depth when it beats alpha).
    int value;
    if (!legal) {
      value = left <= 0 ? -Quiesce(-beta, -alpha, !side, left, ply + 1)
                        : -Search(-beta, -alpha, !side, left, ply + 1, 1, child_type);
    } else {
      value = alpha + 1;
      if (reduction) value = -Search(-alpha - 1, -alpha, !side, left - reduction, ply + 1, 1, child_type);
      if (!abort_search && value > alpha)
        value = left <= 0 ? -Quiesce(-alpha - 1, -alpha, !side, left, ply + 1)
                          : -Search(-alpha - 1, -alpha, !side, left, ply + 1, 1, child_type);
      // The selective search searches a move that may join the principal
      // variation as a node of it, where nothing is pruned.
      if (!abort_search && value > alpha && value < beta)
        value = left <= 0 ? -Quiesce(-beta, -alpha, !side, left, ply + 1)
                          : -Search(-beta, -alpha, !side, left, ply + 1, 1,
                                    selective_search && node_type == node_pv ? node_pv : child_type);
    }
    if (abort_search) return 0;
    legal++;
    // Step 8.7: a cut-off, or a better move and a higher alpha.
    if (value > alpha) {
      if (value >= beta) {
        if (selective_search && !Captured(move) && !Promote(move))
          HistoryPassedOver(move_depth, side, quiets_tried, quiet_count);
        HistoryRefutation(ply, move_depth, side);
        StoreRefutation(ply, move_depth, side, beta);
        return beta;
      }
      alpha = value;
      if (ply == 1) {
        root_value = value;
        search_failed_high = 0;
        search_failed_low = 0;
      }
    }
    if (!Captured(move) && !Promote(move) && quiet_count < QUIETS_KEPT) quiets_tried[quiet_count++] = move;
    // Step 8.8: the later moves pass node_all: their children are cut-nodes.
    child_type = node_all;
  }

  // Step 9: the node's result.
  if (legal || ply == 1) {
    if (alpha > incoming_alpha) {
      BackUpVariation(ply);
      HistoryBest(ply, d, side);
    }
    if (ply == 2) SearchOutput(side, -alpha, -incoming_alpha);
    StoreBest(ply, d, side, alpha, incoming_alpha);
    return alpha;
  }
  // Step 10: checkmate.
  if (in_check[ply]) {
    PathFromCurrentMoves(ply - 1, ply - 1, 0);
    if (ply == 2) SearchOutput(side, MATE - 2, -incoming_alpha);
    if (ply <= trace_level) printf("search() checkmate!  ply=%d\n", ply);
    return ply - MATE;
  }
  // Step 11: stalemate, inside the window.
  return SearchStalemate(ply, side, alpha, beta);
}
