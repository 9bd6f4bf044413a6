// Making moves: the incrementally edited record must equal a record built
// from scratch for the same board, for every move of whole perft trees, and
// the parent record must stay as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/game.h"
#include "common/output.h"
#include "moves/support.h"
#include "search/search.h"

namespace {

using moves_test::Describe;
using moves_test::LegalMoves;
using moves_test::PseudoLegalMoves;
using moves_test::SetUpPosition;
using moves_test::StandardPositions;

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

// The position after `m` by the rules of chess, worked out on the board
// array alone, with every derived field then computed from scratch.
BoardState Expected(const BoardState& parent, Move m, int side) {
  BoardState e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.board, parent.board, sizeof e.board);
  const int from = From(m), to = To(m), piece = Piece(m), sign = side ? 1 : -1;
  const bool en_passant = piece == pawn && Captured(m) == pawn && parent.board[to] == 0;
  if (en_passant) e.board[to - 8 * sign] = 0;
  e.board[from] = 0;
  e.board[to] = static_cast<std::int8_t>(sign * (Promote(m) ? Promote(m) : piece));
  if (piece == king && (to - from == 2 || from - to == 2)) {
    const int rook_from = to > from ? to + 1 : to - 2, rook_to = to > from ? to - 1 : to + 1;
    e.board[rook_from] = 0;
    e.board[rook_to] = static_cast<std::int8_t>(sign * rook);
  }
  // A right survives while its king and its rook stand where they started.
  auto rights = [&](int had, int base, int code) {
    int kept = 0;
    if (e.board[base + E1] == code * king) {
      if (e.board[base + H1] == code * rook) kept |= 1;
      if (e.board[base + A1] == code * rook) kept |= 2;
    }
    return static_cast<std::int8_t>(had & kept);
  };
  e.w_castle = rights(parent.w_castle, 0, 1);
  e.b_castle = rights(parent.b_castle, 56, -1);
  // En passant only after a double step next to an enemy pawn.
  if (piece == pawn && (to - from == 16 || from - to == 16)) {
    const int enemy = -sign * pawn;
    const bool beside =
        (File(to) > 0 && e.board[to - 1] == enemy) || (File(to) < 7 && e.board[to + 1] == enemy);
    if (beside) e.enpassant_target = set_mask[(from + to) / 2];
  }
  SetChessBitBoards(&e);
  const bool resets = piece == pawn || Captured(m);
  e.rule_50_moves =
      static_cast<std::int8_t>(resets ? 1 : (parent.rule_50_moves < 127 ? parent.rule_50_moves + 1 : 127));
  return e;
}

// Field by field, so that a failure names what went wrong.
void ExpectSameRecord(const BoardState& got, const BoardState& want, const std::string& where) {
  static const char* const names[] = {
      "w_pawn",        "w_knight",     "w_bishop",       "w_rook",          "w_queen",       "w_king",
      "w_occupied",    "b_pawn",       "b_knight",       "b_bishop",        "b_rook",        "b_queen",
      "b_king",        "b_occupied",   "occupied_rl90",  "occupied_rl45",   "occupied_rr45", "hash_key",
      "pawn_hash_key", "rooks_queens", "bishops_queens", "enpassant_target"};
  const BitBoard got_sets[] = {got.w_pawn,         got.w_knight,        got.w_bishop,      got.w_rook,
                               got.w_queen,        got.w_king,          got.w_occupied,    got.b_pawn,
                               got.b_knight,       got.b_bishop,        got.b_rook,        got.b_queen,
                               got.b_king,         got.b_occupied,      got.occupied_rl90, got.occupied_rl45,
                               got.occupied_rr45,  got.hash_key,        got.pawn_hash_key, got.rooks_queens,
                               got.bishops_queens, got.enpassant_target};
  const BitBoard want_sets[] = {
      want.w_pawn,         want.w_knight,        want.w_bishop, want.w_rook,        want.w_queen,
      want.w_king,         want.w_occupied,      want.b_pawn,   want.b_knight,      want.b_bishop,
      want.b_rook,         want.b_queen,         want.b_king,   want.b_occupied,    want.occupied_rl90,
      want.occupied_rl45,  want.occupied_rr45,   want.hash_key, want.pawn_hash_key, want.rooks_queens,
      want.bishops_queens, want.enpassant_target};
  for (int i = 0; i < 22; i++) EXPECT_EQ(got_sets[i], want_sets[i]) << where << ": " << names[i];
  EXPECT_EQ(got.material_evaluation, want.material_evaluation) << where;
  EXPECT_EQ(std::memcmp(got.board, want.board, sizeof got.board), 0) << where << ": board";
  EXPECT_EQ(got.w_castle, want.w_castle) << where;
  EXPECT_EQ(got.b_castle, want.b_castle) << where;
  EXPECT_EQ(got.white_pieces, want.white_pieces) << where;
  EXPECT_EQ(got.black_pieces, want.black_pieces) << where;
  EXPECT_EQ(got.white_pawns, want.white_pawns) << where;
  EXPECT_EQ(got.black_pawns, want.black_pawns) << where;
  EXPECT_EQ(got.white_king, want.white_king) << where;
  EXPECT_EQ(got.black_king, want.black_king) << where;
  EXPECT_EQ(got.rule_50_moves, want.rule_50_moves) << where;
}

