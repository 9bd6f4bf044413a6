// The move generator proved on published perft counts.  "perft N" counts
// every legal move at every ply from 1 to N, so its total is the sum of the
// published leaf counts of depths 1 to N.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/game.h"
#include "driver/diagnostics.h"
#include "moves/support.h"
#include "search/search.h"

namespace {

using moves_test::PerftPosition;
using moves_test::SetUpPosition;
using moves_test::SetupFromFen;
using moves_test::StandardPositions;

std::int64_t SumOfLeaves(const std::vector<std::int64_t>& leaves, int depth) {
  std::int64_t sum = 0;
  for (int d = 0; d < depth; d++) sum += leaves[d];
  return sum;
}

// The perft command on position[0], its printed line checked too.
std::int64_t RunPerft(int depth) {
  testing::internal::CaptureStdout();
  const std::int64_t total = PerftCommand(depth);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said, "total moves=" + std::to_string(total) + "\n");
  return total;
}

class PerftTest : public testing::Test {
 protected:
  void SetUp() override { saved_trace_ = trace_level; trace_level = 0; }
  void TearDown() override {
    trace_level = saved_trace_;
    moves_test::SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  }
  int saved_trace_ = 0;
};

// Depths small enough for every run of the suite, sanitizers included.
TEST_F(PerftTest, StandardPositionsAtSmallDepth) {
  const int depth_for[] = {4, 3, 4, 3, 3, 3};
  int i = 0;
  for (const PerftPosition& position : StandardPositions()) {
    const int depth = depth_for[i++];
    SetUpPosition(position.setup);
    EXPECT_EQ(RunPerft(depth), SumOfLeaves(position.leaves, depth)) << position.name << " depth " << depth;
  }
}

TEST_F(PerftTest, TotalsCountEveryPly) {
  // The two examples of the perft command itself.
  SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  EXPECT_EQ(RunPerft(1), 20);
  EXPECT_EQ(RunPerft(3), 9322);
}

TEST_F(PerftTest, BlackToMoveInCheck) {
  // The promotions position mirrored (published): Black to move and in check
  // from the bishop on b3, so the first ply holds only the six evasions.
  SetUpPosition("r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ");
  EXPECT_TRUE(moves_test::InCheck(0, 0));
  EXPECT_EQ(RunPerft(1), 6);
  EXPECT_EQ(RunPerft(3), 6 + 264 + 9467);
}

TEST_F(PerftTest, RefusesDepthsOutsideTheRange) {
  SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  for (int depth : {0, -3, MAX_PERFT_DEPTH + 1}) {
    total_moves = 12345;
    testing::internal::CaptureStdout();
    EXPECT_EQ(PerftCommand(depth), -1);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("perft depth must be from 1 to"), std::string::npos) << said;
    EXPECT_EQ(total_moves, 12345) << "a refused perft must not touch the counter";
  }
}

TEST_F(PerftTest, TracePrintsTheFirstPliesIndented) {
  SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  trace_level = 2;
  testing::internal::CaptureStdout();
  PerftCommand(3);
  const std::string said = testing::internal::GetCapturedStdout();
  std::istringstream lines(said);
  std::string line;
  int first_ply = 0, second_ply = 0, other = 0;
  std::string first_line, last_line;
  while (std::getline(lines, line)) {
    if (first_line.empty()) first_line = line;
    if (line.rfind("total moves=", 0) == 0) {
      last_line = line;
    } else if (line.rfind("  ", 0) == 0 && line[2] != ' ') {
      second_ply++;
    } else if (!line.empty() && line[0] != ' ') {
      first_ply++;
    } else {
      other++;
    }
  }
  EXPECT_EQ(first_ply, 20);
  EXPECT_EQ(second_ply, 400);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(first_line, "Na3");
  EXPECT_EQ(last_line, "total moves=9322");
}

TEST_F(PerftTest, PerfTimesTheInitialPosition) {
  // 20 moves generated 100000 times, then generated and made.
  SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  const BoardState before = position[0];
  testing::internal::CaptureStdout();
  PerfCommand();
  const std::string said = testing::internal::GetCapturedStdout();
  std::istringstream lines(said);
  std::string line[4];
  for (std::string& l : line) std::getline(lines, l);
  long total = 0, microseconds = -1;
  int rate = -1;
  EXPECT_EQ(std::sscanf(line[0].c_str(), "generated %ld moves, time=%ld microseconds", &total, &microseconds), 2)
      << said;
  EXPECT_EQ(total, 2000000);
  EXPECT_GE(microseconds, 0);
  EXPECT_EQ(std::sscanf(line[1].c_str(), "generated %d moves per second", &rate), 1) << said;
  EXPECT_GE(rate, 0);
  EXPECT_EQ(std::sscanf(line[2].c_str(), "generated/made %ld moves, time=%ld microseconds", &total, &microseconds),
            2)
      << said;
  EXPECT_EQ(total, 2000000);
  EXPECT_EQ(std::sscanf(line[3].c_str(), "generated/made %d moves per second", &rate), 1) << said;
  EXPECT_EQ(std::memcmp(&before, &position[0], sizeof before), 0) << "perf must leave the game alone";
}

