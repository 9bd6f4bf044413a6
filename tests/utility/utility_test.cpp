// Display, clock and logging helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/board.h"
#include "common/output.h"
#include "driver/command.h"

// The argument is in tenths of a second: 599 still prints as seconds, and minutes begin at 600.
// The largest 32-bit value is 429496729 whole seconds, which is 7158278 minutes and 49 seconds.
TEST(DisplayTime, TenthsAndMinutes) {
  EXPECT_STREQ(DisplayTime(599), " 59.9s");
  EXPECT_STREQ(DisplayTime(600), "  1:00");
  EXPECT_STREQ(DisplayTime(36000), " 60:00");
  EXPECT_STREQ(DisplayTime(0), "  0.0s");
  EXPECT_STREQ(DisplayTime(4294967295u), "7158278:49");
}

TEST(DisplayEvaluation, PawnsMatesAndInfinity) {
  struct Case {
    int value;
    const char* text;
  };
  // Mate scores count back from 65536, and the number is half the distance in plies, rounded down:
  // 65533 is 3 plies away, so Mat01; 65436 is 100 away, so Mat50. At 65435 the distance is 101 and
  // the score prints as pawns again.
  const Case cases[] = {{1500, "   1.500"},   {-1500, "  -1.500"},  {0, "   0.000"},
                        {65435, "  65.435"},  {-65436, "  -Mat50"}, {65533, "   Mat01"},
                        {65534, "    Mate"},  {-65535, "   -Mate"}, {70000, " +infnty"},
                        {-70000, " -infnty"}, {65436, "   Mat50"},  {-65534, "  -Mat01"}};
  for (const Case& c : cases) EXPECT_STREQ(DisplayEvaluation(c.value), c.text) << c.value;
}

TEST(KingPawnSquare, CatchingThePawn) {
  // From a5 the pawn needs 3 moves to a8. The king needs 7 from h4, 3 from d5 and 4 from e4, so e4
  // is the square where the side to move decides.
  EXPECT_EQ(KingPawnSquare(A5, H4, A8, 1), 0);
  EXPECT_EQ(KingPawnSquare(A5, D5, A8, 1), 1);
  // With the king's side to move the pawn is a tempo slower.
  EXPECT_EQ(KingPawnSquare(A5, E4, A8, 1), 0);
  EXPECT_EQ(KingPawnSquare(A5, E4, A8, 0), 1);
}

TEST(HasOpposition, DirectDistantAndDiagonal) {
  EXPECT_EQ(HasOpposition(0, E1, E3), 1);  // direct opposition, opponent to move
  EXPECT_EQ(HasOpposition(1, E1, E3), 0);
  // Two files and two ranks apart counts; one file and two ranks, as with f3, does not.
  EXPECT_EQ(HasOpposition(0, E1, G3), 1);  // diagonal
  EXPECT_EQ(HasOpposition(0, E1, F3), 0);
  EXPECT_EQ(HasOpposition(0, E1, E2), 1);  // adjacent ranks
}

TEST(TtoI, NumbersAndBase60) {
  EXPECT_EQ(TtoI("90"), 90);
  EXPECT_EQ(TtoI("1:30"), 90);
  EXPECT_EQ(TtoI("1:02:03"), 3723);
  EXPECT_EQ(TtoI("junk"), 0);
  // The result is capped at 2000000000, which fits an int. Three parts of 99999 give 366096339,
  // below the cap; a fourth multiplies that by 60 and passes it.
  EXPECT_EQ(TtoI("99999999999999999999"), 2000000000);
  EXPECT_EQ(TtoI("99999:99999:99999"), 366096339);
  EXPECT_EQ(TtoI("99999:99999:99999:99999"), 2000000000);
}

TEST(Reverse, EscapesOnlyWithAnsi) {
  int saved = ansi;
  ansi = 1;
  EXPECT_STREQ(Reverse(), "\033[7m");
  EXPECT_STREQ(Normal(), "\033[0m");
  ansi = 0;
  EXPECT_STREQ(Reverse(), "");
  EXPECT_STREQ(Normal(), "");
  ansi = saved;
}

TEST(Print, LevelsGoToScreenAndEverythingToTheLog) {
  int saved = verbosity_level;
  FILE* saved_log = log_file;
  log_file = tmpfile();
  verbosity_level = 4;
  testing::internal::CaptureStdout();
  Print(5, "quiet %d\n", 5);
  Print(4, "loud %d\n", 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "loud 4\n");
  // The stream was just written, so it must be repositioned before it is read.
  rewind(log_file);
  char text[64] = {};
  size_t n = fread(text, 1, sizeof text - 1, log_file);
  EXPECT_EQ(std::string(text, n), "quiet 5\nloud 4\n");
  fclose(log_file);
  log_file = saved_log;
  verbosity_level = saved;
}

TEST(Diagrams, BoardAndBitBoardPictures) {
  BoardState p;
  InitializeChessBoard(&p);
  FILE* out = tmpfile();
  DisplayChessBoard(out, p);
  rewind(out);
  char text[2048] = {};
  size_t n = fread(text, 1, sizeof text - 1, out);
  fclose(out);
  std::string board(text, n);
  EXPECT_EQ(board.substr(0, 42), "\n       +---+---+---+---+---+---+---+---+\n");
  EXPECT_NE(board.find("    8  | *R| *N| *B| *Q| *K| *B| *N| *R|\n"), std::string::npos);
  EXPECT_NE(board.find("    1  | R | N | B | Q | K | B | N | R |\n"), std::string::npos);
  EXPECT_NE(board.find("    4  |   |   |   |   |   |   |   |   |\n"), std::string::npos);
  EXPECT_EQ(board.substr(board.size() - 40), "         a   b   c   d   e   f   g   h\n\n");

  testing::internal::CaptureStdout();
  // The top row is labelled 56 and ends with h8; the bottom row is labelled 0 and starts with a1.
  DisplayBitBoard(set_mask[A1] | set_mask[H8]);
  std::string bits = testing::internal::GetCapturedStdout();
  EXPECT_EQ(bits.substr(0, 22), "  56 - - - - - - - X \n");
  EXPECT_EQ(bits.substr(bits.size() - 22), "   0 X - - - - - - - \n");
}
