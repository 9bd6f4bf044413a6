// Repetitions, the fifty-move rule, bare minor pieces, the value of a draw
// and dead draws by material.
#include "search/support.h"

namespace {

class DrawTest : public SearchTest {
 protected:
  // Plies 1.. of a search path with the given keys, all with `fifty` plies
  // since the last irreversible move, and the game history before the root.
  void Path(std::initializer_list<std::uint64_t> keys, int fifty) {
    int ply = 1;
    for (std::uint64_t key : keys) {
      position[ply] = base;
      position[ply].hash_key = key;
      position[ply].rule_50_moves = static_cast<std::int8_t>(fifty);
      ply++;
    }
  }
  void SetUp() override {
    SearchTest::SetUp();
    Setup("4k3/4p3/8/8/8/8/4P3/4K3 w");  // pawns on: no material draw
    base = position[0];
  }
  // Runs the search's repetition test at plies 1..n, as the nodes do.
  int CheckTo(int n) {
    int result = 0;
    for (int ply = 1; ply <= n; ply++) result = RepetitionCheck(ply);
    return result;
  }
  BoardState base;
};

TEST_F(DrawTest, RepetitionInsideTheSearchIsADrawAtOnce) {
  // Ply 2 and ply 6 hold the same position with the same side to move.
  repetition_head = 0;
  Path({1, 22, 3, 4, 5, 22}, 20);
  EXPECT_EQ(CheckTo(5), 0);
  EXPECT_EQ(RepetitionCheck(6), 1);
}

TEST_F(DrawTest, GamePositionSeenOnceBeforeIsNotYetADraw) {
  // The game: positions 7, 8, 9, 10 with the root (key 9) at the head.
  // The search reaches key 7 again at ply 3 (the same side to move).
  repetition_head = 2;
  repetition_list[0] = 7;
  repetition_list[1] = 8;
  Path({9, 10, 7}, 20);
  EXPECT_EQ(CheckTo(3), 0);
}

TEST_F(DrawTest, GamePositionSeenTwiceBeforeIsADraw) {
  repetition_head = 4;
  repetition_list[0] = 7;
  repetition_list[1] = 8;
  repetition_list[2] = 7;
  repetition_list[3] = 8;
  Path({9, 10, 7}, 20);
  EXPECT_EQ(CheckTo(3), 1);
}

TEST_F(DrawTest, PositionsBeforeTheLastIrreversibleMoveDoNotCount) {
  // The same keys as above, but only two plies since the last capture.
  repetition_head = 4;
  repetition_list[0] = 7;
  repetition_list[1] = 8;
  repetition_list[2] = 7;
  repetition_list[3] = 8;
  Path({9, 10, 7}, 2);
  EXPECT_EQ(CheckTo(3), 0);
}

TEST_F(DrawTest, OtherSideToMoveIsNoRepetition) {
  // The key of ply 2 comes back at ply 5: the other side is to move.
  repetition_head = 0;
  Path({1, 22, 3, 4, 22}, 20);
  EXPECT_EQ(CheckTo(5), 0);
}

TEST_F(DrawTest, FiftyMoveCountOfHundredIsADrawBeforeAnythingElse) {
  repetition_head = 0;
  Path({1, 2}, 100);
  EXPECT_EQ(RepetitionCheck(2), 2);
  Path({1, 2}, 99);
  EXPECT_EQ(RepetitionCheck(2), 0);
}

TEST_F(DrawTest, TheRootItselfIsNeverADraw) {
  repetition_head = 0;
  Path({1}, 120);
  EXPECT_EQ(RepetitionCheck(1), 0);
  EXPECT_EQ(repetition_list[0], 1u);  // but its key is recorded
}

struct MaterialCase {
  const char* board;
  int draw;
};

TEST_F(DrawTest, BareMinorPiecesAreADrawAndARookIsNot) {
  const MaterialCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w", 1},     // bare kings
      {"4k3/8/3n4/8/8/8/8/3BK3 w", 1},  // bishop against knight
      {"4k3/8/8/8/8/8/8/3NK3 w", 1},    // a knight alone
      {"4k3/8/8/8/8/8/8/3RK3 w", 0},    // king and rook against king: 5 > 4
      {"4k3/8/8/8/8/8/8/2NNK3 w", 0},   // two knights: 6 > 4
      {"4k3/7p/8/8/8/8/8/3BK3 w", 0},   // a pawn is left
  };
  for (const MaterialCase& c : cases) {
    Setup(c.board);
    repetition_head = 0;
    position[2] = position[0];
    position[2].hash_key ^= 12345;
    RepetitionCheck(1);
    EXPECT_EQ(RepetitionCheck(2), c.draw) << c.board;
  }
}

