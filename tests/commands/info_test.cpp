// Status reports: "info", "clock" and the board display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/support.h"
#include "common/game.h"
#include "common/output.h"
#include "driver/tools.h"
#include "evaluate/evaluate.h"
#include "search/search.h"

namespace {

// The time control and table sizes, put back after each test.
class InfoTest : public CommandTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the values are saved and restored
    // while it is in force.
    CommandTest::SetUp();
    // The order of this list is the only link to the indexes in TearDown: a new entry must be
    // added at the same place in both. The braces also refuse narrowing, so a variable changed to
    // a wider type fails to compile instead of being cut.
    saved_ = {
        tc_moves,        tc_time,           tc_secondary_moves, tc_secondary_time,    tc_increment,
        tc_sudden_death, tc_time_remaining, hash_table_size,    king_hash_table_size, pawn_hash_table_size};
  }
  void TearDown() override {
    tc_moves = saved_[0];
    tc_time = saved_[1];
    tc_secondary_moves = saved_[2];
    tc_secondary_time = saved_[3];
    tc_increment = saved_[4];
    tc_sudden_death = saved_[5];
    tc_time_remaining = saved_[6];
    hash_table_size = saved_[7];
    king_hash_table_size = saved_[8];
    pawn_hash_table_size = saved_[9];
    CommandTest::TearDown();
  }

 private:
  std::vector<int> saved_;
};

// Relies on the control and table sizes being untouched, which is why the fixture puts them back
// after the tests that change them.
TEST_F(InfoTest, StartUpValues) {
  std::string out = Output([] { ShowInfo(); });
  EXPECT_EQ(out,
            "Pellik version 8.22\n"
            "hash table memory = 81920 64-bit words.\n"
            "king hash table memory = 4096 64-bit words.\n"
            "pawn hash table memory = 6144 64-bit words.\n"
            "60 moves/30 minutes primary time control\n"
            "30 moves/15 minutes secondary time control\n");
  out = Output([] { ShowClock(); });
  EXPECT_EQ(out, "time remaining on clock is  30:00.\n");
}

TEST_F(InfoTest, TimeControls) {
  struct Case {
    int moves, time, secondary_moves, secondary_time, increment, sudden_death;
    const char* lines;
  };
  // Times are given in seconds and printed in minutes, so 7200 gives 120. The last number picks
  // the form: 0 prints two controls with moves, 1 a single game control, 2 moves first and then
  // the rest of the game. An increment of 0 prints no line.
  const Case cases[] = {
      {40, 7200, 1000, 1800, 5, 2,
       "40 moves/120 minutes primary time control\n"
       "game/30 minutes secondary time control\n"
       "increment 5 seconds.\n"},
      {1000, 300, 1000, 300, 3, 1,
       " game/5 minutes primary time control\n"
       "increment 3 seconds.\n"},
      {60, 3600, 60, 3600, 0, 0,
       "60 moves/60 minutes primary time control\n"
       "60 moves/60 minutes secondary time control\n"},
      // Not a control the program sets: neither control nor increment.
      {60, 3600, 60, 3600, 7, 3, ""},
  };
  for (const Case& c : cases) {
    tc_moves = c.moves;
    tc_time = c.time;
    tc_secondary_moves = c.secondary_moves;
    tc_secondary_time = c.secondary_time;
    tc_increment = c.increment;
    tc_sudden_death = c.sudden_death;
    std::string out = Output([] { ShowInfo(); });
    std::string::size_type controls = out.find("pawn hash table memory");
    // If the text were missing, the search for a line end from npos would fail too, and adding 1
    // would wrap to 0, so the whole report would be compared.
    ASSERT_NE(controls, std::string::npos);
    // Moves past the last table line; what remains is the control text alone. In the last case
    // nothing remains and the substring is empty.
    controls = out.find('\n', controls) + 1;
    EXPECT_EQ(out.substr(controls), c.lines) << c.moves << "/" << c.time;
  }
}

TEST_F(InfoTest, TableSizes) {
  // The words reported are not the sizes set. The main table gives 16384 + 4 * 32768 = 147456, the
  // king table one word per entry, and the pawn table one and a half, so 1024 becomes 1536.
  hash_table_size = 32768;  // "hash 15"
  king_hash_table_size = 1024;
  pawn_hash_table_size = 1024;  // "hashp 10"
  std::string out = Output([] { ShowInfo(); });
  EXPECT_NE(out.find("hash table memory = 147456 64-bit words.\n"), std::string::npos);
  EXPECT_NE(out.find("king hash table memory = 1024 64-bit words.\n"), std::string::npos);
  EXPECT_NE(out.find("pawn hash table memory = 1536 64-bit words.\n"), std::string::npos);
  hash_table_size = 0;  // "hash 0"
  pawn_hash_table_size = 0;
  out = Output([] { ShowInfo(); });
  // With size 0 the fixed 16384 words of the main table are still reported, while the pawn table
  // drops to 0.
  EXPECT_NE(out.find("hash table memory = 16384 64-bit words.\n"), std::string::npos);
  EXPECT_NE(out.find("pawn hash table memory = 0 64-bit words.\n"), std::string::npos);
}

TEST_F(InfoTest, InfoIsLogged) {
  FILE* log = std::tmpfile();
  log_file = log;
  verbosity_level = 0;
  std::string out = Output([] { ShowInfo(); });
  EXPECT_EQ(out.rfind("Pellik version 8.22\n", 0), 0u);
  // The log must hold exactly what went to the console, even at verbosity 0.
  EXPECT_EQ(StreamText(log), out);
  log_file = nullptr;
  std::fclose(log);
}

TEST_F(InfoTest, Clock) {
  struct Case {
    int seconds;
    const char* line;
  };
  // Below a minute the clock shows seconds with one decimal, from 60 on minutes and seconds. There
  // is no hours part: 3725 is 62 * 60 + 5, so 62:05. The time fills six columns, hence the varying
  // blanks before it.
  const Case cases[] = {
      {59, "time remaining on clock is  59.0s.\n"},
      {60, "time remaining on clock is   1:00.\n"},
      {3725, "time remaining on clock is  62:05.\n"},
      {0, "time remaining on clock is   0.0s.\n"},
      // A clock run past zero shows nothing left, not a huge time.
      {-12, "time remaining on clock is   0.0s.\n"},
  };
  for (const Case& c : cases) {
    tc_time_remaining = c.seconds;
    EXPECT_EQ(Output([] { ShowClock(); }), c.line) << c.seconds;
  }
}

TEST_F(InfoTest, DisplayShowsTheGamePosition) {
  SetBoardFromText("4k3/8/8/8/8/8/4P3/4K2R w K");
  // The whole text is compared, so the blank lines around the diagram count too. Rank 8 comes
  // first, and the star marks Black's king where White's men have a blank.
  std::string out = Output([] { ShowBoard(); });
  EXPECT_EQ(out,
            "\n       +---+---+---+---+---+---+---+---+\n"
            "    8  |   |   |   |   | *K|   |   |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    7  |   |   |   |   |   |   |   |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    6  |   |   |   |   |   |   |   |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    5  |   |   |   |   |   |   |   |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    4  |   |   |   |   |   |   |   |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    3  |   |   |   |   |   |   |   |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    2  |   |   |   |   | P |   |   |   |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "    1  |   |   |   |   | K |   |   | R |\n"
            "       +---+---+---+---+---+---+---+---+\n"
            "         a   b   c   d   e   f   g   h\n\n");
}

}  // namespace