// The move made by the routine for its side and kind, as perft makes it.
template <int W>
void MakeByKind(int ply, Move m) {
  switch (Piece(m)) {
    case pawn: MakeMoveOfKind<W, pawn>(ply, m); break;
    case knight: MakeMoveOfKind<W, knight>(ply, m); break;
    case bishop: MakeMoveOfKind<W, bishop>(ply, m); break;
    case rook: MakeMoveOfKind<W, rook>(ply, m); break;
    case queen: MakeMoveOfKind<W, queen>(ply, m); break;
    case king: MakeMoveOfKind<W, king>(ply, m); break;
    default: ADD_FAILURE() << "a move without a piece: " << Describe(m); break;
  }
}

// The moves of one run of a kind, the first of them at `m`, made by the
// routine for runs of their side and kind.
template <int W>
Move* MakeRun(int ply, Move* m, Move* end) {
  switch (Piece(*m)) {
    case pawn: return MakeMovesOfKind<W, pawn>(ply, m, end);
    case knight: return MakeMovesOfKind<W, knight>(ply, m, end);
    case bishop: return MakeMovesOfKind<W, bishop>(ply, m, end);
    case rook: return MakeMovesOfKind<W, rook>(ply, m, end);
    case queen: return MakeMovesOfKind<W, queen>(ply, m, end);
    case king: return MakeMovesOfKind<W, king>(ply, m, end);
    default: ADD_FAILURE() << "a move without a piece: " << Describe(*m); return end;
  }
}

// Each run of moves of one kind in the list of position[ply], made by the
// routine for runs (with the record copied as in use, and 16 bytes at a
// time), must stop at the first move of another kind and leave the record
// that MakeMove makes of the run's last move, byte for byte.
void CheckRuns(int ply, int side, std::vector<Move> moves, const std::string& name) {
  Move* const end = moves.data() + moves.size();
  for (Move* m = moves.data(); m < end;) {
    Move* run_end = m;
    while (run_end < end && Piece(*run_end) == Piece(*m)) run_end++;
    const std::string where = name + " ply " + std::to_string(ply) + " the run from " + Describe(*m);
    for (const bool wide : {wide_record_copy, false}) {
      const bool saved = wide_record_copy;
      wide_record_copy = wide;
      std::memset(&position[ply + 1], 0x5a, sizeof position[ply + 1]);
      Move* const next = side ? MakeRun<1>(ply, m, end) : MakeRun<0>(ply, m, end);
      wide_record_copy = saved;
      EXPECT_EQ(next - moves.data(), run_end - moves.data()) << where;
      BoardState made;
      std::memcpy(&made, &position[ply + 1], sizeof made);
      MakeMove(ply, run_end[-1], side);
      EXPECT_EQ(std::memcmp(&made, &position[ply + 1], sizeof made), 0)
          << where << ": the last move's record";
    }
    m = run_end;
  }
}

