// Repairing the moves of a record into canonical SAN: each move operand is
// read with the flexible reader in the record's position and written back
// canonically, with the check and mate marks the move really earns.
#include <cstring>

#include "epd/epd.h"

using namespace epd;

// Rewrites one operand when it names a legal move; returns that move.
static EpdMove* RepairOperand(EovRecord* eov) {
  if (eov == nullptr || eov->eov_text == nullptr) return nullptr;
  EpdMove* move = EPDSANDecodeFlex(eov->eov_text);
  if (move == nullptr) return nullptr;
  char san[san_size];
  EPDSANEncode(move, san);
  if (std::strcmp(san, eov->eov_text) != 0) EPDReplaceEOVStr(eov, san);
  return move;
}

void EPDRepairVariation(EopRecord* eop) {
  if (eop == nullptr) return;
  int executed = 0;
  for (EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next) {
    // A variation ends here when the move tree could not take another move
    // together with the mate test of the replies to it.
    if (ply + 3 > ply_limit) break;
    // Step 1: read and rewrite the move, play it, list the next moves.
    EpdMove* move = RepairOperand(eov);
    if (move == nullptr) break;
    if (EPDFindMove(move) != move) EPDFatal("EPDRepairVariation: can't find move");
    EPDExecute(move);
    executed++;
    EPDGenMoves();
  }
  // Step 2: back to the record's position.
  while (executed-- > 0) EPDRetractUpdate();
}

void EPDRepairEPD(EpdRecord* epd) {
  if (epd == nullptr) return;
  // Step 1: the record's position with its legal moves.
  EPDRetractAll();
  EPDRealize(epd);
  EPDGenMoves();
  // Step 2: every move of am and bm.
  for (const char* opcode : {"am", "bm"})
    if (EopRecord* eop = EPDLocateEOP(epd, opcode))
      for (EovRecord* eov = eop->head_eov; eov != nullptr; eov = eov->next) RepairOperand(eov);
  // Step 3: the single move of pm and sm.
  for (const char* opcode : {"pm", "sm"})
    if (EopRecord* eop = EPDLocateEOP(epd, opcode)) RepairOperand(eop->head_eov);
  // Step 4: the variations.
  EPDRepairVariation(EPDLocateEOP(epd, "pv"));
  EPDRepairVariation(EPDLocateEOP(epd, "sv"));
  // Step 5: canonical order.
  EPDNormalize(epd);
}
