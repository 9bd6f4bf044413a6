// Reports while the program thinks on the clock: a UCI search under a move
// time or a game clock, and an xboard search with "post", send the search's
// own lines as it deepens, before the one move that ends the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver/protocol.h"
#include "protocols/engine.h"

namespace {

// A middle-game position far from any book, with many captures and checks.
const char* const kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// A rook ending whose first iterations take a fraction of a millisecond:
// even the short plan of a move time under a second sees several of them.
const char* const rook_ending = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";

bool IsBestMove(const std::string& line) { return StartsWith(line, "bestmove "); }
bool IsMove(const std::string& line) { return StartsWith(line, "move "); }

// The number after `keyword` in a UCI info line; -1 when absent.
long long Field(const std::string& line, const std::string& keyword) {
  std::string word = Word(line, keyword);
  if (word.empty()) return -1;
  return std::stoll(word);
}

// The moves after "pv" in a UCI info line.
std::vector<std::string> Line(const std::string& info) {
  std::vector<std::string> moves;
  std::size_t at = info.find(" pv ");
  if (at == std::string::npos) return moves;
  std::istringstream in(info.substr(at + 4));
  std::string move;
  while (in >> move) moves.push_back(move);
  return moves;
}

struct Thinking {
  long depth = 0, score = 0, time = 0;
  long long nodes = 0;
  std::string first;
};

// "depth score time nodes line": false when the line is no thinking line.
bool ParseThinking(const std::string& line, Thinking& t) {
  if (line.empty() || line[0] < '0' || line[0] > '9') return false;
  std::istringstream in(line);
  return static_cast<bool>(in >> t.depth >> t.score >> t.time >> t.nodes >> t.first);
}

class LiveReportTest : public ::testing::Test {
 protected:
  void SetUp() override { RefereeStart(kiwipete); }
  void TearDown() override { RefereeStart(); }
};

// Searches under a clock in UCI and checks the reports before "bestmove":
// several of them, their depths, times and node counts never falling, the
// depth growing, every line legal in the position.  Returns how long before
// the move the first report came, in seconds.
double CheckUciSearch(Engine& engine, const std::string& fen, const std::string& go) {
  RefereeStart(fen);
  engine.WriteLine("position fen " + fen);
  double start = Seconds();
  engine.WriteLine(go);
  std::vector<double> arrivals;
  std::vector<std::string> infos;
  std::string line;
  double best_at = 0;
  while (engine.NextLine(line, 60)) {
    if (IsBestMove(line)) {
      best_at = Seconds() - start;
      break;
    }
    if (!StartsWith(line, "info depth ")) continue;
    infos.push_back(line);
    arrivals.push_back(Seconds() - start);
  }
  EXPECT_GT(best_at, 0) << "no bestmove for " << go;
  EXPECT_GE(infos.size(), 3u) << go;
  long long depth = 0, time = 0, nodes = 0, deepest_seen = 0;
  int deeper = 0;
  for (const std::string& info : infos) {
    long long d = Field(info, "depth"), t = Field(info, "time"), n = Field(info, "nodes");
    EXPECT_GE(d, depth) << info;
    EXPECT_GE(t, time) << info;
    EXPECT_GE(n, nodes) << info;
    EXPECT_GE(Field(info, "nps"), 0) << info;
    EXPECT_TRUE(info.find(" score cp ") != std::string::npos ||
                info.find(" score mate ") != std::string::npos)
        << info;
    if (d > deepest_seen) deeper++;
    deepest_seen = std::max(deepest_seen, d);
    depth = d;
    time = t;
    nodes = n;
    std::vector<std::string> moves = Line(info);
    EXPECT_FALSE(moves.empty()) << info;
    GameSave();
    for (const std::string& move : moves) {
      if (!RefereePlay(move)) {
        ADD_FAILURE() << "illegal " << move << " in " << info;
        break;
      }
    }
    GameRestore();
  }
  EXPECT_GE(deeper, 3) << "the depth grew fewer than three times";
  // No second move for the same search.
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.3)) << go;
  return arrivals.empty() ? 0 : best_at - arrivals.front();
}

