// The scores a front end is shown: a position with one legal move gets the
// value of that position, from the side to move, whatever was searched
// before it, and its analysis deepens like any other; a draw searched
// without clocks (a fixed time, a fixed depth, an analysis) is worth the
// draw score, 0, not what clocks nobody gave would make of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/cases.h"
#include "engine.h"

namespace {

// Black to move has one legal move, Kb8, and is mated in two: Kb8 Rc1 Ka8
// Rc8#.  White's side of it, searched first, is a mate in 2 (a win).
const char* const forced = "k7/8/1K6/8/8/8/8/R7 b - - 0 1";
const char* const winning = "1k6/8/1K6/8/8/8/8/R7 w - - 0 1";
// Drawn by the fifty-move rule (a rook up), and a stalemate.
const char* const fifty = "8/8/4k3/8/8/3K4/3R4/8 w - - 100 80";
const char* const stalemate = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

// The score of a UCI info line in centipawns, mates as +-(100000 - N); false
// when the line has none.
bool UciScore(const std::string& line, int& score) {
  std::string cp = Word(line, "cp"), mate = Word(line, "mate");
  if (line.find(" score ") == std::string::npos) return false;
  if (!cp.empty()) {
    score = std::atoi(cp.c_str());
    return true;
  }
  if (mate.empty()) return false;
  int n = std::atoi(mate.c_str());
  score = n > 0 ? 100000 - n : -100000 - n;
  return true;
}

bool IsBestMove(const std::string& line) { return StartsWith(line, "bestmove "); }

struct UciCase {
  const char* name;
  std::vector<std::string> before;  // lines sent (and answered) first
  std::string fen;
  std::string go;
  bool infinite;  // "stop" once a depth of 6 is reported
  int low, high;  // the scores reported lie within
  bool every;     // every score reported, or only the last (the one shown)
  std::string best;
};

std::vector<UciCase> UciCases() {
  const int lost = -100000;
  return {
      {"forced move after a winning search",
       {"go depth 5"},
       forced,
       "go depth 1",
       false,
       lost,
       -500,
       true,
       "a8b8"},
      {"forced move on the clock",
       {"go depth 5"},
       forced,
       "go wtime 10000 btime 10000",
       false,
       lost,
       -500,
       true,
       "a8b8"},
      {"forced move analysed", {"go depth 5"}, forced, "go infinite", true, lost, -500, true, "a8b8"},
      {"fifty-move draw at a fixed time", {}, fifty, "go movetime 300", false, 0, 0, false, ""},
      {"fifty-move draw at a fixed depth", {}, fifty, "go depth 8", false, 0, 0, false, ""},
      {"fifty-move draw analysed", {}, fifty, "go infinite", true, 0, 0, false, ""},
      {"fifty-move draw, equal clocks", {}, fifty, "go wtime 10000 btime 10000", false, 0, 0, false, ""},
      // A draw searched without clocks after a search that had them.
      {"fifty-move draw after a clock",
       {"go wtime 100000 btime 1000"},
       fifty,
       "go depth 6",
       false,
       0,
       0,
       false,
       ""},
  };
}

class UciScores : public ::testing::TestWithParam<UciCase> {};

TEST_P(UciScores, EveryScoreIsThePositionsOwn) {
  const UciCase& c = GetParam();
  Engine engine;
  ASSERT_TRUE(Greet(engine, "uci"));
  for (const std::string& line : c.before) {
    engine.WriteLine(std::string("position fen ") + (c.fen == forced ? winning : c.fen));
    engine.WriteLine(line);
    ASSERT_TRUE(engine.ReadUntilLine(IsBestMove, nullptr, 60));
  }
  engine.WriteLine("position fen " + c.fen);
  engine.WriteLine(c.go);
  std::vector<std::string> seen;
  if (c.infinite) {
    ASSERT_TRUE(engine.ReadUntilPrefix("info depth 6 ", nullptr, 60, &seen));
    engine.WriteLine("stop");
  }
  std::string best;
  ASSERT_TRUE(engine.ReadUntilLine(IsBestMove, &best, 60, &seen));
  // A fifty-move draw is seen from the second ply on.
  std::vector<std::pair<std::string, int>> scores;
  for (const std::string& line : seen)
    if (int score; UciScore(line, score)) scores.emplace_back(line, score);
  ASSERT_FALSE(scores.empty());
  if (!c.every) scores.erase(scores.begin(), scores.end() - 1);
  for (const auto& [line, score] : scores) {
    EXPECT_LE(c.low, score) << line;
    EXPECT_GE(c.high, score) << line;
  }
  if (!c.best.empty()) {
    EXPECT_EQ(c.best, Word(best, "bestmove"));
  }
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

void PrintTo(const UciCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, UciScores, ::testing::ValuesIn(UciCases()), CaseName());

// xboard's analysis has no end of its own: a forced position deepens, and a
// stalemate is posted as the draw it is.
TEST(XboardScores, AnalysisOfForcedAndDrawnPositions) {
  Engine engine;
  ASSERT_TRUE(Greet(engine, "xboard"));
  for (const char* line : {"new", "force", "post"}) engine.WriteLine(line);
  engine.WriteLine(std::string("setboard ") + winning);
  engine.WriteLine("sd 5");
  engine.WriteLine("go");
  ASSERT_TRUE(engine.ReadUntilPrefix("move ", nullptr, 60));
  engine.WriteLine("force");
  engine.WriteLine(std::string("setboard ") + forced);
  engine.WriteLine("analyze");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntilPrefix("8 ", nullptr, 60, &seen));
  for (const std::string& line : seen) {
    int depth = 0, score = 0;
    if (std::sscanf(line.c_str(), "%d %d", &depth, &score) != 2) continue;
    EXPECT_LT(score, -500) << line;
  }
  // The analysis may post a deeper line before it reads "exit": the pong
  // marks the end of what belongs to the forced position.
  engine.WriteLine("exit");
  engine.WriteLine("ping 2");
  ASSERT_TRUE(engine.ReadUntilPrefix("pong 2", nullptr, 30));
  engine.WriteLine(std::string("setboard ") + stalemate);
  engine.WriteLine("analyze");
  std::string post;
  ASSERT_TRUE(engine.ReadUntilLine(
      [](const std::string& l) {
        int depth = 0, score = 0;
        return std::sscanf(l.c_str(), "%d %d", &depth, &score) == 2;
      },
      &post, 30));
  int depth = 0, score = 1;
  ASSERT_EQ(2, std::sscanf(post.c_str(), "%d %d", &depth, &score));
  EXPECT_EQ(0, score) << post;
  engine.WriteLine("exit");
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

}  // namespace

namespace {

// No legal move: "bestmove 0000", and the front end is told why.
TEST(UciNoMove, SaysMateOrStalemate) {
  struct {
    const char* fen;
    const char* said;
  } cases[] = {{stalemate, "info string no legal move: stalemate"},
               {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
                "info string no legal move: checkmate"}};
  Engine engine;
  ASSERT_TRUE(Greet(engine, "uci"));
  for (const auto& c : cases) {
    engine.WriteLine(std::string("position fen ") + c.fen);
    engine.WriteLine("go depth 3");
    std::vector<std::string> seen;
    std::string best;
    ASSERT_TRUE(engine.ReadUntilPrefix("bestmove", &best, 30, &seen));
    EXPECT_EQ("bestmove 0000", best);
    int said = 0;
    for (const std::string& line : seen) said += line == c.said;
    EXPECT_EQ(1, said) << c.fen;
  }
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

// xboard's "." during an analysis counts the nodes of the whole analysis,
// not of the iteration under way.
TEST(XboardStat01, CountsTheWholeAnalysis) {
  Engine engine;
  ASSERT_TRUE(Greet(engine, "xboard"));
  for (const char* line : {"new", "force", "post", "analyze"}) engine.WriteLine(line);
  // Every stat01 answer counts at least the nodes of every iteration
  // posted before it (each post counts the analysis so far).
  long long posted = 0;
  int asked = 0, answered = 0;
  while (answered < 2) {
    std::string line;
    ASSERT_TRUE(engine.NextLine(line, 60));
    long long nodes = 0;
    int depth = 0, score = 0, time = 0;
    if (std::sscanf(line.c_str(), "stat01: %d %lld", &time, &nodes) == 2) {
      answered++;
      EXPECT_GE(nodes, posted) << line;
    } else if (std::sscanf(line.c_str(), "%d %d %d %lld", &depth, &score, &time, &nodes) == 4) {
      posted = std::max(posted, nodes);
      // Asked once the analysis has deepened, and again after the answer.
      if (depth >= 6 && asked == answered) {
        engine.WriteLine(".");
        asked++;
      }
    }
  }
  engine.WriteLine("exit");
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(20));
}

}  // namespace
