// Positions in Forsyth-Edwards notation: published positions read and
// written back, their legal moves counted against the published perft
// totals, and the positions the program refuses.
#include "driver/fen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "common/game.h"
#include "driver/protocol.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

std::string Fen() {
  char text[128];
  FormatFen(position[0], wtm, move_number, text, sizeof text);
  return text;
}

// Leaves of the move tree below the game position, counted by playing and
// taking back every legal move.
long long Leaves(int depth) {
  static Move lists[4][MOVE_LIST_SIZE];
  int n = GameLegalMoves(lists[depth]);
  if (depth == 1) return n;
  long long total = 0;
  for (int i = 0; i < n; i++) {
    GamePlay(lists[depth][i]);
    total += Leaves(depth - 1);
    GameTakeBack(1);
  }
  return total;
}

// Every field of two records (the padding between them aside).
void ExpectSameRecord(const BoardState& p, const BoardState& q) {
  const BitBoard sets_p[] = {p.w_pawn,        p.w_knight,     p.w_bishop,       p.w_rook,
                             p.w_queen,       p.w_king,       p.w_occupied,     p.b_pawn,
                             p.b_knight,      p.b_bishop,     p.b_rook,         p.b_queen,
                             p.b_king,        p.b_occupied,   p.occupied_rl90,  p.occupied_rl45,
                             p.occupied_rr45, p.rooks_queens, p.bishops_queens, p.enpassant_target};
  const BitBoard sets_q[] = {q.w_pawn,        q.w_knight,     q.w_bishop,       q.w_rook,
                             q.w_queen,       q.w_king,       q.w_occupied,     q.b_pawn,
                             q.b_knight,      q.b_bishop,     q.b_rook,         q.b_queen,
                             q.b_king,        q.b_occupied,   q.occupied_rl90,  q.occupied_rl45,
                             q.occupied_rr45, q.rooks_queens, q.bishops_queens, q.enpassant_target};
  for (int i = 0; i < 20; i++) EXPECT_EQ(sets_p[i], sets_q[i]) << "set " << i;
  EXPECT_EQ(p.hash_key, q.hash_key);
  EXPECT_EQ(p.pawn_hash_key, q.pawn_hash_key);
  EXPECT_EQ(p.material_evaluation, q.material_evaluation);
  EXPECT_EQ(0, std::memcmp(p.board, q.board, sizeof p.board));
  EXPECT_EQ(p.w_castle, q.w_castle);
  EXPECT_EQ(p.b_castle, q.b_castle);
  EXPECT_EQ(p.white_pieces, q.white_pieces);
  EXPECT_EQ(p.black_pieces, q.black_pieces);
  EXPECT_EQ(p.white_pawns, q.white_pawns);
  EXPECT_EQ(p.black_pawns, q.black_pawns);
  EXPECT_EQ(p.white_king, q.white_king);
  EXPECT_EQ(p.black_king, q.black_king);
  EXPECT_EQ(p.rule_50_moves, q.rule_50_moves);
}

class FenTest : public ::testing::Test {
 protected:
  void SetUp() override { GameReset(); }
  void TearDown() override { GameReset(); }
};