TEST_F(LiveReportTest, UciMoveTimeReportsEveryDepthBeforeTheMove) {
  Engine engine;
  engine.WriteLine("uci");
  ASSERT_TRUE(engine.ReadUntilPrefix("uciok", nullptr, 60));
  // Two seconds less the overhead leave a whole second, the clock's own
  // unit, so the first depths always have time to be reported.
  CheckUciSearch(engine, rook_ending, "go movetime 2000");
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

TEST_F(LiveReportTest, UciGameClockReportsWhileTheSearchRuns) {
  Engine engine;
  engine.WriteLine("uci");
  ASSERT_TRUE(engine.ReadUntilPrefix("uciok", nullptr, 60));
  // A minute on the clock plans about two seconds: the first report comes
  // long before the move, not with it.
  double lead = CheckUciSearch(engine, kiwipete, "go wtime 60000 btime 60000");
  EXPECT_GT(lead, 0.2);
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

TEST_F(LiveReportTest, XboardPostsEveryDepthBeforeTheMove) {
  Engine engine;
  engine.WriteLine("xboard");
  engine.WriteLine("protover 2");
  ASSERT_TRUE(engine.ReadUntilPrefix("feature done=1", nullptr, 60));
  for (const std::string& line :
       {std::string("new"), std::string("force"), "setboard " + std::string(kiwipete),
        std::string("level 0 1 0"), std::string("post"), std::string("time 6000"), std::string("otim 6000")})
    engine.WriteLine(line);
  double start = Seconds();
  engine.WriteLine("go");
  std::vector<std::string> seen;
  std::string move;
  ASSERT_TRUE(engine.ReadUntilLine(IsMove, &move, 60, &seen));
  double move_at = Seconds() - start;
  EXPECT_TRUE(RefereePlay(move.substr(5))) << move;
  std::vector<Thinking> posts;
  for (const std::string& l : seen) {
    Thinking t;
    if (ParseThinking(l, t)) posts.push_back(t);
  }
  ASSERT_GE(posts.size(), 3u);
  int deeper = 0;
  long deepest = 0;
  for (std::size_t i = 0; i < posts.size(); i++) {
    EXPECT_GT(posts[i].depth, 0);
    EXPECT_FALSE(posts[i].first.empty());
    if (i > 0) {
      EXPECT_GE(posts[i].depth, posts[i - 1].depth);
      EXPECT_GE(posts[i].time, posts[i - 1].time);
      EXPECT_GE(posts[i].nodes, posts[i - 1].nodes);
    }
    if (posts[i].depth > deepest) deeper++;
    deepest = std::max(deepest, posts[i].depth);
  }
  EXPECT_GE(deeper, 3);
  // A minute on the clock plans about two seconds; the first depths are
  // posted as they finish, in centiseconds well inside that.
  EXPECT_LT(posts.front().time * 10, static_cast<long>(move_at * 1000));
  EXPECT_GT(move_at, 0.2);
  engine.WriteLine("ping 7");
  std::vector<std::string> after;
  ASSERT_TRUE(engine.ReadUntilPrefix("pong 7", nullptr, 30, &after));
  for (const std::string& l : after) EXPECT_FALSE(IsMove(l)) << "a second move: " << l;

  // Without "post" nothing but the move comes.
  std::vector<std::string> replies = RefereeMoves();
  ASSERT_FALSE(replies.empty());
  ASSERT_TRUE(RefereePlay(replies.front()));
  engine.WriteLine("nopost");
  engine.WriteLine("time 6000");
  engine.WriteLine("usermove " + replies.front());
  seen.clear();
  ASSERT_TRUE(engine.ReadUntilLine(IsMove, &move, 60, &seen));
  for (const std::string& l : seen) {
    Thinking t;
    EXPECT_FALSE(ParseThinking(l, t)) << l;
  }
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

}  // namespace
