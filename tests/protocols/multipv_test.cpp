// Several lines of analysis (MultiPV), in UCI and in xboard's analysis:
// every depth reports the best lines, ranked, each with its own first move,
// and the move played is the first line's; with MultiPV 1 the reports are
// those of one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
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
  ASSERT_TRUE(Greet(engine, "uci"));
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

// xboard's analysis with "option MultiPV=N" posts, after every depth, the
// best N lines one after another, best first; a bad number is refused and
// changes nothing.
TEST_P(MultiPv, XboardAnalysisPostsTheBestLinesInOrder) {
  const LinesCase& c = GetParam();
  Engine engine;
  std::vector<std::string> features;
  ASSERT_TRUE(Greet(engine, "xboard", &features));
  bool offered = false;
  for (const std::string& f : features) offered = offered || f == "feature option=\"MultiPV -spin 1 1 32\"";
  EXPECT_TRUE(offered);
  for (const char* bad : {"option MultiPV=0", "option MultiPV=33", "option MultiPV=two"})
    engine.WriteLine(bad);
  engine.WriteLine("option MultiPV=" + std::to_string(c.multipv));
  for (const char* line : {"new", "force", "post"}) engine.WriteLine(line);
  if (c.fen[0]) engine.WriteLine(std::string("setboard ") + c.fen);
  engine.WriteLine("analyze");
  // The posts of depth 1 to 4: complete once a post of depth 5 comes.
  std::vector<std::string> seen;
  ASSERT_TRUE(
      engine.ReadUntilLine([](const std::string& l) { return StartsWith(l, "5 "); }, nullptr, 60, &seen));
  engine.WriteLine("exit");
  engine.WriteLine("ping 1");
  ASSERT_TRUE(engine.ReadUntilPrefix("pong 1", nullptr, 60));
  int errors = 0;
  std::map<int, std::vector<std::pair<std::string, int>>> posts;  // depth -> (first move, score)
  for (const std::string& line : seen) {
    errors += StartsWith(line, "Error (bad option value): option MultiPV=");
    std::istringstream in(line);
    int depth = 0, score = 0;
    long time = 0;
    long long nodes = 0;
    std::string first;
    if (in >> depth >> score >> time >> nodes >> first) posts[depth].emplace_back(first, score);
  }
  EXPECT_EQ(3, errors);
  RefereeStart(c.fen);
  int lines = c.lines ? c.lines : 1;
  for (int depth = 1; depth <= 4; depth++) {
    const auto& at = posts[depth];
    ASSERT_EQ(static_cast<std::size_t>(lines), at.size()) << "depth " << depth;
    std::set<std::string> firsts;
    for (std::size_t i = 0; i < at.size(); i++) {
      EXPECT_TRUE(firsts.insert(at[i].first).second) << "a first move twice at depth " << depth;
      // The posts are in algebraic notation: the referee reads them too.
      Move move = ProtocolParseMove(at[i].first.c_str());
      EXPECT_NE(0u, move) << at[i].first;
      if (i > 0) {
        EXPECT_LE(at[i].second, at[i - 1].second) << "depth " << depth;
      }
    }
  }
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

INSTANTIATE_TEST_SUITE_P(Cases, MultiPv, ::testing::ValuesIn(LinesCases()), CaseName());

}  // namespace
