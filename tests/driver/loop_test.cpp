// Pieces of the turn cycle: the prediction kept after the program's move,
// and the ageing of the move-ordering statistics.
#include "driver/loop.h"

#include "common/game.h"
#include "driver/support.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

using LoopTest = DriverTest;

Move Parse(const char* text, int side) { return InputMove(text, 0, side, 1); }

// The program (White) has played e4 from the line e4 e5 Nf3 Nc6 Bb5, found
// at depth 5: e5 is the reply to ponder on, and Nf3 Nc6 Bb5 the line for the
// next search.
TEST_F(LoopTest, TheSecondMoveOfTheLineIsThePrediction) {
  Variation& line = pv[0];
  const char* moves[] = {"e4", "e5", "Nf3", "Nc6", "Bb5"};
  int side = 1;
  for (int i = 0; i < 5; i++) {
    line.path[i + 1] = Parse(moves[i], side);
    ASSERT_NE(line.path[i + 1], 0u) << moves[i];
    MakeMoveRoot(line.path[i + 1], side);
    side = !side;
  }
  InitializeChessBoard(&position[0]);
  MakeMoveRoot(line.path[1], 1);
  Move e5 = line.path[2], nf3 = line.path[3], nc6 = line.path[4], bb5 = line.path[5];
  line.path_length = 5;
  line.path_depth = 5;
  wtm = 1;
  PredictReply();
  EXPECT_EQ(ponder_move, e5);
  EXPECT_EQ(line.path_length, 3);
  EXPECT_EQ(line.path_depth, 3);
  EXPECT_EQ(line.path[1], nf3);
  EXPECT_EQ(line.path[2], nc6);
  EXPECT_EQ(line.path[3], bb5);
  // A deeper iteration than the line is long is capped at its length.
  line.path_depth = 9;
  PredictReply();
  EXPECT_EQ(line.path_length, 1);
  EXPECT_EQ(line.path_depth, 1);
}

TEST_F(LoopTest, ALineOfTwoMovesLeavesNoLine) {
  Variation& line = pv[0];
  line.path[1] = Parse("d4", 1);
  line.path[2] = Parse("d5", 0);
  MakeMoveRoot(line.path[1], 1);
  line.path_length = 2;
  line.path_depth = 4;
  wtm = 1;
  PredictReply();
  EXPECT_EQ(ponder_move, Parse("d5", 0));
  EXPECT_EQ(line.path_length, 0);
  EXPECT_EQ(line.path_depth, 0);
}

TEST_F(LoopTest, AReplyThatIsNotLegalIsNoPrediction) {
  Variation& line = pv[0];
  line.path[1] = Parse("e4", 1);
  // Not a move Black can make after 1. e4.
  line.path[2] = MakeMoveWord(E8, E6, king);
  MakeMoveRoot(line.path[1], 1);
  line.path_length = 2;
  line.path_depth = 2;
  ponder_move = 12345;
  wtm = 1;
  PredictReply();
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(line.path_depth, 0);
  line.path_length = 1;
  line.path_depth = 1;
  PredictReply();
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(line.path_depth, 0);
}

TEST_F(LoopTest, HistoryKeepsA256thOfItsWeight) {
  struct Case {
    int before, after;
  } cases[] = {{0, 0},   {255, 0},   {256, 1},   {1000, 3},  {65536, 256},
               {-1, -1}, {-256, -1}, {-257, -2}, {-1000, -4}};
  for (const Case& c : cases) {
    history_w[100] = c.before;
    history_b[4095] = c.before;
    killer_move_count[0][0] = killer_move_count[MAX_PLY - 1][1] = 7;
    AgeHistory();
    EXPECT_EQ(history_w[100], c.after) << c.before;
    EXPECT_EQ(history_b[4095], c.after) << c.before;
    EXPECT_EQ(killer_move_count[0][0], 0);
    EXPECT_EQ(killer_move_count[MAX_PLY - 1][1], 0);
  }
  history_w[100] = history_b[4095] = 0;
}

}  // namespace
