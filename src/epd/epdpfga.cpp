// "epdpfga": the engine's search on every record of an EPD file.  Each record
// becomes the game position, is searched under the current time and depth
// settings, and is written back with its node count (acn), seconds (acs),
// evaluation (ce) and principal variation (pv) as operations.
#include <cstring>
#include <ctime>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "common/game.h"
#include "epd/epd.h"
#include "epd/epdglue.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

// Engine piece codes by toolkit colour-piece (0-11, then vacant).
constexpr int eg_engine_code[13] = {pawn,    knight,  bishop, rook,   queen, king, -pawn,
                                    -knight, -bishop, -rook,  -queen, -king, empty};

// Why the engine cannot search the toolkit's current position, or nullptr:
// it needs one king a side, no pawn on a first or last rank, and the side
// not to move out of check.
const char* EGUnsearchable() {
  const std::int16_t* rb = EPDFetchBoard();
  int white_kings = 0, black_kings = 0;
  bool white_pawn_at_end = false, black_pawn_at_end = false;
  for (int sq = 0; sq < 64; sq++) {
    const bool end_rank = sq < 8 || sq >= 56;
    if (rb[sq] == epd::cp_wk) white_kings++;
    if (rb[sq] == epd::cp_bk) black_kings++;
    if (rb[sq] == epd::cp_wp && end_rank) white_pawn_at_end = true;
    if (rb[sq] == epd::cp_bp && end_rank) black_pawn_at_end = true;
  }
  if (white_kings == 0) return "no white king";
  if (black_kings == 0) return "no black king";
  if (white_kings > 1) return "more than one white king";
  if (black_kings > 1) return "more than one black king";
  if (white_pawn_at_end) return "white pawn on the first or last rank";
  if (black_pawn_at_end) return "black pawn on the first or last rank";
  if (EPDFetchACTC() == epd::c_w) {
    if (EPDAttack(epd::c_w, epd::ese.bksq)) return "black is in check with white to move";
  } else {
    if (EPDAttack(epd::c_b, epd::ese.wksq)) return "white is in check with black to move";
  }
  return nullptr;
}

// The castling rights the board backs: king and rook on their squares.  A
// record may claim more, and the engine would then castle where the toolkit
// (which checks the board) cannot follow.
std::int16_t EGSoundCastling(const std::int16_t* rb, std::int16_t cast) {
  using namespace epd;
  std::int16_t sound = 0;
  if (rb[sq_e1] == cp_wk && rb[sq_h1] == cp_wr) sound |= cast & cf_wk;
  if (rb[sq_e1] == cp_wk && rb[sq_a1] == cp_wr) sound |= cast & cf_wq;
  if (rb[sq_e8] == cp_bk && rb[sq_h8] == cp_br) sound |= cast & cf_bk;
  if (rb[sq_e8] == cp_bk && rb[sq_a8] == cp_br) sound |= cast & cf_bq;
  return sound;
}

// The en-passant square only when a pawn has just passed it: vacant, on the
// right rank, with the enemy pawn in front of it.
std::int16_t EGSoundEnPassant(const std::int16_t* rb, std::int16_t actc, std::int16_t epsq) {
  using namespace epd;
  if (epsq < 0 || epsq > 63 || rb[epsq] != cp_v0) return sq_nil;
  if (actc == c_w) return ((epsq >> 3) == 5 && rb[epsq - 8] == cp_bp) ? epsq : sq_nil;
  return ((epsq >> 3) == 2 && rb[epsq + 8] == cp_wp) ? epsq : sq_nil;
}

// Step 2: the record's position becomes the engine's game position.
void EGSetEnginePosition() {
  const std::int16_t* rb = EPDFetchBoard();
  const std::int16_t cast = EGSoundCastling(rb, EPDFetchCAST());
  const std::int16_t epsq = EGSoundEnPassant(rb, EPDFetchACTC(), EPDFetchEPSQ());
  BoardState& p = position[0];
  for (int sq = 0; sq < 64; sq++) p.board[sq] = static_cast<std::int8_t>(eg_engine_code[rb[sq]]);
  wtm = EPDFetchACTC() == epd::c_w ? 1 : 0;
  p.w_castle = static_cast<std::int8_t>(((cast & epd::cf_wk) ? 1 : 0) + ((cast & epd::cf_wq) ? 2 : 0));
  p.b_castle = static_cast<std::int8_t>(((cast & epd::cf_bk) ? 1 : 0) + ((cast & epd::cf_bq) ? 2 : 0));
  p.enpassant_target = epsq == epd::sq_nil ? 0 : set_mask[epsq];
  p.rule_50_moves = 0;  // a record carries no count of reversible moves
  SetChessBitBoards(&p);
}

