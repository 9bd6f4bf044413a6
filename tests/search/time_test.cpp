// The time budget of a search, when the search stops, and booking the time.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "search/support.h"

namespace {

class TimeTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    tc_moves = 60;
    tc_time = 1800;
    tc_moves_remaining = 60;
    tc_time_remaining = 1800;
    tc_secondary_moves = 30;
    tc_secondary_time = 900;
    tc_simple_average_time = 30;
    tc_increment = 0;
    tc_sudden_death = 0;
    tc_operator_time = 0;
    tc_safety_margin = 0;
    booking = 0;
    move_number = 30;
    last_move_in_book = -100;
    search_time_limit = 0;
    easy_move = 0;
    // A root list of three moves for the "searched so far" count.
    Setup("4k3/8/8/8/8/8/8/4K3 w");
    first[0] = last[0] = move_list;
    first[1] = move_list;
    last[1] = move_list + 3;
    std::memset(searched_this_root_move, 0, sizeof searched_this_root_move);
  }
  void TearDown() override {
    tc_safety_margin = 0;
    tc_moves_remaining = 60;
    tc_time_remaining = 1800;
    tc_time = 1800;
    tc_moves = 60;
    tc_sudden_death = 0;
    SearchTest::TearDown();
  }
  // TimeCheck as if `elapsed` tenths of a second had passed.
  static int CheckAt(int elapsed) {
    start_time = static_cast<int>(GetTime(time_type)) - elapsed;
    return TimeCheck();
  }
};

TEST_F(TimeTest, DefaultControlGivesThirtySeconds) {
  TimeSet(1);
  EXPECT_EQ(time_limit, 300);
  EXPECT_EQ(absolute_time_limit, 1500);
}

TEST_F(TimeTest, SurplusBelowTheMarginKeepsToTheAverage) {
  // 40 moves left with 1500 s: t = 37 s, but the surplus (300 s) is below
  // a 400 s margin, so the average of 30 s applies.
  tc_moves_remaining = 40;
  tc_time_remaining = 1500;
  tc_safety_margin = 400;
  TimeSet(1);
  EXPECT_EQ(time_limit, 300);
  // Without the margin the surplus allows up to one and a half times the average.
  tc_safety_margin = 0;
  TimeSet(1);
  EXPECT_EQ(time_limit, 370);
  tc_time_remaining = 3000;
  TimeSet(1);
  EXPECT_EQ(time_limit, 450);
}

TEST_F(TimeTest, SuddenDeathWithAndWithoutIncrement) {
  tc_sudden_death = 1;
  tc_time_remaining = 5;
  tc_increment = 2;
  TimeSet(1);
  EXPECT_EQ(time_limit, 10);  // half the increment
  EXPECT_EQ(absolute_time_limit, 20);
  tc_increment = 0;
  tc_time_remaining = 900;
  TimeSet(1);
  EXPECT_EQ(time_limit, 300);  // a thirtieth of the remaining time
  EXPECT_EQ(absolute_time_limit, 1500);
  tc_increment = 3;
  tc_time_remaining = 300;
  TimeSet(1);
  EXPECT_EQ(time_limit, 130);  // 300 / 30 + 3 seconds
}

TEST_F(TimeTest, PonderPuzzleAndBookSearchesGetATenth) {
  TimeSet(2);
  EXPECT_EQ(time_limit, 30);
  EXPECT_EQ(absolute_time_limit, 90);
  booking = 1;
  TimeSet(1);
  EXPECT_EQ(time_limit, 30);
  booking = 0;
}

TEST_F(TimeTest, FirstMoveOutOfBookAndFixedTime) {
  last_move_in_book = move_number;
  TimeSet(1);
  EXPECT_EQ(time_limit, 450);
  search_time_limit = 7;
  TimeSet(1);
  EXPECT_EQ(time_limit, 70);
  EXPECT_EQ(absolute_time_limit, 70);
}

TEST_F(TimeTest, TimeCheckStopsAtTheTargetWhenNotInTrouble) {
  TimeSet(1);
  last_search_value = root_value = 100;
  root_alpha = 0;
  search_failed_low = 0;
  EXPECT_EQ(CheckAt(100), 0);
  EXPECT_EQ(CheckAt(301), 1);
}

TEST_F(TimeTest, EasyMoveIsPlayedAfterAThirdOfTheTime) {
  TimeSet(1);
  easy_move = 1;
  last_search_value = root_value = 100;
  root_alpha = 0;
  EXPECT_EQ(CheckAt(90), 0);
  EXPECT_EQ(CheckAt(110), 1);
  // In trouble even an easy move waits for the target time.
  search_failed_low = 1;
  EXPECT_EQ(CheckAt(110), 0);
}

TEST_F(TimeTest, DeepTroubleRunsToFiveTimesTheTarget) {
  TimeSet(1);  // 300 tenths, ceiling 1500
  last_search_value = 0;
  root_value = -700;
  root_alpha = -1000;
  searched_this_root_move[0] = searched_this_root_move[1] = 1;
  EXPECT_EQ(CheckAt(400), 0);   // in trouble: at least twice the target
  EXPECT_EQ(CheckAt(700), 0);   // deep trouble: until five times
  EXPECT_EQ(CheckAt(1501), 1);  // five times (and the ceiling)
  // Lesser trouble (300 below) stops after twice the target.
  root_value = -300;
  EXPECT_EQ(CheckAt(400), 0);
  EXPECT_EQ(CheckAt(601), 1);
}