TEST_F(FenTest, TheInitialPositionIsTheProgramsOwn) {
  FenPosition fen;
  char error[FEN_ERROR_SIZE];
  ASSERT_TRUE(ParseFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", fen, error, sizeof error))
      << error;
  BoardState initial;
  InitializeChessBoard(&initial);
  ExpectSameRecord(initial, fen.record);
  EXPECT_EQ(1, fen.wtm);
  EXPECT_EQ(1, fen.move_number);
}

// The standard examples: the initial position, then 1. e4, 1... c5, 2. Nf3;
// then a position with an en-passant capture open (1. e4 d5 2. e5 f5).  The
// text read gives the record the moves give, hash keys included; an
// en-passant square no pawn can use is no part of the position.
TEST_F(FenTest, MovesPlayedGiveThePublishedPositions) {
  struct Step {
    const char* move;
    const char* fen;
    const char* written;  // what the program writes back
  };
  const Step steps[] = {
      {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"c7c5", "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
       "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
      {"g1f3", "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
       "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
  };
  EXPECT_EQ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Fen());
  auto same_position = [](const char* text) {
    FenPosition fen;
    char error[FEN_ERROR_SIZE];
    ASSERT_TRUE(ParseFen(text, fen, error, sizeof error)) << error;
    SCOPED_TRACE(text);
    ExpectSameRecord(position[0], fen.record);
    EXPECT_EQ(wtm, fen.wtm) << text;
    EXPECT_EQ(move_number, fen.move_number) << text;
  };
  for (const Step& step : steps) {
    Move move = ProtocolParseMove(step.move);
    ASSERT_NE(0u, move) << step.move;
    GamePlay(move);
    same_position(step.fen);
    EXPECT_EQ(step.written, Fen());
  }
  GameReset();
  for (const char* move : {"e2e4", "d7d5", "e4e5", "f7f5"}) GamePlay(ProtocolParseMove(move));
  const char* open_capture = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
  same_position(open_capture);
  EXPECT_EQ(open_capture, Fen());
  EXPECT_NE(0u, ProtocolParseMove("e5f6"));
}

// Published perft totals of the standard test positions, one and two plies.
TEST_F(FenTest, PublishedPositionsHaveTheirPerftCounts) {
  struct Case {
    const char* fen;
    long long one, two;
  };
  const Case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48, 2039},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14, 191},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6, 264},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 44, 1486},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 46, 2079},
  };
  for (const Case& c : cases) {
    FenPosition fen;
    char error[FEN_ERROR_SIZE];
    ASSERT_TRUE(ParseFen(c.fen, fen, error, sizeof error)) << c.fen << ": " << error;
    GameFrom(fen);
    EXPECT_EQ(c.fen, Fen());
    EXPECT_EQ(c.one, Leaves(1)) << c.fen;
    EXPECT_EQ(c.two, Leaves(2)) << c.fen;
    // Taking every move back leaves the position as it was.
    EXPECT_EQ(c.fen, Fen());
  }
}

TEST_F(FenTest, TheMoveCountersAreOptional) {
  FenPosition fen;
  char error[FEN_ERROR_SIZE];
  ASSERT_TRUE(ParseFen("4k3/8/8/8/8/8/8/4K3 b - -", fen, error, sizeof error)) << error;
  EXPECT_EQ(0, fen.wtm);
  EXPECT_EQ(1, fen.move_number);
  EXPECT_EQ(0, fen.record.rule_50_moves);
  ASSERT_TRUE(ParseFen("  4k3/8/8/8/8/8/8/4K3   w   -  -  37  112 ", fen, error, sizeof error)) << error;
  EXPECT_EQ(37, fen.record.rule_50_moves);
  EXPECT_EQ(112, fen.move_number);
  // A clock far past the fifty-move limit stays past it.
  ASSERT_TRUE(ParseFen("4k3/8/8/8/8/8/8/4K3 w - - 4000 3000", fen, error, sizeof error)) << error;
  EXPECT_GE(fen.record.rule_50_moves, 100);
}

TEST_F(FenTest, SettingAPositionStartsItsHistoryAfresh) {
  // Black to move: the side to move and the move number come from the text,
  // and the position counts once for repetitions.
  FenPosition fen;
  char error[FEN_ERROR_SIZE];
  ASSERT_TRUE(ParseFen("6k1/8/8/8/8/8/8/R5K1 b - - 3 41", fen, error, sizeof error)) << error;
  SetGamePosition(fen);
  EXPECT_EQ(0, wtm);
  EXPECT_EQ(41, move_number);
  EXPECT_EQ(fen.record.hash_key, repetition_list[repetition_head]);
  EXPECT_EQ(0, RepetitionDraw());
}