// Every pseudo-legal move below position[ply], down to `depth` plies along
// legal moves, checked against the scratch record; the routine for the
// move's side and kind, with the record copied 16 bytes at a time (as on a
// processor without AVX), must make the same record byte for byte.
int CheckTree(int ply, int depth, int side, const std::string& name) {
  int checked = 0;
  CheckRuns(ply, side, PseudoLegalMoves(ply, side, 99), name);
  for (Move m : PseudoLegalMoves(ply, side, 99)) {
    BoardState parent;
    std::memcpy(&parent, &position[ply], sizeof parent);
    MakeMove(ply, m, side);
    const std::string where = name + " ply " + std::to_string(ply) + " " + Describe(m);
    EXPECT_EQ(std::memcmp(&parent, &position[ply], sizeof parent), 0) << where << ": parent changed";
    ExpectSameRecord(position[ply + 1], Expected(parent, m, side), where);
    EXPECT_TRUE(PositionConsistent(position[ply + 1], 1)) << where;
    BoardState made;
    std::memcpy(&made, &position[ply + 1], sizeof made);
    std::memset(&position[ply + 1], 0x5a, sizeof position[ply + 1]);
    const bool wide = wide_record_copy;
    wide_record_copy = false;
    if (side)
      MakeByKind<1>(ply, m);
    else
      MakeByKind<0>(ply, m);
    wide_record_copy = wide;
    EXPECT_EQ(std::memcmp(&made, &position[ply + 1], sizeof made), 0) << where << ": made by its kind";
    checked++;
    if (testing::Test::HasFailure()) return checked;
    if (depth > 1 && !moves_test::InCheck(ply + 1, side))
      checked += CheckTree(ply + 1, depth - 1, !side, name);
  }
  return checked;
}

TEST(MakeMove, EqualsTheRecordBuiltFromScratchInPerftTrees) {
  int checked = 0;
  for (const auto& standard : StandardPositions()) {
    const int side = SetUpPosition(standard.setup);
    position[1] = position[0];
    checked += CheckTree(1, 3, side, standard.name);
  }
  EXPECT_GT(checked, 250000);
}

TEST(MakeMove, SuiteTreesWhenDataIsPresent) {
  const std::string dir = moves_test::DataDirectory();
  if (dir.empty()) GTEST_SKIP() << "shared data not found";
  FILE* in = std::fopen((dir + "/perft/perftsuite.epd").c_str(), "r");
  if (!in) GTEST_SKIP() << "perftsuite.epd not found";
  char line[512];
  int positions = 0;
  while (std::fgets(line, sizeof line, in)) {
    const std::string text(line);
    const size_t semicolon = text.find(';');
    if (semicolon == std::string::npos) continue;
    const int side = SetUpPosition(moves_test::SetupFromFen(text.substr(0, semicolon)));
    position[1] = position[0];
    CheckTree(1, 2, side, text.substr(0, semicolon));
    positions++;
  }
  std::fclose(in);
  EXPECT_GT(positions, 100);
}

TEST(MakeMove, PawnDoubleStepChangesOnlyWhatItMust) {
  SetUpPosition(INITIAL);
  const BoardState& before = position[0];
  MakeMove(0, MakeMoveWord(E2, E4, pawn), 1);
  const BoardState& after = position[1];
  EXPECT_EQ(after.enpassant_target, 0u) << "no black pawn beside e4";
  EXPECT_EQ(after.board[E2], 0);
  EXPECT_EQ(after.board[E4], pawn);
  EXPECT_EQ(after.rule_50_moves, 1);
  EXPECT_NE(after.hash_key, before.hash_key);
  EXPECT_NE(after.pawn_hash_key, before.pawn_hash_key);
  EXPECT_EQ(after.w_pawn, (before.w_pawn & clear_mask[E2]) | set_mask[E4]);
  for (int s = 0; s < 64; s++) {
    if (s != E2 && s != E4) {
      EXPECT_EQ(after.board[s], before.board[s]) << s;
    }
  }
  // Untouched fields.
  EXPECT_EQ(after.b_occupied, before.b_occupied);
  EXPECT_EQ(after.w_knight, before.w_knight);
  EXPECT_EQ(after.rooks_queens, before.rooks_queens);
  EXPECT_EQ(after.bishops_queens, before.bishops_queens);
  EXPECT_EQ(after.material_evaluation, before.material_evaluation);
  EXPECT_EQ(after.w_castle, before.w_castle);
  EXPECT_EQ(after.b_castle, before.b_castle);
  EXPECT_EQ(after.white_pawns, before.white_pawns);
}

