// The search reports: the header, each root move that becomes best, the
// fail-high line, the iteration result and the statistics.
#include <regex>
#include <string>

#include "search/support.h"

namespace {

class OutputTest : public SearchTest {
 protected:
  std::string SearchAndCapture(const char* board, int depth, int verbosity, int noise) {
    Setup(board);
    verbosity_level = verbosity;
    noise_level = noise;
    testing::internal::CaptureStdout();
    SearchTo(depth);
    std::string out = testing::internal::GetCapturedStdout();
    noise_level = 500;
    verbosity_level = 0;
    return out;
  }
  static bool Has(const std::string& out, const char* pattern) {
    return std::regex_search(out, std::regex(pattern));
  }
};

// Back-rank mate: Rd7 is ordered first; Rd8+ then fails high on the null
// window and mates on the full window.
constexpr const char* back_rank = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w";

TEST_F(OutputTest, ReportLinesAtLevelThree) {
  std::string out = SearchAndCapture(back_rank, 2, 3, 0);
  EXPECT_NE(out.find("              depth   time   value    variation (1)\n"), std::string::npos) << out;
  EXPECT_TRUE(Has(out, "\n {16}1 {3}[ 0-9.:]{5}s {6}\\+\\+ {4}Rd8\\+\n")) << out;
  EXPECT_TRUE(Has(out, "\n {16}1 {3}[ 0-9.:]{5}s {4}Mate {4}Rd8\\+ {3}\n")) << out;
  EXPECT_TRUE(Has(out, "\n {16}1-> [ 0-9.:]{5}s {4}Mate {4}Rd8\\+ {2}\n")) << out;
  // No statistics below level 4.
  EXPECT_EQ(out.find("time:"), std::string::npos) << out;
}

TEST_F(OutputTest, StatisticsAtLevelsFourToSeven) {
  std::string out = SearchAndCapture(back_rank, 2, 7, 0);
  EXPECT_TRUE(
      Has(out, "\n {14}time:[ 0-9.:]{5}s  cpu:[0-9]+%  mat:5  n:[0-9]+/[0-9]+  maxd:[0-9]+  nps:[0-9]+\n"))
      << out;
  EXPECT_TRUE(Has(out, "\n {14}ext-> checks:[0-9]+ recaps:[0-9]+ pawns:0\n")) << out;
  EXPECT_TRUE(Has(out, "\n {14}hashing-> trans/ref:[0-9]+%  pawn:[0-9]+%  king:[0-9]+%  evals:[0-9]+%\n"))
      << out;
  EXPECT_TRUE(
      Has(out, "\n {14}hashing-> value:[0-9]+%  bound:[0-9]+%  cutoff:[0-9]+%  used:w[0-9]+% b[0-9]+%\n"))
      << out;
  EXPECT_TRUE(Has(out, "\n {14}nulls used\\[[0-9]+/[0-9]+\\] wasted\\[[0-9]+/[0-9]+\\]\n")) << out;
}

TEST_F(OutputTest, QuietBelowTheNoiseLevel) {
  // A few dozen nodes stay below the default noise level of 500: only the
  // header is printed; a mate is always reported.
  std::string out = SearchAndCapture("k7/8/8/8/8/8/8/K6R w", 1, 3, 500);
  EXPECT_NE(out.find("variation (1)\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("->"), std::string::npos) << out;
  out = SearchAndCapture(back_rank, 2, 3, 500);
  EXPECT_TRUE(Has(out, "Mate {4}Rd8\\+ {3}\n")) << out;
}

TEST_F(OutputTest, LongLinesBreakAfterEightMoves) {
  // A line of more than eight moves is continued on a new line indented by
  // 37 blanks.
  std::string out = SearchAndCapture("8/8/8/4k3/8/8/4P3/4K3 w", 9, 3, 0);
  EXPECT_TRUE(Has(out, "\n {37} \\S")) << out;
}

TEST_F(OutputTest, WhisperTextHoldsTheLine) {
  Setup(back_rank);
  whisper = 1;
  SearchTo(2);
  whisper = 0;
  EXPECT_STREQ(whisper_text, " Rd8+");
  EXPECT_EQ(whisper_value, MATE - 2);
  EXPECT_EQ(whisper_depth, 1);
}

TEST_F(OutputTest, RootTraceListsTheMoves) {
  Setup("k7/8/8/8/8/8/8/K6R w");
  trace_level = 1;
  verbosity_level = 1;
  first[0] = last[0] = move_list;
  root_wtm = 1;
  PrepareEvaluation(1);
  testing::internal::CaptureStdout();
  RootMoveList(1);
  std::string out = testing::internal::GetCapturedStdout();
  trace_level = 0;
  verbosity_level = 0;
  EXPECT_NE(out.find("produced 16 moves at root\n"), std::string::npos) << out;
  EXPECT_TRUE(Has(out, "Rh8\\+/-?[0-9]+/-?[0-9]+  ")) << out;
}

TEST_F(OutputTest, TraceShowsTheTreeDownToItsDepth) {
  Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  trace_level = 2;
  testing::internal::CaptureStdout();
  SearchTo(2);
  std::string out = testing::internal::GetCapturedStdout();
  trace_level = 0;
  EXPECT_NE(out.find("==================================\n=      search iteration  2       =\n"),
            std::string::npos);
  // Root moves of iteration 1 see the whole window; replies at ply 2 are
  // indented one step.
  EXPECT_TRUE(Has(out, "\n1  [a-hNBRQKo][^ ]* d:1 \\[ -infnty, \\+infnty\\] n:1 \\[s-10\\] nt=1\n")) << out;
  EXPECT_TRUE(Has(out, "\n  2  [^ ]+ d:1 \\[ *-?[0-9.]+, *-?[0-9.]+\\] n:[0-9]+ \\[s-[0-9]+\\] nt=[0-9]\n"))
      << out;
  EXPECT_EQ(out.find("\n    3  "), std::string::npos);  // nothing below the trace depth
}

}  // namespace