// Step 3: forget the game that was played before.
void EGResetGameMemory() {
  if (wtm) {
    repetition_head = 0;
  } else {
    repetition_head = 1;
    repetition_list[1] = 0;
  }
  last_mate_score = 0;
  last_move_in_book = -100;
  for (int i = 0; i < 4096; i++) history_w[i] = history_b[i] = 0;
  for (int ply = 0; ply < MAX_PLY; ply++)
    for (int k = 0; k < 2; k++) killer_move[ply][k] = killer_move_count[ply][k] = 0;
  ponder_completed = 0;
  ponder_move = 0;
  pv[0].path_length = 0;
  pv[0].path_depth = 0;
  over = 0;
  position[1] = position[0];
  do_ponder = 0;
}

// The longest run of forced moves played before a search.
inline constexpr int FORCED_LIMIT = 32;

// The search plays a single legal move at once and keeps the value of the
// search before it, which says nothing about this position.  So while the
// side to move has exactly one legal move, it is played here, on the
// engine's game position and in the toolkit; the position reached is
// searched.  Returns the number of moves played, into `moves`; *cycle is set
// when the forced moves come back to a position already met (a draw).
int EGPlayForcedMoves(Move (&moves)[FORCED_LIMIT], bool* cycle) {
  std::uint64_t seen[FORCED_LIMIT + 1];
  seen[0] = position[0].hash_key;
  int count = 0;
  *cycle = false;
  while (count < FORCED_LIMIT) {
    EPDGenMoves();
    if (EPDFetchMoveCount() != 1) break;
    EpdMove only = *EPDFetchMove(0);
    EPDSetMoveFlags(&only);
    char san[epd::san_size];
    EPDSANEncode(&only, san);
    const Move move = InputMove(san, 0, wtm, 1);
    if (move == 0) break;  // both generators know the same moves
    EPDExecuteUpdate(&only);
    MakeMoveRoot(move, wtm);
    wtm = !wtm;
    moves[count++] = move;
    seen[count] = position[0].hash_key;
    for (int i = 0; i < count && !*cycle; i++) *cycle = seen[i] == seen[count];
    if (*cycle) break;
  }
  position[1] = position[0];
  return count;
}

// A value of the position after a forced move, from the side that made it:
// negated, and a mate one move further away.
int EGValueBeforeMove(int value) {
  value = -value;
  if (value > MATE_BOUND) return value - 1;
  if (value < -MATE_BOUND) return value + 1;
  return value;
}

// Replaces an operation by one holding a single integer.
void EGReplaceInt(EpdRecord* epd, const char* opcode, long value) {
  EPDDropIfLocEOP(epd, opcode);
  EopRecord* eop = EPDCreateEOP(opcode);
  EPDAppendEOV(eop, EPDCreateEOVInt(value));
  EPDAppendEOP(epd, eop);
}

// The toolkit move for an engine move in the toolkit's current position.
EpdMove EGToolkitMove(Move move) {
  EpdMove m;
  m.flags = 0;
  m.frsq = static_cast<std::int16_t>(From(move));
  m.tosq = static_cast<std::int16_t>(To(move));
  m.frcp = EPDFetchCP(m.frsq);
  m.tocp = EPDFetchCP(m.tosq);
  const bool king_move = m.frcp == epd::cp_wk || m.frcp == epd::cp_bk;
  const bool pawn_move = m.frcp == epd::cp_wp || m.frcp == epd::cp_bp;
  const bool from_home = m.frsq == epd::sq_e1 || m.frsq == epd::sq_e8;
  if (king_move && from_home && m.tosq == m.frsq + 2) {
    m.scmv = epd::scmv_ccs;
  } else if (king_move && from_home && m.tosq == m.frsq - 2) {
    m.scmv = epd::scmv_cqs;
  } else if (pawn_move && m.tosq == EPDFetchEPSQ()) {
    m.scmv = epd::scmv_epc;
  } else {
    switch (Promote(move)) {
      case knight: m.scmv = epd::scmv_ppn; break;
      case bishop: m.scmv = epd::scmv_ppb; break;
      case rook: m.scmv = epd::scmv_ppr; break;
      case queen: m.scmv = epd::scmv_ppq; break;
      default: m.scmv = epd::scmv_reg; break;
    }
  }
  return m;
}

}  // namespace

// Step 7: the principal variation in SAN, played through in the toolkit.
EopRecord* EGVariation(const std::uint32_t* path, int length) {
  EopRecord* eop = EPDCreateEOP("pv");
  for (int i = 1; i <= length; i++) {
    EPDGenMoves();
    EpdMove m = EGToolkitMove(path[i]);
    EPDSetMoveFlags(&m);
    char san[epd::san_size];
    EPDSANEncode(&m, san);
    EPDAppendEOV(eop, EPDCreateEOVSym(san));
    EPDExecuteUpdate(&m);
  }
  EPDRetractAll();
  return eop;
}