TEST_F(PerftTest, LeavesTheGamePositionAlone) {
  SetUpPosition(StandardPositions()[1].setup);
  const BoardState before = position[0];
  const int side = wtm;
  RunPerft(2);
  EXPECT_EQ(std::memcmp(&before, &position[0], sizeof before), 0);
  EXPECT_EQ(wtm, side);
}

// The published suite, depths 1 to 3 for every position: castling rights
// lost in every way, en passant, promotions, checks.  Needs the shared data.
std::vector<std::pair<std::string, std::vector<std::int64_t>>> ReadSuite() {
  std::vector<std::pair<std::string, std::vector<std::int64_t>>> suite;
  const std::string dir = moves_test::DataDirectory();
  if (dir.empty()) return suite;
  std::ifstream in(dir + "/perft/perftsuite.epd");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    std::vector<std::int64_t> leaves;
    std::istringstream fields(line.substr(semicolon));
    std::string depth;
    std::int64_t count;
    while (fields >> depth >> count) leaves.push_back(count);
    suite.emplace_back(SetupFromFen(line.substr(0, semicolon)), leaves);
  }
  return suite;
}

TEST_F(PerftTest, PublishedSuiteToDepthThree) {
  const auto suite = ReadSuite();
  if (suite.empty()) GTEST_SKIP() << "perftsuite.epd not found";
  EXPECT_GT(suite.size(), 100u);
  for (const auto& [setup, leaves] : suite) {
    SetUpPosition(setup);
    const int depth = leaves.size() < 3 ? static_cast<int>(leaves.size()) : 3;
    EXPECT_EQ(RunPerft(depth), SumOfLeaves(leaves, depth)) << setup;
  }
}

// Deeper checks, run with "ctest -L slow": the standard positions to depth 5
// (4 where only four counts are given above) and the suite's counts up to
// five million leaves.
TEST_F(PerftTest, SlowStandardPositionsDeep) {
  for (const PerftPosition& position : StandardPositions()) {
    const int depth = static_cast<int>(position.leaves.size());
    SetUpPosition(position.setup);
    EXPECT_EQ(RunPerft(depth), SumOfLeaves(position.leaves, depth)) << position.name;
  }
}

TEST_F(PerftTest, SlowPublishedSuiteDeep) {
  const auto suite = ReadSuite();
  if (suite.empty()) GTEST_SKIP() << "perftsuite.epd not found";
  for (const auto& [setup, leaves] : suite) {
    int depth = 0;
    while (depth < static_cast<int>(leaves.size()) && leaves[depth] <= 5000000) depth++;
    if (depth < 4) continue;
    SetUpPosition(setup);
    EXPECT_EQ(RunPerft(depth), SumOfLeaves(leaves, depth)) << setup << " depth " << depth;
  }
}

// The published table of the six standard positions (and the mirror of the
// promotions position), every depth up to 5: half a billion moves.
TEST_F(PerftTest, SlowPublishedTableToDepthFive) {
  const std::string dir = moves_test::DataDirectory();
  if (dir.empty()) GTEST_SKIP() << "shared data not found";
  std::ifstream in(dir + "/perft/standard.txt");
  if (!in) GTEST_SKIP() << "standard.txt not found";
  // FEN -> leaf counts by depth.
  std::vector<std::pair<std::string, std::vector<std::int64_t>>> table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string fen;
    int depth;
    std::int64_t leaves;
    if (!std::getline(fields, fen, '\t') || !(fields >> depth >> leaves)) continue;
    if (table.empty() || table.back().first != fen) table.emplace_back(fen, std::vector<std::int64_t>{});
    if (depth == static_cast<int>(table.back().second.size()) + 1) table.back().second.push_back(leaves);
  }
  ASSERT_EQ(table.size(), 7u);
  for (const auto& [fen, leaves] : table) {
    const int depth = leaves.size() < 5 ? static_cast<int>(leaves.size()) : 5;
    SetUpPosition(SetupFromFen(fen));
    EXPECT_EQ(RunPerft(depth), SumOfLeaves(leaves, depth)) << fen << " depth " << depth;
  }
}

}  // namespace
