// Input during a search and pondering.  Standard input is a pipe the tests
// write into, so everything goes through the program's one input path.
#include "common/input.h"

#include <unistd.h>

#include <string>

#include "search/support.h"

namespace {

int write_end = -1;

// Sends text to the program's standard input.
void Feed(const char* text) {
  if (write_end < 0) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_GE(dup2(fds[0], 0), 0);
    close(fds[0]);
    write_end = fds[1];  // kept open: the input never ends
    // Whatever standard input was before (perhaps at its end) is forgotten.
    InputRestart();
  }
  ASSERT_EQ(write(write_end, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
}

// Reads away whatever is still waiting.
void Drain() {
  char token[TOKEN_SIZE];
  while (InputPending()) ReadToken(stdin, token, sizeof token);
}

class InputTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    Feed("");
    Drain();
    input_stream = stdin;
    ponder_move = 0;
    made_predicted_move = 0;
    analyze_move_read = 0;
    Setup("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq");
    first[0] = last[0] = move_list;
    root_wtm = 1;
    RootMoveList(1);
    std::memset(searched_this_root_move, 0, sizeof searched_this_root_move);
  }
  void TearDown() override {
    Drain();
    pondering = thinking = analyze_mode = 0;
    ics = 0;
    SearchTest::TearDown();
  }
  // The program (Black) ponders, predicting 2. Nf3.
  static void PonderOnNf3() {
    root_wtm = 0;
    pondering = 1;
    ponder_move = Parse("Nf3", 1);
  }
  // Interrupt at ply 1 with its output.
  static std::string Poll() {
    testing::internal::CaptureStdout();
    Interrupt(1);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(InputTest, CheckInputCountsWhatWaits) {
  EXPECT_EQ(CheckInput(), 0);
  Feed("sd 5\nnoise 7\n");
  EXPECT_GT(CheckInput(), 0);
  Drain();
  EXPECT_EQ(CheckInput(), 0);
}

TEST_F(InputTest, ProgressRequestLeavesTheSearchRunning) {
  thinking = 1;
  nodes_searched = 4321;
  Feed(".\n");
  std::string out = Poll();
  EXPECT_NE(out.find("nodes:4321 "), std::string::npos) << out;
  int n = static_cast<int>(last[1] - first[1]);
  std::string root = "1:" + std::to_string(n) + "/" + std::to_string(n) + "  ";  // none searched yet
  EXPECT_NE(out.find(root), std::string::npos) << out;
  EXPECT_EQ(abort_search, 0);
}

TEST_F(InputTest, MoveNowWhileThinking) {
  thinking = 1;
  Feed("?\n");
  Poll();
  EXPECT_EQ(time_abort, 1);
  EXPECT_EQ(abort_search, 1);
}

TEST_F(InputTest, MoveNowIsIgnoredWhilePondering) {
  pondering = 1;
  Feed("?\n");
  Poll();
  EXPECT_EQ(abort_search, 0);
}

TEST_F(InputTest, HarmlessCommandsRunDuringTheSearch) {
  thinking = 1;
  Feed("sd 7\nnoise 123\n");
  Poll();  // both lines are waiting: both run
  EXPECT_EQ(search_depth, 7);
  EXPECT_EQ(noise_level, 123);
  EXPECT_EQ(abort_search, 0);
  noise_level = 500;
}

TEST_F(InputTest, CommandNeedingTheSearchStoppedIsRefusedWhileThinking) {
  thinking = 1;
  Feed("hash 16\n");
  std::string out = Poll();
  EXPECT_NE(out.find("command not legal now.\n"), std::string::npos) << out;
  EXPECT_EQ(abort_search, 0);
  EXPECT_EQ(hash_table_size, 16384);
}

// The refused command is not lost: with its argument it waits, unseen by
// the search, until the program no longer thinks.
TEST_F(InputTest, CommandRefusedWhileThinkingRunsAfterTheSearch) {
  thinking = 1;
  Feed("hash 16\n");
  Poll();
  EXPECT_EQ(CheckInput(), 0);
  thinking = 0;
  ASSERT_GT(InputPending(), 0);
  char token[TOKEN_SIZE];
  ASSERT_GT(ReadToken(stdin, token, sizeof token), 0);
  EXPECT_STREQ(token, "hash");
  ASSERT_GT(ReadToken(stdin, token, sizeof token), 0);
  EXPECT_STREQ(token, "16");
}

// While a command that runs to completion searches, typed lines wait; only
// "?" and "." at the front of the input act at once.
TEST_F(InputTest, LinesWaitWhileABatchCommandSearches) {
  thinking = 1;
  batch_run = 1;
  Feed("sd 9\n?\n");
  std::string out = Poll();
  EXPECT_EQ(search_depth, 0);
  EXPECT_EQ(abort_search, 0);
  EXPECT_EQ(out, "");
  EXPECT_GT(CheckInput(), 0);
  Drain();
  Feed("?\nquit\n");
  Poll();
  EXPECT_EQ(time_abort, 1);
  EXPECT_EQ(abort_search, 1);
  char token[TOKEN_SIZE];
  ASSERT_GT(ReadToken(stdin, token, sizeof token), 0);
  EXPECT_STREQ(token, "quit");
  batch_run = 0;
}

TEST_F(InputTest, GoWhilePonderingIsLeftForTheTurnCycle) {
  PonderOnNf3();
  Feed("go\n");
  std::string out = Poll();
  EXPECT_EQ(out.find("illegal move"), std::string::npos) << out;
  EXPECT_EQ(abort_search, 1);
  EXPECT_STREQ(input, "go");
}

// "otime 4000": the word and its argument, not a move.
TEST_F(InputTest, ServerClockLinesWhilePonderingAreCommands) {
  ics = 1;
  wtm = 1;
  PonderOnNf3();
  Feed("time 5000\notime 4000\n");
  std::string out = Poll();
  EXPECT_EQ(out.find("illegal move"), std::string::npos) << out;
  EXPECT_EQ(tc_time_remaining, 50);
  EXPECT_EQ(tc_time_remaining_opponent, 40);
  EXPECT_EQ(abort_search, 0);
}

TEST_F(InputTest, CommandNeedingTheSearchStoppedEndsPondering) {
  pondering = 1;
  Feed("hash 16\n");
  Poll();
  EXPECT_EQ(abort_search, 1);
  EXPECT_EQ(analyze_move_read, 1);
  EXPECT_STREQ(input, "hash");
}

TEST_F(InputTest, PredictedMoveTurnsPonderingIntoThinking) {
  // The program (Black) ponders on 2. Nf3.
  wtm = 1;
  PonderOnNf3();
  Feed("Nf3\n");
  Poll();
  EXPECT_EQ(made_predicted_move, 1);
  EXPECT_EQ(pondering, 0);
  EXPECT_EQ(thinking, 1);
  EXPECT_EQ(abort_search, 0);
}

TEST_F(InputTest, OtherMoveStopsPondering) {
  wtm = 1;
  PonderOnNf3();
  Feed("d4\n");
  Poll();
  EXPECT_EQ(made_predicted_move, 0);
  EXPECT_EQ(abort_search, 1);
  EXPECT_STREQ(input, "d4");  // left for the main loop
}

TEST_F(InputTest, UnreadableMoveWhilePonderingIsReported) {
  PonderOnNf3();
  Feed("Ke4\n");
  std::string out = Poll();
  EXPECT_NE(out.find("illegal move.\n"), std::string::npos) << out;
  EXPECT_EQ(abort_search, 0);
}

TEST_F(InputTest, UnknownWordWhileThinking) {
  thinking = 1;
  Feed("xyzzy\n");
  std::string out = Poll();
  EXPECT_NE(out.find("unknown command/command not legal now.\n"), std::string::npos) << out;
  EXPECT_EQ(abort_search, 0);
}

TEST_F(InputTest, MoveDuringAnalysisStopsTheSearch) {
  analyze_mode = 1;
  pondering = 1;
  Feed("Nf3\n");
  Poll();
  EXPECT_EQ(abort_search, 1);
  EXPECT_EQ(analyze_move_read, 1);
  EXPECT_STREQ(input, "Nf3");
}

TEST_F(InputTest, PuzzleSearchGivesWayWithoutReading) {
  puzzling = 1;
  Feed("Nf3\n");
  Poll();
  puzzling = 0;
  EXPECT_EQ(abort_search, 1);
  EXPECT_GT(CheckInput(), 0);  // still there for the main loop
}

TEST_F(InputTest, ServerClockLineReachesTheInterpreterAsOneWord) {
  ics = 1;
  thinking = 1;
  Feed("time 12345\n");
  Poll();
  EXPECT_EQ(tc_time_remaining, 123);
  EXPECT_EQ(abort_search, 0);
}

TEST_F(InputTest, ServerMoveWhilePondering) {
  ics = 1;
  wtm = 1;
  PonderOnNf3();
  Feed("g1f3\n");
  Poll();
  EXPECT_EQ(made_predicted_move, 1);
  EXPECT_EQ(abort_search, 0);
}

TEST_F(InputTest, SearchPollsAndRunsTheCommand) {
  // A fixed-depth search with a setting typed while it runs.
  nodes_per_second = 0;  // the poll comes every 1000 nodes
  Feed("noise 77\n");
  SearchTo(5);
  EXPECT_EQ(noise_level, 77);
  noise_level = 500;
}

TEST_F(InputTest, PonderContinuesWithThePredictedMove) {
  // After 1. e4 e5 the program (White) has played 2. Nf3 and expects Nc6.
  Setup("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq");
  move_number = 2;
  ponder_move = Parse("Nc6", 0);
  nodes_per_second = 0;
  search_depth = 5;
  int head = repetition_head;
  Feed("Nc6\n");
  int result = Ponder(0);
  search_depth = 0;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(made_predicted_move, 1);
  EXPECT_EQ(ponder_completed, 1);
  EXPECT_EQ(thinking, 1);
  thinking = 0;
  ASSERT_GE(pv[1].path_length, 1);
  // The line is White's answer to Nc6.
  MakeMove(0, ponder_move, 0);
  EXPECT_TRUE(Legal(1, 1, pv[1].path[1]));
  EXPECT_EQ(repetition_head, head);  // the guessed move's key is gone again
}

TEST_F(InputTest, PonderStopsOnAnotherMove) {
  Setup("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq");
  move_number = 2;
  ponder_move = Parse("Nc6", 0);
  nodes_per_second = 0;
  search_depth = 30;
  Feed("d6\n");
  int result = Ponder(0);
  search_depth = 0;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ponder_completed, 0);
  EXPECT_STREQ(input, "d6");
}

TEST_F(InputTest, PonderFindsAMoveToPonderOn) {
  Setup("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq");
  move_number = 2;
  ponder_move = 0;
  time_limit = 100;
  search_depth = 3;
  int result = Ponder(0);
  search_depth = 0;
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(Legal(0, 0, ponder_move));
  EXPECT_EQ(ponder_completed, 1);
  EXPECT_EQ(puzzling, 0);
}

TEST_F(InputTest, BenchLeavesTypedInputForTheMainLoop) {
  Feed("sd 9\n");
  testing::internal::CaptureStdout();
  Bench();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(search_depth, 0);
  EXPECT_GT(CheckInput(), 0);
}

TEST_F(InputTest, NoGuessOnTheFirstMove) {
  move_number = 1;
  ponder_move = 0;
  EXPECT_EQ(Ponder(1), 0);
  EXPECT_EQ(ponder_move, 0u);
}

}  // namespace
