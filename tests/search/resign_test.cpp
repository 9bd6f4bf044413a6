// Resigning and offering draws after the program's moves.
#include <string>

#include "search/support.h"

namespace {

// Feeds values one at a time to ResignOrDraw and compares the exact text it prints. The outcome
// rests on global settings, clocks and two counters that carry over from call to call, so the
// number and order of calls within a test matter. The fixture starts each test with both counters
// at zero and both counts at ten.
class ResignTest : public SearchTest {
 protected:
  void SetUp() override {
    // Must run first: the base sets the opponent's clock to 1800, which would overwrite the 35
    // below.
    SearchTest::SetUp();
    Setup("4k3/4p3/8/8/8/8/4P3/4K3 w");
    resign = 5;
    resign_count = 10;
    draw = 5;
    draw_count = 10;
    resign_counter = draw_counter = 0;
    tc_increment = 0;
    tc_time_remaining_opponent = 35;
    move_number = 30;
    last_move_in_book = 0;
  }
  void TearDown() override {
    resign_counter = draw_counter = 0;
    SearchTest::TearDown();
  }
  // What ResignOrDraw prints for the value.
  static std::string Say(int value) {
    testing::internal::CaptureStdout();
    ResignOrDraw(value);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(ResignTest, ResignsOnTheTenthLostValue) {
  for (int i = 1; i < 10; i++) EXPECT_EQ(Say(-6000), "") << i;
  EXPECT_EQ(Say(-6000), "\nPellik resigns.\n\n");
}

TEST_F(ResignTest, NeverResignsWhileTheOpponentMayLoseOnTime) {
  tc_time_remaining_opponent = 20;
  // Fifteen calls exceed resign_count, so silence means the values are not counted at all.
  for (int i = 0; i < 15; i++) EXPECT_EQ(Say(-6000), "");
  EXPECT_EQ(resign_counter, 0);
  // An increment makes the opponent's clock no reason to play on.
  tc_increment = 2;
  for (int i = 1; i < 10; i++) Say(-6000);
  EXPECT_EQ(Say(-6000), "\nPellik resigns.\n\n");
}

TEST_F(ResignTest, ABetterValueResetsTheCount) {
  for (int i = 0; i < 9; i++) Say(-6000);
  EXPECT_EQ(Say(-4000), "");
  EXPECT_EQ(resign_counter, 0);
  // Had the nine earlier values still counted, the first of these would already resign.
  for (int i = 1; i < 10; i++) EXPECT_EQ(Say(-6000), "");
  EXPECT_EQ(Say(-6000), "\nPellik resigns.\n\n");
}

TEST_F(ResignTest, ResignationSwitchedOff) {
  resign = 0;
  for (int i = 0; i < 20; i++) EXPECT_EQ(Say(-60000), "");
}

TEST_F(ResignTest, OffersADrawOnTheTenthDrawnValueOutOfBook) {
  int value = DrawScore();
  for (int i = 1; i < 10; i++) EXPECT_EQ(Say(value), "") << i;
  EXPECT_EQ(Say(value), "\nPellik offers a draw.\n\n");
  EXPECT_EQ(draw_counter, 0);
  // Within three moves of the book nothing is counted.
  last_move_in_book = move_number - 3;
  // With move_number 30 the last book move is 27; twelve calls would otherwise pass draw_count.
  for (int i = 0; i < 12; i++) EXPECT_EQ(Say(value), "");
}

TEST_F(ResignTest, ThreefoldRepetitionIsADrawAtOnce) {
  // The position after the capture on a3 comes back twice more.
  Setup("4k3/4p3/8/8/8/n7/4P3/1N2K1n1 w");
  // The position recurs after plies 1, 5 and 9.
  const char* moves[] = {"Nxa3", "Nh3", "Nb1", "Ng1", "Na3", "Nh3", "Nb1", "Ng1", "Na3"};
  int side = 1;
  for (const char* text : moves) {
    MakeMoveRoot(Parse(text, side), side);
    side = !side;
  }
  ASSERT_EQ(RepetitionDraw(), 1);
  // 1234 is no drawn value and this is the first call, so the repetition alone brings the offer.
  EXPECT_EQ(Say(1234), "\nPellik offers a draw.\n\n");
}

TEST_F(ResignTest, ServerModeUsesTheBareWords) {
  ics = 1;
  for (int i = 1; i < 10; i++) Say(-6000);
  EXPECT_EQ(Say(-6000), "\nresign\n");
  int value = DrawScore();
  for (int i = 1; i < 10; i++) Say(value);
  EXPECT_EQ(Say(value), "\ndraw\n");
  ics = 0;
}

}  // namespace