// Positions the program refuses, each with its reason; nothing changes.
TEST_F(FenTest, BadPositionsAreRefusedWithAReason) {
  struct Case {
    const char* fen;
    const char* reason;
  };
  const Case cases[] = {
      {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", "no black king"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1", "no white king"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w kq - 0 1", "more than one white king"},
      {"k6k/8/8/8/8/8/8/4K3 w - - 0 1", "more than one black king"},
      {"rnbqkbnP/ppppppp1/8/8/8/8/PPPPPPP1/RNBQKBNR w KQq - 0 1", "pawn on the first or last rank"},
      {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "pawn on the first or last rank"},
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "side not to move is in check"},
      {"4k3/8/8/8/8/8/4q3/4K3 b - - 0 1", "side not to move is in check"},
      {"rnbqkbn1/pppppppr/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "castling right k"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQKBNR w KQkq - 0 1", "castling right Q"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w KQkq - 0 1", "castling right K"},
      {"rnbqkbnr/pppppppp/8/8", "ends too soon"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "ends too soon"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "ends too soon"},
      {"", "ends too soon"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", "board ends"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Kkq - 0 1", "castling right K"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "board ends"},
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 8 squares"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "more than 8 ranks"},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unexpected character"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "unexpected character"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "side to move"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq - 0 1", "castling field"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKQkq - 0 1", "given twice"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 1", "en-passant"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq d3 0 1", "en-passant"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", "en-passant"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e9 0 1", "en-passant field"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "half-move clock"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1", "half-move clock"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 one", "move number"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra", "more than six fields"},
      {"QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/K6k w - - 0 1", "too many white pieces"},
      {"qqqk4/8/8/8/8/8/pppppppp/4K3 w - - 0 1", "too many black pieces"},
  };
  FenPosition before;
  char error[FEN_ERROR_SIZE];
  ASSERT_TRUE(ParseFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 30", before, error, sizeof error));
  GameFrom(before);
  const std::string game = Fen();
  for (const Case& c : cases) {
    FenPosition fen;
    error[0] = 0;
    EXPECT_EQ(0, ParseFen(c.fen, fen, error, sizeof error)) << c.fen;
    EXPECT_NE(nullptr, std::strstr(error, c.reason)) << c.fen << " gave: " << error;
    EXPECT_EQ(game, Fen());
  }
  // A text longer than any position is refused without being read past.
  std::string long_text(5000, '8');
  FenPosition fen;
  EXPECT_EQ(0, ParseFen(long_text.c_str(), fen, error, sizeof error));
  EXPECT_EQ(0, ParseFen(nullptr, fen, error, sizeof error));
  // A small error buffer holds the start of the reason.
  char tiny[8];
  EXPECT_EQ(0, ParseFen("8/8/8/8/8/8/8/8 w - - 0 1", fen, tiny, sizeof tiny));
  EXPECT_EQ(7u, std::strlen(tiny));
  EXPECT_EQ(game, Fen());
}

// Positions that look odd but can arise in a game are read.
TEST_F(FenTest, UnusualButLegalPositionsAreRead) {
  const char* fens[] = {
      // Nine queens: eight promotions.
      "QQQQQQQQ/Q7/8/8/8/8/7k/K7 b - - 0 1",
      // Castling rights kept for one side only, an en-passant capture ready.
      "r3k2r/8/8/3pP3/8/8/8/4K3 w kq d6 0 2",
      // The side to move in check (double check).
      "4k3/8/8/8/1b6/8/8/r3K3 w - - 0 1",
  };
  for (const char* text : fens) {
    FenPosition fen;
    char error[FEN_ERROR_SIZE];
    EXPECT_TRUE(ParseFen(text, fen, error, sizeof error)) << text << ": " << error;
    GameFrom(fen);
    EXPECT_EQ(text, Fen());
  }
}

}  // namespace