TEST_F(TimeTest, FreshIterationWithOnlyTheFirstMoveSearchedStops) {
  TimeSet(1);
  last_search_value = 0;
  root_value = root_alpha = -700;
  searched_this_root_move[0] = 1;
  EXPECT_EQ(CheckAt(301), 1);
}

TEST_F(TimeTest, FixedDepthPonderingAndAnalysisNeverStopOnTime) {
  TimeSet(1);
  search_depth = 5;
  EXPECT_EQ(CheckAt(100000), 0);
  search_depth = 0;
  pondering = 1;
  EXPECT_EQ(CheckAt(100000), 0);
  pondering = 0;
  analyze_mode = 1;
  EXPECT_EQ(CheckAt(100000), 0);
  analyze_mode = 0;
  EXPECT_EQ(CheckAt(100000), 1);
}

TEST_F(TimeTest, FixedSearchTimeStopsWhenReached) {
  search_time_limit = 2;
  TimeSet(1);
  last_search_value = 0;
  root_value = -5000;  // trouble does not buy time
  EXPECT_EQ(CheckAt(15), 0);
  EXPECT_EQ(CheckAt(20), 1);
}

TEST_F(TimeTest, TimeAdjustChargesTheClockAndSwitchesControls) {
  tc_time_remaining = 1800;
  tc_moves_remaining = 60;
  TimeAdjust(125);
  EXPECT_EQ(tc_time_remaining, 1788);
  EXPECT_EQ(tc_moves_remaining, 59);
  // The move that completes the control, with sudden death to follow.
  tc_moves_remaining = 1;
  tc_time_remaining = 20;
  tc_sudden_death = 2;
  tc_secondary_moves = 1000;
  tc_secondary_time = 1800;
  tc_increment = 0;
  TimeAdjust(100);
  EXPECT_EQ(tc_time_remaining, 1810);
  EXPECT_EQ(tc_moves_remaining, 1000);
  EXPECT_EQ(tc_moves, 1060);
  EXPECT_EQ(tc_time, 3600);
  EXPECT_EQ(tc_sudden_death, 1);
  // An increment is added after every move.
  tc_increment = 5;
  TimeAdjust(100);
  EXPECT_EQ(tc_time_remaining, 1805);
}

TEST_F(TimeTest, TimeControlReachedIsAnnounced) {
  verbosity_level = 0;
  tc_moves_remaining = 1;
  testing::internal::CaptureStdout();
  TimeAdjust(10);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("time control reached\n"), std::string::npos);
}

TEST_F(TimeTest, BudgetIsPrinted) {
  verbosity_level = 1;
  testing::internal::CaptureStdout();
  TimeSet(1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "              time surplus   0.0s  time limit  30.0s \n");
}

}  // namespace

namespace {

// Standard output goes to the terminal end of a pseudo-terminal, or to a
// pipe, while the object lives; what was written is read from the other end.
class CapturedScreen {
 public:
  explicit CapturedScreen(bool terminal) {
    fflush(stdout);
    saved_ = dup(1);
    if (terminal) {
      reader_ = posix_openpt(O_RDWR | O_NOCTTY);
      if (reader_ < 0 || grantpt(reader_) != 0 || unlockpt(reader_) != 0) return;
      writer_ = open(ptsname(reader_), O_RDWR | O_NOCTTY);
    } else {
      int ends[2];
      if (pipe(ends) != 0) return;
      reader_ = ends[0];
      writer_ = ends[1];
    }
    if (writer_ >= 0) dup2(writer_, 1);
  }
  ~CapturedScreen() {
    Restore();
    if (reader_ >= 0) close(reader_);
  }
  bool ready() const { return writer_ >= 0; }
  // Everything written, once standard output is back where it was.
  std::string Text() {
    Restore();
    std::string text;
    char block[4096];
    int flags = fcntl(reader_, F_GETFL);
    fcntl(reader_, F_SETFL, flags | O_NONBLOCK);
    for (ssize_t got; (got = read(reader_, block, sizeof block)) > 0;)
      text.append(block, static_cast<std::size_t>(got));
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }
  int saved_ = -1, reader_ = -1, writer_ = -1;
};

int CarriageReturns(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\r';
  return n;
}

// The clock checks within the first second of a search: the progress line
// that overwrites itself is shown once on a terminal, and never in a pipe.
TEST_F(TimeTest, TheProgressLineIsShownOncePerIntervalAndOnlyOnATerminal) {
  verbosity_level = 9;
  noise_level = 0;
  nodes_searched = 1000;
  search_depth = 1;  // no time limit to stop at
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    CapturedScreen screen(terminal);
    ASSERT_TRUE(screen.ready());
    start_time = static_cast<int>(GetTime(time_type)) - terminal;  // a new search each time
    for (int i = 0; i < 200; i++) TimeCheck();
    std::string text = screen.Text();
    EXPECT_EQ(CarriageReturns(text), terminal ? 1 : 0) << text.size();
  }
  noise_level = 500;
  verbosity_level = 0;
}

}  // namespace