int EGProcessPFGA(const std::string& file1, const std::string& file2) {
  std::FILE *in, *out;
  if (!EGOpenFiles(file1, file2, in, out)) return 0;
  int ok = 1;
  bool stopped = false;
  std::string line;
  int record = 0;
  // Lines typed meanwhile wait for the analysis to finish.
  const int batch = batch_run;
  batch_run = 1;
  for (int got; (got = EPDReadLine(in, line)) != 0;) {
    // Step 1: the record's position, in the toolkit.
    record++;
    EpdRecord* epd = got > 0 ? EPDDecode(line.c_str()) : nullptr;
    if (epd == nullptr) {
      ok = 0;
      break;
    }
    EPDRetractAll();
    EPDRealize(epd);
    if (const char* reason = EGUnsearchable()) {
      std::printf("Can't analyze line %d of %s: %s\n", record, file1.c_str(), reason);
      EPDReleaseEPD(epd);
      ok = 0;
      break;
    }
    // Steps 2 and 3: the same position for the engine, with a fresh memory.
    EGSetEnginePosition();
    EGResetGameMemory();
    // Step 4: a normal search, of the position after any forced moves.
    const std::time_t t0 = std::time(nullptr);
    const BoardState record_position = position[0];
    const int record_wtm = wtm;
    const int record_head = repetition_head;
    const std::uint64_t record_history[2] = {repetition_list[0], repetition_list[1]};
    // Back to the record's position, the forced moves and the search undone.
    const auto restore_record = [&] {
      position[0] = record_position;
      position[1] = position[0];
      wtm = record_wtm;
      repetition_head = record_head;
      repetition_list[0] = record_history[0];
      repetition_list[1] = record_history[1];
      EPDRetractAll();
    };
    Move forced[FORCED_LIMIT];
    bool cycle = false;
    const int forced_count = EGPlayForcedMoves(forced, &cycle);
    int value = 0;
    if (cycle) {
      nodes_searched = 1;
      pv[0].path_length = 0;
    } else {
      value = Iterate(wtm, 1);
      // The end of the input ends the run: the records analysed so far are
      // written, the one under way is not.
      if (stopped_by_end_of_input) {
        if (record > 1)
          std::printf("the analysis stopped at the end of input: %d records of %s written to %s\n",
                      record - 1, file1.c_str(), file2.c_str());
        else
          std::printf(
              "the analysis stopped at the end of input before a record was done; %s is left as it was\n",
              file2.c_str());
        // Nothing done replaces nothing.
        if (record == 1) ok = 0;
        stopped = true;
        restore_record();
        EPDReleaseEPD(epd);
        break;
      }
      // A search stopped ("?") before its first iteration gave a move has
      // nothing to say about the record: the run ends here, and says so.
      if (pv[0].path_length == 0 && EPDFetchMoveCount() > 0) {
        std::printf("the search of line %d of %s was stopped before it found a move\n", record,
                    file1.c_str());
        restore_record();
        EPDReleaseEPD(epd);
        ok = 0;
        break;
      }
    }
    for (int i = 0; i < forced_count; i++) value = EGValueBeforeMove(value);
    // The line from the record: the forced moves, then the search's.
    Move line_moves[MAX_PLY];
    int length = 0;
    for (int i = 0; i < forced_count; i++) line_moves[++length] = forced[i];
    for (int i = 1; i <= pv[0].path_length && length < MAX_PLY - 1; i++) line_moves[++length] = pv[0].path[i];
    restore_record();
    // Steps 5 and 6: the effort and the evaluation.
    const long seconds = static_cast<long>(std::time(nullptr) - t0);
    EGReplaceInt(epd, "acn", nodes_searched != 0 ? nodes_searched : 1);
    EGReplaceInt(epd, "acs", seconds != 0 ? seconds : 1);
    EGReplaceInt(epd, "ce", EGEvaluationToCE(value));
    // Steps 7 and 8: the variation, and the record written out.
    EPDDropIfLocEOP(epd, "pm");
    EPDDropIfLocEOP(epd, "pv");
    EPDAppendEOP(epd, EGVariation(line_moves, length));
    std::fprintf(out, "%s\n", EPDEncode(epd).c_str());
    EPDReleaseEPD(epd);
    // Once the output cannot be written (a full disk) the rest of the
    // analysis would be lost anyway.
    if (std::ferror(out)) {
      ok = 0;
      break;
    }
  }
  batch_run = batch;
  const int result = EGCloseFiles(file2, in, out, ok);
  // A stop at the end of the input is no fault of the command.
  return stopped ? 1 : result;
}
