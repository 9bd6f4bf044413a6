// Positions no game can reach, set up with "setboard" or the editor: the
// program must refuse what it cannot play and play on with the rest, never
// stop on its own consistency check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "common/cases.h"
#include "common/child.h"
#include "common/game.h"
#include "common/output.h"
#include "moves/moves.h"

namespace {

// Each case: a "setboard" line (or editor words) and the moves typed after
// it, and what the program must say.
struct Case {
  const char* name;
  const char* input;
  const char* must_say;
};
void PrintTo(const Case& c, std::ostream* os) { *os << Quoted(c.input) << " gets " << Quoted(c.must_say); }

const Case CASES[] = {
    // Twenty kings: refused; the game goes on from the initial position.
    {"twenty kings", "setboard KKKKKKKK/KKKKKKKK/KKKK4/8/8/8/8/k7 w\ngo\n", "more than one white king"},
    {"two black kings", "setboard k6k/8/8/8/8/8/8/4K3 b\ne4\n", "more than one black king"},
    // More pieces than the record's eight-bit count of a side's material can
    // hold, at once or after the pawns promote (once found by fuzzing).
    {"sixteen queens", "setboard qqqqqqqq/qqqqqqqq/8/8/8/8/8/K6k w\ngo\n", "too many black pieces"},
    {"promotions beyond the count", "setboard rnbqkbnr/pppppppp/8/8/8/3qqq2/8/4K3 w\nKd2\n",
     "too many black pieces"},
    // (White keeps its pieces: against a bare king the reply's search runs
    // long enough to read the "quit" typed after it, which ends the program
    // before the reply.)
    {"two extra queens are allowed", "setboard rnbqkbnr/pppppppp/qq6/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\ne4\n",
     "Black(1):"},
    // No kings at all: the program plays on the bare board.
    {"no kings", "setboard 8/8/8/8/8/8/4P3/8 w\ngo\n", "White(1): e4"},
    // Pawns on their own first rank move up the board like any other pawn.
    {"pawns on the first rank", "setboard 4k3/8/8/8/8/8/8/PPPPKPPP w\ngo\n", "Black(1):"},
    // Black in check with White to move: White may not take the king.
    {"side in check not to move", "setboard 4k3/8/8/8/8/8/4Q3/4K3 w\nQxe8\nQe6\n", "illegal move."},
    {"king capture by a bishop",
     "setboard r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq\nBxg1\n", "illegal move."},
    // Castling rights without the rooks give no castling.
    {"castling without the rook", "setboard 4k3/8/8/8/8/8/8/4K3 w KQkq\nO-O\nO-O-O\n", "illegal move."},
    // The editor refuses a second king of one colour and keeps the game.
    {"editor with two kings", "edit\n#\nKe1\nKd1\nc\nKe8\n.\ne4\n", "more than one white king"},
    {"editor with fifteen queens",
     "edit\n#\nKe1\nc\nKe8\nQa8\nQb8\nQc8\nQd8\nQf8\nQg8\nQh8\nQa7\nQb7\nQc7\nQd7\nQe7\nQf7\nQg7\nQh7\n."
     "\ne4\n",
     "too many black pieces"},
};

class ImpossiblePositions : public ::testing::TestWithParam<Case> {};

TEST_P(ImpossiblePositions, AreRefusedOrPlayedButNeverStopTheProgram) {
  TempFolder folder;
  ProgramRun run;
  run.arguments = {"sd=2"};
  run.input = std::string(GetParam().input) + "quit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find(GetParam().must_say), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("ERROR"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("execution complete."), std::string::npos) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(Setboard, ImpossiblePositions, ::testing::ValuesIn(CASES), CaseName());

// The same in the routines themselves, where the state can be compared.
class PositionRoutines : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_verbosity_ = verbosity_level;
    verbosity_level = 0;
    InitializeChessBoard(&position[0]);
    wtm = 1;
  }
  void TearDown() override { verbosity_level = saved_verbosity_; }
  int saved_verbosity_ = 9;
};

TEST_F(PositionRoutines, BoardsTheRecordCannotHoldLeaveTheGamePositionAlone) {
  const BoardState before = position[0];
  for (const char* text :
       {"KKKKKKKK/KKKKKKKK/KKKK4/8/8/8/8/k7 w", "k6k/8/8/8/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/K3K3 w KQ",
        "QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/K6k w", "rnbqkbnr/pppppppp/8/8/8/3qqq2/8/4K3 w"}) {
    testing::internal::CaptureStdout();
    SetBoardFromText(text);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(said.find("more than one") != std::string::npos || said.find("too many") != std::string::npos)
        << text << ": " << said;
    EXPECT_EQ(0, std::memcmp(&position[0], &before, sizeof before)) << text;
    EXPECT_EQ(wtm, 1) << text;
  }
}

TEST_F(PositionRoutines, AKingIsNeverTakenWhateverTheSpelling) {
  // White to move, Black's king in check from the queen.
  SetBoardFromText("4k3/8/8/8/8/8/4Q3/4K3 w");
  for (const char* text : {"Qxe8", "Qe8", "Qe2e8", "e2e8", "Qe8+", "Qe8#"}) {
    EXPECT_EQ(InputMove(text, 0, 1, 1), 0u) << text;
    EXPECT_EQ(InputMoveICS(text, 0, 1, 1), 0u) << text;
  }
  // Black to move, White's king on g1 in check from the bishop on b6 ("be5g"
  // was once read as the capture of the king).
  SetBoardFromText("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq");
  for (const char* text : {"Bxg1", "be5g", "b6g1", "Bb6xg1"}) EXPECT_EQ(InputMove(text, 0, 0, 1), 0u) << text;
  // Other moves stay legal there.
  EXPECT_NE(InputMove("Bc5", 0, 0, 1), 0u);
  EXPECT_TRUE(PositionConsistent(position[0], 1));
}

}  // namespace
