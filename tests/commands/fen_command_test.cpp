// The "fen" command: the game position as a complete FEN, which the
// program's own readers take back (the front ends' FEN reader and
// "setboard", with or without the two counters).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/support.h"
#include "common/game.h"
#include "driver/command.h"
#include "driver/fen.h"
#include "driver/records.h"

namespace {

// The half-move clock is counted on the game's record, as in the program,
// which always has a game file (a scratch one when no file can be made).
class FenCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    saved_history_ = history_file;
    history_file = std::tmpfile();
    ASSERT_NE(history_file, nullptr);
    ForgetGameStart();
  }
  void TearDown() override {
    if (history_file) std::fclose(history_file);
    history_file = saved_history_;
    ForgetGameStart();
    CommandTest::TearDown();
  }

 private:
  FILE* saved_history_ = nullptr;
};

// What "fen" prints, without its line end.
std::string FenCommand() {
  std::string out = Output([] { EXPECT_EQ(Option("fen"), 1); });
  EXPECT_FALSE(out.empty());
  if (!out.empty() && out.back() == '\n') out.pop_back();
  EXPECT_EQ(out.find('\n'), std::string::npos) << out;
  return out;
}

// Plays moves at the console as "reada" does, from the game position on.
void Play(const std::string& moves) {
  CommandInput in("\n" + moves + " exit\n");
  Output([] { EXPECT_EQ(Option("reada"), 1); });
}

void ExpectSamePosition(const BoardState& p, const BoardState& q, const std::string& text) {
  EXPECT_EQ(std::memcmp(p.board, q.board, sizeof p.board), 0) << text;
  EXPECT_EQ(p.w_castle, q.w_castle) << text;
  EXPECT_EQ(p.b_castle, q.b_castle) << text;
  EXPECT_EQ(p.enpassant_target, q.enpassant_target) << text;
  EXPECT_EQ(p.hash_key, q.hash_key) << text;
  EXPECT_EQ(p.pawn_hash_key, q.pawn_hash_key) << text;
}

// The text of the game position read back by both readers gives the game
// position again.
void ExpectReadBack(const std::string& text) {
  const BoardState game = position[0];
  const int side = wtm, number = move_number;
  // The front ends' reader takes all of it, counters included.
  FenPosition fen;
  char error[FEN_ERROR_SIZE];
  ASSERT_EQ(ParseFen(text.c_str(), fen, error, sizeof error), 1) << text << ": " << error;
  ExpectSamePosition(fen.record, game, text);
  EXPECT_EQ(fen.halfmove_clock, GameHalfmoveClock()) << text;
  EXPECT_EQ(fen.wtm, side) << text;
  EXPECT_EQ(fen.move_number, number) << text;
  char again[128];
  FormatFen(fen.record, fen.wtm, fen.move_number, again, sizeof again, fen.halfmove_clock);
  EXPECT_EQ(again, text);
  // "setboard" takes the position, with its counters or without them,
  // without a complaint: it only shows the line it read from a command file.
  std::string fields = text.substr(0, text.rfind(' '));
  fields = fields.substr(0, fields.rfind(' '));
  for (const std::string& line : {text, fields}) {
    CommandInput in(" " + line + "\n");
    InitializeChessBoard(&position[0]);
    EXPECT_EQ(Output([] { EXPECT_EQ(Option("setboard"), 1); }), " " + line + "\n");
    ExpectSamePosition(position[0], game, line);
    EXPECT_EQ(wtm, side) << line;
    if (line == text) {
      EXPECT_EQ(FenCommand(), text);
    }
  }
  position[0] = game;
  wtm = side;
  move_number = number;
}

