// Making and retracting moves of the current list, and the start-up and
// shut-down of the toolkit.
#include "epd/epd.h"

using namespace epd;

void EPDInit() {
  // Step 1: the tables are compile-time constants.
  // Step 2: no tokens, no moves executed, an empty tree with its stacks.
  tkns.clear();
  ply = 0;
  tses.clear();
  eses.clear();
  mves.clear();
  tses.reserve(stack_size);
  eses.reserve(stack_size);
  mves.reserve(stack_size);
  if (treeblocks.empty()) treeblocks.emplace_back(tree_block);
  tse = {0, treeblocks[0].data(), nullptr, 0};
  // Step 3: the initial position, with its moves.
  EPDInitArray();
  EPDGenMoves();
}

void EPDTerm() {
  tkns.clear();
  tkns.shrink_to_fit();
  treeblocks.clear();
  treeblocks.shrink_to_fit();
  tses.clear();
  tses.shrink_to_fit();
  eses.clear();
  eses.shrink_to_fit();
  mves.clear();
  mves.shrink_to_fit();
  tse = {0, nullptr, nullptr, 0};
  ply = 0;
}

// The square of the pawn taken en passant by a move to tosq.
static int PassedSquare(std::int16_t mover, int tosq) { return mover == c_w ? tosq - 8 : tosq + 8; }

void EPDExecute(EpdMove* move) {
  // Step 1: room for one more move.
  if (ply >= ply_limit) EPDFatal("EPDExecute: overflow");
  if ((ese.actc != c_w && ese.actc != c_b) || move->frsq < 0 || move->frsq > 63 || move->tosq < 0 ||
      move->tosq > 63)
    EPDSwitchFault("EPDExecute");
  // Step 2: save the environment and the list.
  tse.curr = move;
  eses.push_back(ese);
  tses.push_back(tse);
  move->flags |= mf_exec;
  mves.push_back(*move);
  const std::int16_t mover = ese.actc;
  const std::int16_t enemy = inv_cv[mover & 1];
  const int frsq = move->frsq;
  const int tosq = move->tosq;
  // Step 3: the board.
  switch (move->scmv) {
    case scmv_reg:
      board[frsq] = cp_v0;
      board[tosq] = move->frcp;
      break;
    case scmv_epc:
      board[frsq] = cp_v0;
      board[tosq] = move->frcp;
      board[PassedSquare(mover, tosq)] = cp_v0;
      break;
    case scmv_ccs:
    case scmv_cqs: {
      const int home = mover == c_w ? sq_e1 : sq_e8;
      const bool king_side = move->scmv == scmv_ccs;
      board[home] = cp_v0;
      board[home + (king_side ? 2 : -2)] = cv_cp_c_pv[mover][p_k];
      board[home + (king_side ? 3 : -4)] = cp_v0;
      board[home + (king_side ? 1 : -1)] = cv_cp_c_pv[mover][p_r];
      break;
    }
    case scmv_ppn:
    case scmv_ppb:
    case scmv_ppr:
    case scmv_ppq:
      board[frsq] = cp_v0;
      board[tosq] = cv_cp_c_pv[mover][cv_p_scmvv[move->scmv]];
      break;
    default: EPDSwitchFault("EPDExecute");
  }
  // Step 4: the other side moves next.
  ese.actc = enemy;
  // Step 5: castling rights lost by moves from or to the king and rook squares.
  if (frsq == sq_e1 || frsq == sq_h1 || tosq == sq_h1) ese.cast &= ~cf_wk;
  if (frsq == sq_e1 || frsq == sq_a1 || tosq == sq_a1) ese.cast &= ~cf_wq;
  if (frsq == sq_e8 || frsq == sq_h8 || tosq == sq_h8) ese.cast &= ~cf_bk;
  if (frsq == sq_e8 || frsq == sq_a8 || tosq == sq_a8) ese.cast &= ~cf_bq;
  // Step 6: a two-step pawn advance leaves the square passed over.
  ese.epsq = sq_nil;
  if (move->frcp == cp_wp && (frsq >> 3) == 1 && (tosq >> 3) == 3)
    ese.epsq = static_cast<std::int16_t>(frsq + 8);
  if (move->frcp == cp_bp && (frsq >> 3) == 6 && (tosq >> 3) == 4)
    ese.epsq = static_cast<std::int16_t>(frsq - 8);
  // Step 7: the king squares.
  if (move->frcp == cp_wk) ese.wksq = static_cast<std::int16_t>(tosq);
  if (move->frcp == cp_bk) ese.bksq = static_cast<std::int16_t>(tosq);
  // Step 8: check given, and legality.
  if (EPDInCheck()) move->flags |= mf_chk;
  if (EPDAttack(enemy, mover == c_w ? ese.wksq : ese.bksq)) move->flags |= mf_ill;
  // Step 9: one more move from the root.
  ply++;
}

void EPDRetractUpdate() {
  if (ply == 0) return;  // nothing executed
  ese = eses.back();
  eses.pop_back();
  tse = tses.back();
  tses.pop_back();
  const EpdMove move = mves.back();
  mves.pop_back();
  const std::int16_t mover = ese.actc;
  switch (move.scmv) {
    case scmv_epc:
      board[move.frsq] = move.frcp;
      board[move.tosq] = cp_v0;
      board[PassedSquare(mover, move.tosq)] = cv_cp_c_pv[inv_cv[mover & 1]][p_p];
      break;
    case scmv_ccs:
    case scmv_cqs: {
      const int home = mover == c_w ? sq_e1 : sq_e8;
      const bool king_side = move.scmv == scmv_ccs;
      board[home] = cv_cp_c_pv[mover][p_k];
      board[home + (king_side ? 2 : -2)] = cp_v0;
      board[home + (king_side ? 3 : -4)] = cv_cp_c_pv[mover][p_r];
      board[home + (king_side ? 1 : -1)] = cp_v0;
      break;
    }
    default:  // regular moves and promotions
      board[move.frsq] = move.frcp;
      board[move.tosq] = move.tocp;
      break;
  }
  ply--;
}

void EPDRetractAll() {
  while (ply > 0) EPDRetractUpdate();
}

static bool SameMove(const EpdMove& a, const EpdMove& b) {
  return a.tosq == b.tosq && a.frsq == b.frsq && a.frcp == b.frcp && a.tocp == b.tocp && a.scmv == b.scmv;
}

EpdMove* EPDFindMove(const EpdMove* move) {
  if (move == nullptr || tse.base == nullptr) return nullptr;
  for (int i = 0; i < tse.count; i++)
    if (SameMove(tse.base[i], *move)) return &tse.base[i];
  return nullptr;
}

void EPDExecuteUpdate(const EpdMove* move) {
  EpdMove* found = EPDFindMove(move);
  if (found == nullptr) EPDFatal("EPDExecuteUpdate: can't find move");
  tse.curr = found;
  EPDExecute(found);
}

void EPDSetMoveFlags(EpdMove* move) {
  const EpdMove* found = EPDFindMove(move);
  if (found != nullptr) move->flags = found->flags;
}

std::int64_t EPDEnumerate(int depth) {
  if (depth <= 0) return 1;
  EPDGenClean();
  EPDMLScanMate();
  std::int64_t total = 0;
  for (int i = 0; i < tse.count; i++) {
    EPDExecute(&tse.base[i]);
    total += EPDEnumerate(depth - 1);
    EPDRetractUpdate();
  }
  return total;
}