TEST(MakeMove, EnPassantRemovesThePawnBeside) {
  // 1. e4 c5 2. e5 d5: now e5xd6.
  const int side = SetUpPosition(INITIAL);
  ASSERT_EQ(side, 1);
  const char* game[] = {"e4", "c5", "e5", "d5"};
  int mover = 1;
  for (const char* text : game) {
    const Move m = InputMove(text, 0, mover, 0);
    ASSERT_NE(m, 0u) << text;
    MakeMoveRoot(m, mover);
    mover = !mover;
  }
  EXPECT_EQ(position[0].enpassant_target, set_mask[D6]) << "the e5 pawn stands beside d5";
  const int material = position[0].material_evaluation;
  const Move ep = InputMove("exd6", 0, 1, 0);
  ASSERT_EQ(ep, MakeMoveWord(E5, D6, pawn, pawn));
  MakeMove(0, ep, 1);
  EXPECT_EQ(position[1].board[D5], 0);
  EXPECT_EQ(position[1].board[D6], pawn);
  EXPECT_EQ(position[1].material_evaluation, material + 1000);
  EXPECT_EQ(position[1].black_pawns, 7);
}

TEST(MakeMove, CastlingMovesTheRookAndDropsTheRights) {
  SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq");
  MakeMove(0, MakeMoveWord(E1, G1, king), 1);
  EXPECT_EQ(position[1].board[G1], king);
  EXPECT_EQ(position[1].board[F1], rook);
  EXPECT_EQ(position[1].board[H1], 0);
  EXPECT_EQ(position[1].board[E1], 0);
  EXPECT_EQ(position[1].w_castle, 0);
  EXPECT_EQ(position[1].b_castle, 3);
  EXPECT_EQ(position[1].white_king, G1);
  EXPECT_EQ(position[1].hash_key, Expected(position[0], MakeMoveWord(E1, G1, king), 1).hash_key);
  MakeMove(0, MakeMoveWord(E1, C1, king), 1);
  EXPECT_EQ(position[1].board[D1], rook);
  EXPECT_EQ(position[1].board[A1], 0);
  EXPECT_EQ(position[1].board[C1], king);
}

TEST(MakeMove, TakingACornerRookTakesTheRight) {
  SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq");
  MakeMove(0, MakeMoveWord(H1, H8, rook, rook), 1);
  EXPECT_EQ(position[1].w_castle, 2) << "the rook left h1";
  EXPECT_EQ(position[1].b_castle, 2) << "the rook on h8 was taken";
  // Each lost right's number mixed in exactly once.
  EXPECT_EQ(position[1].hash_key, position[0].hash_key ^ w_rook_random[H1] ^ w_rook_random[H8] ^
                                      b_rook_random[H8] ^ castle_random_w[0] ^ castle_random_b[0]);
}

TEST(MakeMove, PromotionWithCapture) {
  SetUpPosition("1r2k3/P7/8/8/8/8/8/4K3 w");
  const int material = position[0].material_evaluation;
  MakeMove(0, MakeMoveWord(A7, B8, pawn, rook, queen), 1);
  const BoardState& after = position[1];
  EXPECT_EQ(after.board[B8], queen);
  EXPECT_TRUE(after.rooks_queens & set_mask[B8]);
  EXPECT_TRUE(after.bishops_queens & set_mask[B8]);
  EXPECT_EQ(after.material_evaluation, material + 5500 + 10000);
  EXPECT_EQ(after.white_pawns, 0);
  EXPECT_EQ(after.white_pieces, 9);
  EXPECT_EQ(after.black_pieces, 0);
  // Under-promotion to a knight on the rook's square: neither union keeps b8.
  MakeMove(0, MakeMoveWord(A7, B8, pawn, rook, knight), 1);
  EXPECT_FALSE(position[1].rooks_queens & set_mask[B8]);
  EXPECT_FALSE(position[1].bishops_queens & set_mask[B8]);
}

