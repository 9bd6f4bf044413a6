// The move generator proved on published perft counts.  "perft N" counts
// every legal move at every ply from 1 to N, so its total is the sum of the
// published leaf counts of depths 1 to N; "divide N" gives the leaf count of
// depth N itself, move by move.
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
using moves_test::SetupFromFen;
using moves_test::SetUpPosition;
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
  void SetUp() override {
    saved_trace_ = trace_level;
    trace_level = 0;
  }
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
  EXPECT_EQ(std::sscanf(line[0].c_str(), "generated %ld moves, time=%ld microseconds", &total, &microseconds),
            2)
      << said;
  EXPECT_EQ(total, 2000000);
  EXPECT_GE(microseconds, 0);
  EXPECT_EQ(std::sscanf(line[1].c_str(), "generated %d moves per second", &rate), 1) << said;
  EXPECT_GE(rate, 0);
  EXPECT_EQ(
      std::sscanf(line[2].c_str(), "generated/made %ld moves, time=%ld microseconds", &total, &microseconds),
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
// promotions position) in the shared data: FEN -> leaf counts by depth.
// Empty when the data is absent.
std::vector<std::pair<std::string, std::vector<std::int64_t>>> ReadStandardTable() {
  std::vector<std::pair<std::string, std::vector<std::int64_t>>> table;
  const std::string dir = moves_test::DataDirectory();
  if (dir.empty()) return table;
  std::ifstream in(dir + "/perft/standard.txt");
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
  return table;
}

// Every depth up to 5: half a billion moves.
TEST_F(PerftTest, SlowPublishedTableToDepthFive) {
  const auto table = ReadStandardTable();
  if (table.empty()) GTEST_SKIP() << "standard.txt not found";
  ASSERT_EQ(table.size(), 7u);
  for (const auto& [fen, leaves] : table) {
    const int depth = leaves.size() < 5 ? static_cast<int>(leaves.size()) : 5;
    SetUpPosition(SetupFromFen(fen));
    EXPECT_EQ(RunPerft(depth), SumOfLeaves(leaves, depth)) << fen << " depth " << depth;
  }
}

// "divide N": one line per legal move (coordinates, algebraic notation,
// positions N - 1 plies after it), then the count of moves and the total.
struct DivideLine {
  std::string coordinates, san;
  std::int64_t leaves;
};
struct Divided {
  std::vector<DivideLine> moves;
  int count = -1;
  std::int64_t total = -1, returned = -1;
};

Divided RunDivide(int depth) {
  testing::internal::CaptureStdout();
  Divided result;
  result.returned = DivideCommand(depth);
  std::istringstream lines(testing::internal::GetCapturedStdout());
  std::string line;
  while (std::getline(lines, line)) {
    long long total;
    int count;
    if (std::sscanf(line.c_str(), "%d moves, total leaves=%lld", &count, &total) == 2) {
      result.count = count;
      result.total = total;
      continue;
    }
    std::istringstream fields(line);
    DivideLine move;
    EXPECT_TRUE(fields >> move.coordinates >> move.san >> move.leaves) << line;
    result.moves.push_back(move);
  }
  return result;
}

// Checks a divide of the game position against the published leaf counts of
// depths 1 to `depth`: the moves, their count, the sum of the lines, and
// that both notations of a line name the same legal move.
void ExpectDivide(int depth, const std::vector<std::int64_t>& leaves, const std::string& name) {
  const Divided divided = RunDivide(depth);
  EXPECT_EQ(divided.total, leaves[depth - 1]) << name << " depth " << depth;
  EXPECT_EQ(divided.returned, divided.total) << name;
  ASSERT_EQ(static_cast<std::int64_t>(divided.moves.size()), leaves[0]) << name;
  EXPECT_EQ(divided.count, leaves[0]) << name;
  std::int64_t sum = 0;
  std::string previous;
  for (const DivideLine& line : divided.moves) {
    sum += line.leaves;
    EXPECT_LT(previous, line.coordinates) << name << ": in the order of the coordinates, each once";
    previous = line.coordinates;
    const Move by_coordinates = InputMoveICS(line.coordinates.c_str(), 0, wtm, 1);
    const Move by_san = InputMove(line.san.c_str(), 0, wtm, 1);
    EXPECT_NE(by_coordinates, 0) << name << " " << line.coordinates;
    EXPECT_EQ(by_coordinates, by_san) << name << " " << line.coordinates << " " << line.san;
    if (depth == 1) {
      EXPECT_EQ(line.leaves, 1);
    }
  }
  EXPECT_EQ(sum, divided.total) << name;
}

TEST_F(PerftTest, DivideGivesThePublishedLeafCounts) {
  // The initial position to depth 4 (20, 400, 8902, 197281), the others to
  // about a hundred thousand positions.
  const int depth_for[] = {4, 3, 4, 3, 3, 3};
  int i = 0;
  for (const PerftPosition& position : StandardPositions()) {
    SetUpPosition(position.setup);
    for (int depth = 1; depth <= depth_for[i]; depth++) ExpectDivide(depth, position.leaves, position.name);
    i++;
  }
}

// The algebraic notation divide gives a move of a position.
std::string SanOf(const std::string& setup, const std::string& coordinates) {
  SetUpPosition(setup);
  for (const DivideLine& line : RunDivide(1).moves)
    if (line.coordinates == coordinates) return line.san;
  return "(no such move)";
}

TEST_F(PerftTest, DivideWritesCastlingChecksAndMatesAsPgnReadersExpect) {
  struct Case {
    const char* setup;
    const char* coordinates;
    const char* san;
  };
  // clang-format off
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R3K2R w KQ", "e1g1", "O-O"},
      {"6k1/5ppp/8/8/8/8/8/R3K2R w KQ", "e1c1", "O-O-O"},
      {"6k1/5ppp/8/8/8/8/8/R3K2R w KQ", "a1a8", "Ra8#"},
      {"6k1/5ppp/8/8/8/8/8/R3K2R w KQ", "a1b1", "Rb1"},
      {"6k1/5pp1/8/8/8/8/8/3QK3 w", "d1d8", "Qd8+"},
      {"6k1/5pp1/8/8/8/8/8/3QK3 w", "d1d2", "Qd2"},
      {"5k2/8/8/8/8/8/8/4K2R w K", "e1g1", "O-O+"},
      {"r3k3/8/8/8/8/8/8/3K4 b q", "e8c8", "O-O-O+"},
      {"7k/4P3/8/8/8/8/8/K7 w", "e7e8q", "e8=Q+"},
      {"7k/4P3/8/8/8/8/8/K7 w", "e7e8n", "e8=N"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w d6", "e5d6", "exd6"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w", "b1d2", "Nbd2"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(SanOf(c.setup, c.coordinates), c.san) << c.setup;
}

TEST_F(PerftTest, DivideRefusesDepthsOutsideTheRangeAndLeavesTheGameAlone) {
  SetUpPosition(StandardPositions()[1].setup);
  const BoardState before = position[0];
  for (int depth : {0, -1, MAX_PERFT_DEPTH + 1}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(DivideCommand(depth), -1);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("divide depth must be from 1 to"), std::string::npos) << said;
  }
  RunDivide(2);
  EXPECT_EQ(std::memcmp(&before, &position[0], sizeof before), 0);
}

// The shared table, every depth up to five million positions.
TEST_F(PerftTest, DivideMatchesThePublishedTable) {
  const auto table = ReadStandardTable();
  if (table.empty()) GTEST_SKIP() << "standard.txt not found";
  ASSERT_EQ(table.size(), 7u);
  for (const auto& [fen, leaves] : table) {
    SetUpPosition(SetupFromFen(fen));
    for (int depth = 1; depth <= static_cast<int>(leaves.size()) && leaves[depth - 1] <= 5000000; depth++)
      ExpectDivide(depth, leaves, fen);
  }
}

}  // namespace