TEST_F(FenCommandTest, GamesPlayedAtTheConsole) {
  // The positions as pgn-extract gives them, except that the en-passant
  // square is written only when a pawn can take there.
  struct Case {
    const char* name;
    const char* moves;
    const char* fen;
  };
  const Case cases[] = {
      {"initial", "", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"sicilian", "e4 c5 Nf3", "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
      {"en passant", "e4 Nf6 e5 d5", "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
      {"en passant for black", "d4 Nf6 Nf3 e5 dxe5 Ng4 e4 Nc6 h3 d5",
       "r1bqkb1r/ppp2ppp/2n5/3pP3/4P1n1/5N1P/PPP2PP1/RNBQKB1R w KQkq d6 0 6"},
      {"after castling", "e4 e5 Nf3 Nc6 Bc4 Bc5 O-O d6",
       "r1bqk1nr/ppp2ppp/2np4/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w kq - 0 5"},
      {"quiet moves counted",
       "e4 e5 Nf3 Nc6 Bb5 a6 Bxc6 dxc6 O-O f6 d4 exd4 Nxd4 c5 Nb3 Qxd1 Rxd1 Bg4 f3 Be6 Nc3 Bd6 Be3",
       "r3k1nr/1pp3pp/p2bbp2/2p5/4P3/1NN1BP2/PPP3PP/R2R2K1 b kq - 4 12"},
      {"rook taken at home", "Nc3 d5 Nb5 e5 Nxa7 Nf6 Nxc8 Rxa2 Rxa2",
       "1nNqkb1r/1pp2ppp/5n2/3pp3/8/8/RPPPPPPP/2BQKBNR b Kk - 0 5"},
      // Castling rights lost by a king move do not start the count again.
      {"king walk", "e4 e5 Ke2", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR b kq - 1 2"},
      {"rook leaves home", "e4 e5 Nf3 Nf6 Rg1",
       "rnbqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKBR1 b Qkq - 3 3"},
  };
  for (const Case& c : cases) {
    // A new game from the initial position, as "read" starts one.
    InitializeChessBoard(&position[0]);
    wtm = 1;
    move_number = 1;
    ForgetGameStart();
    TrimGameFile(0);
    Play(c.moves);
    EXPECT_EQ(FenCommand(), c.fen) << c.name;
    ExpectReadBack(c.fen);
  }
}

// The half-move clock counts on past the engine's own counter, which stops
// at 127: 132 knight moves give 132.
TEST_F(FenCommandTest, TheHalfMoveClockHasNoCeiling) {
  InitializeChessBoard(&position[0]);
  wtm = 1;
  move_number = 1;
  std::string moves;
  for (int i = 0; i < 33; i++) moves += "Nf3 Nf6 Ng1 Ng8 ";
  Play(moves);
  const std::string text = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 132 67";
  EXPECT_EQ(FenCommand(), text);
  // Read back, the clock is the one given.
  CommandInput in(" " + text + "\n");
  Output([] { EXPECT_EQ(Option("setboard"), 1); });
  EXPECT_EQ(FenCommand(), text);
  Play("Nc3");
  EXPECT_EQ(FenCommand(), "rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq - 133 67");
}

// An en-passant square is written only when the capture there is legal: a
// pawn pinned to its king along the rank cannot take.
TEST_F(FenCommandTest, AnEnPassantCaptureThatIsNotLegalIsLeftOut) {
  struct Case {
    const char* setup;
    const char* move;
    const char* fen;
  } cases[] = {
      {"4k3/2p5/8/KP5r/8/8/8/8 b", "c5", "4k3/8/8/KPp4r/8/8/8/8 w - - 0 2"},
      {"4k3/2p5/8/1P5r/K7/8/8/8 b", "c5", "4k3/8/8/1Pp4r/K7/8/8/8 w - c6 0 2"},
      {"8/8/8/8/kp2Q3/8/2P5/4K3 w", "c4", "8/8/8/8/kpP1Q3/8/8/4K3 b - - 0 1"},
      {"8/8/8/8/1p5k/8/2P5/4K3 w", "c4", "8/8/8/8/1pP4k/8/8/4K3 b - c3 0 1"},
  };
  for (const Case& c : cases) {
    move_number = 1;
    CommandInput in(std::string(" ") + c.setup + "\n");
    Output([] { EXPECT_EQ(Option("setboard"), 1); });
    Play(c.move);
    EXPECT_EQ(FenCommand(), c.fen) << c.setup;
  }
}

TEST_F(FenCommandTest, PositionsSetUpWithTheirCounters) {
  for (const char* text : {"r3k2r/p6p/8/8/8/8/P6P/R3K2R b Kq - 17 40", "8/8/8/8/8/8/8/K6k w - - 99 120",
                           "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 31", "r3k3/1P6/8/8/8/8/8/4K2R w Kq - 0 1"}) {
    FenPosition fen;
    char error[FEN_ERROR_SIZE];
    ASSERT_EQ(ParseFen(text, fen, error, sizeof error), 1) << text << ": " << error;
    SetGamePosition(fen);
    EXPECT_EQ(FenCommand(), text);
    ExpectReadBack(text);
  }
}

TEST_F(FenCommandTest, SetboardKeepsTheMoveNumberAndStartsTheClock) {
  move_number = 23;
  CommandInput in(" r3k2r/8/8/8/8/8/8/R3K2R b kq\n");
  Output([] { Option("setboard"); });
  EXPECT_EQ(FenCommand(), "r3k2r/8/8/8/8/8/8/R3K2R b kq - 0 23");
}

}  // namespace
