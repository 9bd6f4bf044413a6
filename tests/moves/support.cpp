/*
 * Supplies the move tests with positions, move lists, a tree walk and an order check, all working
 * on the engine's global position records. SetUpPosition fills the game position, after which the
 * other helpers take a ply and a side, 1 for White and 0 for Black. LegalMoves and WalkTree write
 * to the record after the given ply, so callers must save it if they need it. OutOfOrder compares
 * neighbouring moves by the key from OrderKey and words its answer with Describe.
 */
#include "moves/support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <tuple>

#include "common/game.h"
#include "moves/generate.h"

namespace moves_test {

// Entry d - 1 of the leaves is the count for depth d. The order matters, as tests pair the
// positions with depth lists by place.
const std::vector<PerftPosition>& StandardPositions() {
  static const std::vector<PerftPosition> positions = {
      {"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", {20, 400, 8902, 197281, 4865609}},
      {"kiwipete",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq",
       {48, 2039, 97862, 4085603}},
      {"rank_pins", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w", {14, 191, 2812, 43238, 674624}},
      {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq", {6, 264, 9467, 422333}},
      {"bugs", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ", {44, 1486, 62379, 2103487}},
      {"middle_game",
       "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w",
       {46, 2079, 89890, 3894594}},
  };
  return positions;
}

// Must not be called while standard output is being captured, since it captures the complaints
// itself. Returns the side to move.
int SetUpPosition(const std::string& setup) {
  testing::internal::CaptureStdout();
  SetBoardFromText(setup.c_str());
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said, "") << "set-up of \"" << setup << "\" complained";
  EXPECT_TRUE(PositionConsistent(position[0], 1)) << setup;
  return wtm;
}

// Drops dashes and move counters: a FEN ending in "w - e3 0 1" ends in "w e3".
std::string SetupFromFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, enpassant;
  in >> board >> side >> castling >> enpassant;
  std::string text = board + " " + side;
  if (!castling.empty() && castling != "-") text += " " + castling;
  if (!enpassant.empty() && enpassant != "-") text += " " + enpassant;
  return text;
}

std::vector<Move> PseudoLegalMoves(int ply, int side, int depth) {
  Move moves[512];
  const BoardState& p = position[ply];
  // The mask holds every square free of the side's own pieces, whether empty or enemy-held.
  const Move* end = GenerateMoves(ply, depth, side, ~(side ? p.w_occupied : p.b_occupied), 1, moves);
  return std::vector<Move>(moves, const_cast<Move*>(end));
}

std::vector<Move> LegalMoves(int ply, int side) {
  std::vector<Move> legal;
  for (Move m : PseudoLegalMoves(ply, side)) {
    MakeMove(ply, m, side);
    const BoardState& after = position[ply + 1];
    // A move is legal if the mover's king is not attacked afterwards. Nothing is taken back,
    // because the next try starts from the unchanged record at ply.
    if (!Attacked(side ? after.white_king : after.black_king, ply + 1, !side)) legal.push_back(m);
  }
  return legal;
}

bool InCheck(int ply, int side) {
  const BoardState& p = position[ply];
  return Attacked(side ? p.white_king : p.black_king, ply, !side) != 0;
}

// Visits a node before its children, so depth 1 means the root and each position one move on. The
// visitor must leave the record at ply intact.
void WalkTree(int ply, int depth, int side, const std::function<void(int, int)>& visit) {
  visit(ply, side);
  if (depth == 0) return;
  for (Move m : LegalMoves(ply, side)) {
    // Made again, because LegalMoves left its last try in the next record.
    MakeMove(ply, m, side);
    WalkTree(ply + 1, depth - 1, !side, visit);
  }
}

// Returns an empty string when the directory does not exist, which lets tests skip.
std::string DataDirectory() {
  std::string dir;
  if (const char* env = std::getenv("PELLIK_DATA"))
    dir = env;
  else
    dir = std::string(PELLIK_SOURCE_DIR) + "/../shared/data";
  struct stat info;
  if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
  return dir;
}

std::vector<Move> FromEachBuild(const std::function<std::vector<Move>()>& generate) {
  const bool available = bit_instructions;
  bit_instructions = false;
  const std::vector<Move> plain = generate();
  // Restored before the second run, so that run uses the bit instructions and the caller finds the
  // flag unchanged.
  bit_instructions = available;
  if (available) {
    EXPECT_EQ(generate(), plain) << "the two builds of the generators differ";
  }
  return plain;
}

namespace {

// Where a move stands in the generator's order: its group, then two keys.
std::tuple<int, int, int> OrderKey(Move m, int side, bool evasions) {
  const int from = From(m), to = To(m);
  switch (Piece(m)) {
    case king:
      if (evasions) return {0, from, to};
      // Castling precedes everything else; the negated target puts the higher square first.
      if (to - from == 2 || from - to == 2) return {0, -to, 0};
      return {5, from, to};
    case knight: return {1, from, to};
    case bishop: return {2, from, to};
    case rook: return {3, from, to};
    case queen: return {4, from, to};
    default: break;
  }
  // Counted forwards for either colour. White's 7 and Black's 9 share a group because both shift
  // one file the same way: 8 - 1 and -8 - 1.
  const int step = side ? to - from : from - to;
  const int group = step == 16 ? 6 : step == 8 ? 7 : (side ? step == 7 : step == 9) ? 8 : 9;
  // Promotions on one square tie on the first two keys, so this table decides.
  constexpr int promotion_rank[8] = {0, 0, 3, 0, 0, 2, 1, 0};
  return {group, to, promotion_rank[Promote(m)]};
}

}  // namespace

// Returns the first bad pair, or an empty string. The comparison is strict, so a duplicated move
// is reported too.
std::string OutOfOrder(const std::vector<Move>& list, int side, bool evasions) {
  for (std::size_t i = 1; i < list.size(); i++)
    if (!(OrderKey(list[i - 1], side, evasions) < OrderKey(list[i], side, evasions)))
      return Describe(list[i - 1]) + " before " + Describe(list[i]);
  return "";
}

std::string Describe(Move move) {
  std::ostringstream out;
  out << static_cast<char>('a' + File(From(move))) << 1 + Rank(From(move))
      << static_cast<char>('a' + File(To(move))) << 1 + Rank(To(move)) << " piece=" << Piece(move)
      << " captured=" << Captured(move) << " promote=" << Promote(move) << " (word " << move << ")";
  return out.str();
}

}  // namespace moves_test
