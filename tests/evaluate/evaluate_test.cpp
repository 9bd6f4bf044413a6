// The evaluation driver: the per-ply cache, the lazy exit, and whole
// evaluations worked out by hand from the scoring rules.
#include <cctype>
#include <string>

#include "support.h"

namespace {
using evaltest::EvaluationTest;
using evaltest::SetRoot;

// White: Kg1, Ra1, Ra3, Ph2; Black: Kg8, Ph7.  End game.
//   material 11000; pawns 0 (h2 and h7 both isolated); kings -40 + 40;
//   Ra1: mobility 6 + 2 -> 80, open file with the other rook on it 80,
//        distance 7 to g8 -> -12: 148;
//   Ra3: mobility 7 + 7 -> 140, 80, distance 6 -> -8: 212.
constexpr const char* ROOKS = "6k1/7p/8/8/8/R7/7P/R5K1 w";
constexpr int ROOKS_VALUE = 11000 + 148 + 212;

// The same with black pawns on a7 and b7: both are connected passed pawns
// on the second rank (-100 - 100 each); a is no longer open and, as a7 is
// not weak, both rooks count as on a closed file (-70) though their rank
// reaches open files: Ra1 80 - 70 - 12, Ra3 (file mobility 2 + 4)
// 130 - 70 - 8.
constexpr const char* ROOKS_BLOCKED = "6k1/pp5p/8/8/8/R7/7P/R5K1 w";
constexpr int ROOKS_BLOCKED_VALUE = 9000 - 400 + (80 - 70 - 12) + (130 - 70 - 8);

// The position with the colours exchanged: ranks in reverse order, White's
// pieces Black's and the other side to move.
std::string Mirrored(const std::string& text) {
  std::string board = text.substr(0, text.find(' '));
  std::string rest = text.substr(board.size());
  std::string ranks[8];
  int r = 0;
  for (char c : board) {
    if (c == '/')
      r++;
    else
      ranks[r] += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                              : static_cast<char>(std::toupper(c));
  }
  std::string out = ranks[7];
  for (int i = 6; i >= 0; i--) out += "/" + ranks[i];
  for (char& c : rest) {
    if (c == 'w')
      c = 'b';
    else if (c == 'b')
      c = 'w';
  }
  return out + rest;
}

struct WholeCase {
  const char* name;
  const char* board;
  int white_value;
};
void PrintTo(const WholeCase& c, std::ostream* os) {
  *os << Quoted(c.board) << ": White's score " << c.white_value;
}

class WholeEvaluationTest : public EvaluationTest, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholeEvaluationTest, MatchesTheRules) {
  const WholeCase& c = GetParam();
  SetRoot(c.board);
  EXPECT_EQ(Evaluate(1, 1, -99999, 99999), c.white_value);
  EXPECT_EQ(static_eval[1], c.white_value >= 0 ? c.white_value + 1 : c.white_value);
  static_eval[1] = 0;
  EXPECT_EQ(Evaluate(1, 0, -99999, 99999), -c.white_value);
}

TEST_P(WholeEvaluationTest, ColoursExchanged) {
  // Every term of these end games is scored alike for either colour.
  const WholeCase& c = GetParam();
  SetRoot(Mirrored(c.board).c_str());
  EXPECT_EQ(Evaluate(1, 1, -99999, 99999), -c.white_value);
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeEvaluationTest,
                         ::testing::Values(WholeCase{"rooks_on_open_file", ROOKS, ROOKS_VALUE},
                                           WholeCase{"rooks_on_half_open_file", ROOKS_BLOCKED,
                                                     ROOKS_BLOCKED_VALUE},
                                           // Knight on the outpost e6 (multiplier 2, defended by d5, no black
                                           // pawn on d or f can ever attack it): 200; knight_value 20;
                                           // distance 2 to e8: +8.  Pawns: d5 passed 400 (isolated -100);
                                           // h-pawns isolated on both sides.  Kings: e1 -40, e8 -(-40).
                                           // White king on rank 1 without pawns beside it: no penalty.
                                           WholeCase{"knight_outpost", "4k3/7p/4N3/3P4/8/8/7P/4K3 w",
                                                     1000 + 3500 + 400 - 100 + 200 + 20 + 8 - 40 + 40}),
                         CaseName());