TEST(MakeMove, CapturingAKingIsReported) {
  // Not reachable in legal play (Black's king stands in check with White to
  // move); the message names the move.
  SetUpPosition("7k/8/8/8/8/8/8/4K2R w");
  position[1] = position[0];
  const int saved = verbosity_level;
  verbosity_level = 9;
  testing::internal::CaptureStdout();
  MakeMove(1, MakeMoveWord(H1, H8, rook, king), 1);
  const std::string said = testing::internal::GetCapturedStdout();
  verbosity_level = saved;
  EXPECT_EQ(said, "captured a king\npiece=6,from=7,to=63,captured=3\nply=1\n");
}

TEST(MakeMove, FiftyMoveCounterStopsAtItsLimit) {
  SetUpPosition("4k3/8/8/8/8/8/8/4K1N1 w");
  position[0].rule_50_moves = 126;
  MakeMove(0, MakeMoveWord(G1, F3, knight), 1);
  EXPECT_EQ(position[1].rule_50_moves, 127);
  MakeMove(1, MakeMoveWord(E8, D8, king), 0);
  EXPECT_EQ(position[2].rule_50_moves, 127) << "a byte must not wrap to a negative count";
}

class MakeMoveRootTest : public testing::Test {
 protected:
  void TearDown() override { SetUpPosition(INITIAL); }
  void Play(const char* text) {
    const Move m = InputMove(text, 0, wtm, 0);
    ASSERT_NE(m, 0u) << text;
    MakeMoveRoot(m, wtm);
    wtm = !wtm;
  }
};

TEST_F(MakeMoveRootTest, KeepsTheRepetitionHistory) {
  SetUpPosition(INITIAL);
  EXPECT_EQ(repetition_head, 0);
  Play("Nf3");
  EXPECT_EQ(repetition_head, 1);
  EXPECT_EQ(repetition_list[1], position[0].hash_key);
  Play("Nf6");
  EXPECT_EQ(repetition_head, 2);
  EXPECT_EQ(repetition_list[2], position[0].hash_key);
  EXPECT_EQ(position[0].rule_50_moves, 2);
  // A pawn move starts it again; after a White move at index 1.
  Play("e4");
  EXPECT_EQ(repetition_head, 1);
  EXPECT_EQ(repetition_list[1], position[0].hash_key);
  EXPECT_EQ(position[0].rule_50_moves, 0);
  // After a Black pawn move entry 1 is a placeholder and the key goes to 2.
  Play("Nc6");
  Play("Nc3");
  Play("e5");
  EXPECT_EQ(repetition_head, 2);
  EXPECT_EQ(repetition_list[1], 0u);
  EXPECT_EQ(repetition_list[2], position[0].hash_key);
  // A capture does too.
  Play("Nxe5");
  EXPECT_EQ(repetition_head, 1);
  // Losing castling rights by a king move does too.
  Play("Nxe5");
  Play("Ke2");
  EXPECT_EQ(repetition_head, 1);
  EXPECT_EQ(position[0].w_castle, 0);
  EXPECT_EQ(position[0].rule_50_moves, 0);
}

TEST_F(MakeMoveRootTest, ALongGameWithoutIrreversibleMovesCannotOverflowTheList) {
  SetUpPosition("4k3/8/8/8/8/8/8/1N2K1N1 w");
  const char* shuffle[] = {"Na3", "Kd8", "Nb1", "Ke8"};
  for (int i = 0; i < 400; i++) {
    Play(shuffle[i % 4]);
    ASSERT_LE(repetition_head + MAX_PLY, REPETITION_LIST_SIZE);
    // Positions with White to move keep the even indices.
    EXPECT_EQ(repetition_head % 2 == 0, wtm == 1);
    EXPECT_EQ(repetition_list[repetition_head], position[0].hash_key);
  }
  // The same position recurs every four plies, and the list still shows it.
  EXPECT_EQ(repetition_list[repetition_head - 4], position[0].hash_key);
  EXPECT_EQ(position[0].rule_50_moves, 127);
}

}  // namespace
