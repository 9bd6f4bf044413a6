// Several lines of analysis in UCI (MultiPV): every depth reports the best
// lines, ranked, each with its own first move, and the move played is the
// first line's; with MultiPV 1 the reports are those of one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/cases.h"
#include "driver/protocol.h"
#include "engine.h"

namespace {

struct LinesCase {
  const char* name;
  const char* fen;  // "" for the initial position
  int multipv;
  const char* go;
  int lines;  // the lines each depth reports
};

std::vector<LinesCase> LinesCases() {
  return {
      {"three lines of the initial position", "", 3, "go depth 5", 3},
      {"five lines of a middlegame", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9", 5,
       "go depth 4", 5},
      // Three legal moves (Kg8, Kh7, Kg7): three lines however many are asked.
      {"more lines than moves", "7k/8/8/6K1/8/8/8/R7 b - - 0 1", 5, "go depth 4", 3},
      {"one line", "", 1, "go depth 4", 0},
  };
}

int Score(const std::string& line) {
  std::string cp = Word(line, "cp");
  if (!cp.empty()) return std::atoi(cp.c_str());
  int mate = std::atoi(Word(line, "mate").c_str());
  return mate > 0 ? 100000 - mate : -100000 - mate;
}

class MultiPv : public ::testing::TestWithParam<LinesCase> {
 protected:
  void TearDown() override { RefereeStart(); }
};

TEST_P(MultiPv, EveryDepthReportsTheBestLinesRanked) {
  const LinesCase& c = GetParam();
  Engine engine;
  engine.WriteLine("uci");
  ASSERT_TRUE(engine.ReadUntilPrefix("uciok", nullptr, 30));
  engine.WriteLine("setoption name MultiPV value " + std::to_string(c.multipv));
  engine.WriteLine(std::string(c.fen).empty() ? "position startpos" : std::string("position fen ") + c.fen);
  engine.WriteLine(c.go);
  std::vector<std::string> seen;
  std::string best;
  ASSERT_TRUE(engine.ReadUntilPrefix("bestmove ", &best, 60, &seen));
  // depth -> rank -> the line's report
  std::map<int, std::map<int, std::string>> reports;
  for (const std::string& line : seen) {
    if (!StartsWith(line, "info depth ")) continue;
    std::string rank = Word(line, "multipv");
    if (c.lines == 0) {
      EXPECT_TRUE(rank.empty()) << line;
      continue;
    }
    ASSERT_FALSE(rank.empty()) << line;
    reports[std::atoi(Word(line, "depth").c_str())][std::atoi(rank.c_str())] = line;
  }
  if (c.lines == 0) return;
  ASSERT_FALSE(reports.empty());
  RefereeStart(c.fen);
  for (const auto& [depth, ranks] : reports) {
    EXPECT_EQ(static_cast<std::size_t>(c.lines), ranks.size()) << "depth " << depth;
    std::set<std::string> first_moves;
    int previous = 1000000;
    for (const auto& [rank, line] : ranks) {
      std::string move = Word(line, "pv");
      EXPECT_TRUE(first_moves.insert(move).second) << "a first move twice: " << line;
      GameSave();
      EXPECT_TRUE(RefereePlay(move)) << line;
      GameRestore();
      EXPECT_LE(Score(line), previous) << line;
      previous = Score(line);
    }
  }
  // The move played is the deepest first line's.
  EXPECT_EQ(Word(reports.rbegin()->second.begin()->second, "pv"), Word(best, "bestmove")) << best;
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, MultiPv, ::testing::ValuesIn(LinesCases()), CaseName());

}  // namespace