TEST_F(EvaluationTest, CachedScoreCarriesOnlyTheTempoTerm) {
  SetRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  ASSERT_EQ(opening, 1);
  current_move[1] = MakeMoveWord(F3, G5, knight);  // a wasted move: -75
  position[3] = position[1];
  const struct { int stored, white_result; } cases[] = {{1, 0 - 75}, {41, 40 - 75}, {-40, -40 - 75}};
  for (const auto& c : cases) {
    static_eval[3] = c.stored;
    int full = evaluations, hashed = evaluations_hashed;
    EXPECT_EQ(Evaluate(3, 1, -99999, 99999), c.white_result);
    EXPECT_EQ(Evaluate(3, 0, -99999, 99999), -c.white_result);
    EXPECT_EQ(evaluations, full);
    EXPECT_EQ(evaluations_hashed, hashed + 2);
  }
}

TEST_F(EvaluationTest, LazyExitFarOutsideTheWindow) {
  SetRoot(ROOKS);
  // Material and pawns only (11000) when the window is far away, and
  // nothing is cached.
  int full = evaluations;
  EXPECT_EQ(Evaluate(1, 1, 20000, 20001), 11000);
  EXPECT_EQ(static_eval[1], 0);
  EXPECT_EQ(Evaluate(1, 1, -30000, -29999), 11000);
  EXPECT_EQ(Evaluate(1, 0, -8000, -7999), -11000);
  EXPECT_EQ(evaluations, full + 3);
  EXPECT_EQ(static_eval[1], 0);
  // Within 2000 of the window the full evaluation is made.
  EXPECT_EQ(Evaluate(1, 1, 12000, 12001), ROOKS_VALUE);
}

TEST_F(EvaluationTest, NoLazyExitWithoutPawnsOnBothSides) {
  // King and rook against king: evaluated in full whatever the window.
  SetRoot("8/8/8/8/3k4/8/8/R3K3 w");
  int value = Evaluate(1, 1, 60000, 60001);
  EXPECT_NE(static_eval[1], 0);
  static_eval[1] = 0;
  EXPECT_EQ(Evaluate(1, 1, -99999, 99999), value);
  // The mating term is in it: the black king on d4 is worth 1200 less to
  // drive than one on a8 (4800).
  SetRoot("k7/8/8/8/8/8/8/R3K3 w");
  EXPECT_GT(Evaluate(1, 1, 60000, 60001), value);
  // One side without pawns.
  SetRoot("4k3/p7/8/8/8/8/8/R3K3 w");
  Evaluate(1, 1, 60000, 60001);
  EXPECT_NE(static_eval[1], 0);
}

TEST_F(EvaluationTest, TrappedBishop) {
  // A white bishop on a7 behind a black pawn on b6: defended by the black
  // king on c7 it costs 1500; with the king on f7 (the same king-table
  // value, no piece aiming at it) the pawn is undefended and costs nothing.
  SetRoot("8/B1k4p/1p6/8/8/8/7P/4K3 w");
  int defended = Evaluate(1, 1, -99999, 99999);
  SetRoot("8/B4k1p/1p6/8/8/8/7P/4K3 w");
  int undefended = Evaluate(1, 1, -99999, 99999);
  EXPECT_EQ(defended - undefended, -1500);
  // The black mirror: bishop a2, white pawn b3 defended by the king on c2.
  SetRoot("4k3/7p/8/8/8/1P6/b1K4P/8 w");
  defended = Evaluate(1, 1, -99999, 99999);
  SetRoot("4k3/7p/8/8/8/1P6/b4K1P/8 w");
  undefended = Evaluate(1, 1, -99999, 99999);
  EXPECT_EQ(defended - undefended, 1500);
}

TEST_F(EvaluationTest, LargestPositionalScoreOnlyGrows) {
  int saved = largest_positional_score;
  largest_positional_score = 0;
  SetRoot(ROOKS);
  Evaluate(1, 1, -99999, 99999);
  EXPECT_EQ(largest_positional_score, ROOKS_VALUE - 11000);
  SetRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  Evaluate(1, 1, -99999, 99999);  // a symmetric position: positional part 0
  EXPECT_EQ(largest_positional_score, ROOKS_VALUE - 11000);
  largest_positional_score = saved > ROOKS_VALUE - 11000 ? saved : ROOKS_VALUE - 11000;
}

TEST_F(EvaluationTest, InitialPositionIsLevel) {
  SetRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  EXPECT_EQ(Evaluate(1, 1, -99999, 99999), 0);
  static_eval[1] = 0;
  EXPECT_EQ(Evaluate(1, 0, -99999, 99999), 0);
}
}  // namespace
