// Fuzz target: the EPD toolkit.  The first line of the input is decoded as an
// EPD record; the words of the following lines are read as moves in that
// record's position with the flexible SAN reader.
//
// Checks: the canonical text of a record decodes again and encodes to the
// same text; a copy encodes alike; a move the flexible reader finds is one of
// the generated moves, and its canonical spelling reads back as the same
// move; playing the moves read and taking them back restores the position.
// The record is also repaired, and the whole input is given to the file
// utilities as a file.
//
// Positions a game can reach (one king a side, the side not to move not in
// check, pawns off the back ranks, castling rights with king and rook at
// home, an en-passant square behind a pawn that has just moved two squares)
// are also counted two plies deep by the toolkit's generator and by the
// engine's, both with a plain legality test and with the "perft" command's
// shortcuts: the three independent counts must agree.
#include "epd/epd.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "board/board.h"
#include "common/game.h"
#include "driver/diagnostics.h"
#include "moves/moves.h"
#include "support.h"

namespace {

void CheckCanonical(EpdRecord* epd) {
  std::string text = EPDEncode(epd);
  EpdRecord* again = EPDDecode(text.c_str());
  fuzz::Check(again != nullptr, "the canonical text of a record does not decode");
  fuzz::Check(EPDEncode(again) == text, "the canonical text is not stable");
  EPDReleaseEPD(again);
  EpdRecord* copy = EPDCloneEPD(epd);
  fuzz::Check(EPDEncode(copy) == text, "a copy of a record encodes differently");
  EPDReleaseEPD(copy);
}

bool InList(const EpdMove* move) {
  for (int i = 0; i < EPDFetchMoveCount(); i++)
    if (EPDFetchMove(i) == move) return true;
  return false;
}

// Reads the words of `moves` one after another in the record's position,
// playing each move found.
void ReadMoves(const EpdRecord* epd, const std::string& moves) {
  EPDRetractAll();
  EPDRealize(epd);
  EPDGenMoves();
  const std::string start = EPDGenBasicCurrent();
  std::istringstream words(moves);
  std::string word;
  int played = 0;
  int words_read = 0;
  while (words >> word && words_read++ < 64) {
    EpdMove* move = EPDSANDecodeFlex(word.c_str());
    // The strict reader takes canonical SAN only, which the flexible one
    // tries first.
    if (EpdMove* strict = EPDSANDecodeAux(word.c_str(), 1))
      fuzz::Check(strict == move, "the readers disagree");
    if (!move) continue;
    fuzz::Check(InList(move), "the flexible reader returned a move not in the list");
    char san[epd::san_size];
    EPDSANEncode(move, san);
    fuzz::Check(std::strlen(san) < epd::san_size, "SAN text too long");
    fuzz::Check(EPDSANDecodeFlex(san) == move, "canonical SAN reads as another move");
    if (played >= 200) continue;
    EPDExecuteUpdate(move);
    played++;
    EPDGenMoves();
  }
  EPDRetractAll();
  fuzz::Check(EPDGenBasicCurrent() == start, "taking the moves back did not restore the position");
}

// A position a game can reach, as far as the two generators care.
bool Reachable(const EpdRecord* epd) {
  using namespace epd;
  int kings[2] = {0, 0}, king_square[2] = {-1, -1}, count[2] = {0, 0};
  static constexpr int units[6] = {9, 3, 3, 5, 9, 0};  // a pawn may become a queen
  for (int sq = 0; sq < 64; sq++) {
    const int cp = EPDGetCP(epd, sq);
    if (cp > cp_bk) continue;
    const int colour = cv_c_cpv[cp], piece = cv_p_cpv[cp];
    count[colour] += units[piece];
    if (piece == p_k) {
      kings[colour]++;
      king_square[colour] = sq;
    }
    if (piece == p_p && (sq < 8 || sq >= 56)) return false;
  }
  if (kings[0] != 1 || kings[1] != 1 || count[0] > 127 || count[1] > 127) return false;
  if (epd->actc != c_w && epd->actc != c_b) return false;
  const auto at = [epd](int sq) { return EPDGetCP(epd, sq); };
  if ((epd->cast & cf_wk) && (at(sq_e1) != cp_wk || at(sq_h1) != cp_wr)) return false;
  if ((epd->cast & cf_wq) && (at(sq_e1) != cp_wk || at(sq_a1) != cp_wr)) return false;
  if ((epd->cast & cf_bk) && (at(sq_e8) != cp_bk || at(sq_h8) != cp_br)) return false;
  if ((epd->cast & cf_bq) && (at(sq_e8) != cp_bk || at(sq_a8) != cp_br)) return false;
  if (epd->epsq >= 0) {
    // White to move: a black pawn has just gone from rank 7 to rank 5.
    const bool white = epd->actc == c_w;
    const int sq = epd->epsq;
    if ((sq >> 3) != (white ? 5 : 2)) return false;
    const int ahead = white ? 8 : -8;
    if (at(sq) != cp_v0 || at(sq + ahead) != cp_v0 || at(sq - ahead) != (white ? cp_bp : cp_wp)) return false;
  }
  EPDRealize(epd);
  return !EPDAttack(epd->actc, static_cast<std::int16_t>(king_square[epd->actc == c_w ? 1 : 0]));
}

// Leaves of the engine's tree below position[ply], every move tested.
std::int64_t EngineLeaves(int ply, int depth, int side) {
  Move moves[512];
  const BoardState& p = position[ply];
  Move* end = GenerateMoves(ply, 99, side, ~(side ? p.w_occupied : p.b_occupied), 1, moves);
  std::int64_t leaves = 0;
  for (Move* m = moves; m < end; m++) {
    MakeMove(ply, *m, side);
    const BoardState& after = position[ply + 1];
    if (Attacked(side ? after.white_king : after.black_king, ply + 1, !side)) continue;
    leaves += depth == 1 ? 1 : EngineLeaves(ply + 1, depth - 1, !side);
  }
  return leaves;
}

// Leaves of the toolkit's tree two plies below its current position (its own
// enumeration would also look for mates at every node, which costs more than
// all the rest of this target).
std::int64_t ToolkitLeaves() {
  EPDGenClean();
  const int moves = EPDFetchMoveCount();
  std::int64_t leaves = 0;
  for (int i = 0; i < moves; i++) {
    EPDExecuteUpdate(EPDFetchMove(i));
    EPDGenClean();
    leaves += EPDFetchMoveCount();
    EPDRetractUpdate();
  }
  return leaves;
}

void CompareGenerators(const EpdRecord* epd) {
  if (!Reachable(epd)) return;
  EPDRetractAll();
  EPDRealize(epd);
  const std::int64_t toolkit = ToolkitLeaves();
  EPDRetractAll();
  SetBoardFromText(EPDGenBasic(EPDFetchBoard(), epd->actc, epd->cast, epd->epsq).c_str());
  position[1] = position[0];
  const std::int64_t engine = EngineLeaves(1, 2, wtm);
  last[0] = move_list;
  total_moves = 0;
  OptionPerft(1, 1, wtm);
  const std::int64_t first_ply = total_moves;
  total_moves = 0;
  OptionPerft(1, 2, wtm);
  const std::int64_t perft = total_moves - first_ply;
  fuzz::Check(toolkit == engine, "the toolkit and the engine count different trees");
  fuzz::Check(perft == engine, "perft counts a different tree");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartProgram();
  EPDInit();
  fuzz::ScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InScratchFolder here;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t line_end = text.find('\n');
  std::string line = text.substr(0, line_end);
  std::string rest = line_end == std::string::npos ? "" : text.substr(line_end + 1);

  if (EpdRecord* epd = EPDDecode(line.c_str())) {
    CheckCanonical(epd);
    CompareGenerators(epd);
    ReadMoves(epd, rest);
    EPDRepairEPD(epd);
    EPDRetractAll();
    CheckCanonical(epd);
    EPDReleaseEPD(epd);
  }

  // The file utilities on the whole input.
  if (!fuzz::WriteFile("in.epd", data, size)) fuzz::Fail("cannot write in.epd");
  EPDNormalizeFile("in.epd", "normal.epd");
  EPDRepairFile("in.epd", "repair.epd");
  EPDPurgeOpFile("bm", "in.epd", "purge.epd");
  EpdScoreStats stats;
  EPDScoreFile("in.epd", &stats);
  return 0;
}