TEST_F(DrawTest, ThirdOccurrenceOfTheGamePositionIsADrawAndAFourthIsNot) {
  // White takes the knight on a3; the position right after that capture
  // then comes back every four plies as both knights go out and back.
  Setup("4k3/4p3/8/8/8/n7/4P3/1N2K1n1 w");
  const char* moves[] = {"Nxa3", "Nh3", "Nb1", "Ng1", "Na3", "Nh3", "Nb1",
                         "Ng1",  "Na3", "Nh3", "Nb1", "Ng1", "Na3"};
  int side = 1;
  for (int k = 1; k <= 13; k++) {
    Move move = Parse(moves[k - 1], side);
    ASSERT_NE(move, 0u) << moves[k - 1];
    MakeMoveRoot(move, side);
    side = !side;
    // The position after the capture occurs after plies 1, 5, 9 and 13, and
    // each later one four plies after its first occurrence: the third
    // occurrences come after plies 9 to 12, the fourth of the first at 13.
    EXPECT_EQ(RepetitionDraw(), k >= 9 && k <= 12 ? 1 : 0) << "after ply " << k;
  }
}

TEST_F(DrawTest, GamePositionPastTheFiftyMoveCountIsADraw) {
  Setup("4k3/4p3/8/8/8/8/4P3/4K3 w");
  position[0].rule_50_moves = 100;
  EXPECT_EQ(RepetitionDraw(), 2);
  position[0].rule_50_moves = 99;
  EXPECT_EQ(RepetitionDraw(), 0);
}

struct DrawScoreCase {
  int phase;  // 0 opening, 1 middle game, 2 end game
  int increment, program, opponent;
  int expected;
};

TEST_F(DrawTest, DrawScoreFollowsPhaseAndClocks) {
  // clang-format off
  const DrawScoreCase cases[] = {
      {1, 0, 120, 20, -1000},  // the example: opponent short of time, program not
      {0, 0, 600, 600, -500},  // nobody short of time: the base
      {1, 0, 600, 600, -200},
      {2, 0, 600, 600, 0},
      {2, 5, 120, 20, 0},      // an increment of 5 s: the base
      {2, 0, 120, 40, -500},   // opponent below a minute, above 29 s
      {2, 0, 50, 20, -500},    // both short, program with twice the time
      {2, 0, 30, 20, 0},       // both short, no big lead
      {2, 0, 30, 0, -500},     // opponent's clock at 0 counts as 1 s
  };
  // clang-format on
  for (const DrawScoreCase& c : cases) {
    opening = c.phase == 0;
    middle_game = c.phase == 1;
    end_game = c.phase == 2;
    tc_increment = c.increment;
    tc_time_remaining = c.program;
    tc_time_remaining_opponent = c.opponent;
    EXPECT_EQ(DrawScore(), c.expected)
        << c.phase << " " << c.increment << " " << c.program << " " << c.opponent;
  }
  default_draw_score = 300;
  opening = 0, middle_game = 0, end_game = 1;
  tc_time_remaining = tc_time_remaining_opponent = 600;
  EXPECT_EQ(DrawScore(), 300);
}

TEST_F(DrawTest, DrawnByMaterialNeedsTheDrawValue) {
  const MaterialCase cases[] = {
      {"4k3/8/8/8/8/8/8/2NNK3 w", 1},    // two knights cannot force mate
      {"4k3/8/8/8/8/8/8/2NBK3 w", 0},    // bishop and knight can
      {"4k3/8/8/8/8/8/8/3RK3 w", 0},     // a rook can
      {"3rk3/8/8/8/8/8/8/3RK3 w", 1},    // equal material
      {"4k3/4p3/8/8/8/8/8/2NNK3 w", 0},  // pawns
  };
  for (const MaterialCase& c : cases) {
    Setup(c.board);
    EXPECT_EQ(Drawn(0, DrawScore()), c.draw) << c.board;
    EXPECT_EQ(Drawn(0, DrawScore() + 1), 0) << c.board;
  }
}

}  // namespace
