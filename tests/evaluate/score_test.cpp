// The "score" breakdown and the piece-square table display.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "support.h"

namespace {
using evaltest::EvaluationTest;

const char* const LABELS[] = {
    "material evaluation.................", "development.........................",
    "pawn evaluation.....................", "passed pawn evaluation..............",
    "passed pawn race evaluation.........", "outside passed pawn evaluation......",
    "white king safety...................", "black king safety...................",
    "piece evaluation....................", "total evaluation....................",
};

// Runs "score" on the given game position and returns its lines.
std::vector<std::string> ScoreLines(const char* board) {
  SetBoardFromText(board);
  move_number = 1;
  ClearPawnHash();
  ClearKingHash();
  int saved = verbosity_level;
  verbosity_level = 1;
  ::testing::internal::CaptureStdout();
  OptionScore();
  std::string out = ::testing::internal::GetCapturedStdout();
  verbosity_level = saved;
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of one report line, in thousandths of a pawn.
int Value(const std::string& line) {
  return static_cast<int>(std::lround(std::strtod(line.c_str() + 36, nullptr) * 1000));
}

TEST_F(EvaluationTest, ScoreOfTheInitialPosition) {
  std::vector<std::string> lines = ScoreLines("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "note: scores are for the white side");
  // Each king behind its pawns in the centre scores 6, weighted by the
  // enemy's 31 units: 31 / 2 + 15 = 30.
  const char* const values[] = {"   0.000", "   0.000", "   0.000", "   0.000", "   0.000",
                                "   0.000", "  -0.180", "   0.180", "   0.000", "   0.000"};
  for (int i = 0; i < 10; i++) EXPECT_EQ(lines[i + 1], std::string(LABELS[i]) + values[i]);
}

TEST_F(EvaluationTest, ScoreTermsAddUpToTheTotal) {
  const char* const boards[] = {
      "6k1/7p/8/8/8/R7/7P/R5K1 w",  // the rook position worked out in evaluate_test: 11.360
      "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq",
      "7k/8/8/8/P7/8/8/4K3 b",
  };
  for (const char* board : boards) {
    std::vector<std::string> lines = ScoreLines(board);
    ASSERT_EQ(lines.size(), 11u) << board;
    int sum = 0;
    for (int i = 0; i < 9; i++) {
      ASSERT_EQ(lines[i + 1].compare(0, 36, LABELS[i]), 0) << lines[i + 1];
      sum += Value(lines[i + 1]);
    }
    EXPECT_EQ(sum, Value(lines[10])) << board;
  }
  EXPECT_EQ(Value(ScoreLines(boards[0])[10]), 11360);
  // A pawn race with Black to move: the runner on a4 is 9400 in the race
  // line.
  EXPECT_EQ(Value(ScoreLines(boards[4])[5]), 9400);
}

TEST_F(EvaluationTest, ScoreWithoutPawnsHasNoPawnTerms) {
  // Without pawns there is no pawn structure: the pawn lines are zero, and
  // what the evaluation adds for mating goes to the pieces.
  const char* const boards[] = {
      "7k/5Q2/6K1/8/8/8/8/8 b",    // queen against king
      "8/8/3k4/8/8/2BN4/8/4K3 w",  // bishop and knight
      "4k3/8/8/8/8/8/8/3QK2q w",   // a queen each
      "8/8/8/4k3/8/8/8/R3K3 w",    // a rook (it changes the pawn table's key)
      "4k3/8/8/8/8/8/8/4K3 w",     // bare kings
  };
  for (const char* board : boards) {
    std::vector<std::string> lines = ScoreLines(board);
    ASSERT_EQ(lines.size(), 11u) << board;
    for (int i = 2; i <= 5; i++) EXPECT_EQ(lines[i + 1], std::string(LABELS[i]) + "   0.000") << board;
    int sum = 0;
    for (int i = 0; i < 9; i++) sum += Value(lines[i + 1]);
    EXPECT_EQ(sum, Value(lines[10])) << board;
  }
}

TEST_F(EvaluationTest, ScoreLeavesTheGameAlone) {
  SetBoardFromText("r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq");
  BoardState game = position[0];
  ScoreLines("r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq");
  EXPECT_EQ(std::memcmp(&game, &position[0], sizeof game), 0);
  EXPECT_EQ(wtm, 1);
}

TEST_F(EvaluationTest, ScoreAndSearchNeverShareStaleCacheEntries) {
  // "score" takes the opponent as the root side, which turns the sign of
  // the blocked-pawn term: four blocked pairs are -600 for a White root and
  // +600 for a Black one, whichever was cached first.
  const char* board = "4k3/8/8/pp4pp/PP4PP/8/8/4K3 w";
  evaltest::SetRoot(board);
  ASSERT_EQ(evaltest::EvaluatePawnsAt(1).score, -600);
  int saved = verbosity_level;
  verbosity_level = 1;
  ::testing::internal::CaptureStdout();
  OptionScore();
  std::string out = ::testing::internal::GetCapturedStdout();
  verbosity_level = saved;
  EXPECT_NE(out.find(std::string(LABELS[2]) + "   0.600\n"), std::string::npos) << out;
  // A search from the same position afterwards sees its own value again.
  position[1] = position[0];
  root_wtm = wtm;
  PrepareEvaluation(wtm);
  EXPECT_EQ(evaltest::EvaluatePawnsAt(1).score, -600);
}

// Runs "display <piece>" and returns what it printed.
std::string Display(const char* piece) {
  SetBoardFromText("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  move_number = 1;
  ::testing::internal::CaptureStdout();
  OptionDisplayPieceTables(piece);
  return ::testing::internal::GetCapturedStdout();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

TEST_F(EvaluationTest, DisplayPieceTables) {
  const std::string header = std::string(17, ' ') + "white" + std::string(39, ' ') + "black\n";
  const std::size_t row = 8 * 5 + 4 + 8 * 5 + 1;
  // "kn" selects the knight only; "k" both the knight and the king.
  std::string knight = Display("kn");
  EXPECT_EQ(Count(knight, header), 1);
  EXPECT_EQ(knight.substr(header.size(), 40), "-100 -100 -100 -100 -100 -100 -100 -100 ");
  EXPECT_EQ(Count(Display("k"), header), 2);
  // The queen table: the edge row of rank 8 first.
  std::string queen = Display("q");
  EXPECT_EQ(Count(queen, header), 1);
  EXPECT_EQ(queen.substr(header.size(), 40), " -10  -10  -10  -10  -10  -10  -10  -10 ");
  EXPECT_EQ(Count(queen, "\n"), 9);
  // Pawns in the opening: rank 7 of the white table is five steps forward.
  std::string pawns = Display("pawn");
  EXPECT_EQ(pawns.substr(header.size() + row, 40), "-100 -100   50   50   50 -100 -250 -250 ");
  EXPECT_EQ(Display("rook"), "");
  EXPECT_EQ(Display("xyz"), "");
}
}  // namespace
