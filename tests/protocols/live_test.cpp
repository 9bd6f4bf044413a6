// Reports while the program thinks on the clock: a UCI search under a move
// time or a game clock, and an xboard search with "post", send the search's
// own lines as it deepens, before the one move that ends the search.  Each
// search is given minutes and stopped once it has reported a few depths, so
// that nothing here depends on how fast the machine is.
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

// Reads the reports of a UCI search that cannot end by itself for minutes
// until its depth has grown three times, then stops it: the reports came
// while it ran, before the move, which follows "stop".  Checks them: their
// depths, times and node counts never falling, every line legal in the
// position; and that one "bestmove" answers the search.
void CheckUciSearch(Engine& engine, const std::string& fen, const std::string& go) {
  RefereeStart(fen);
  engine.WriteLine("position fen " + fen);
  engine.WriteLine(go);
  std::vector<std::string> infos;
  std::string line;
  long long deepest_seen = 0;
  int deeper = 0;
  while (deeper < 3 && engine.NextLine(line, 120)) {
    ASSERT_FALSE(IsBestMove(line)) << "a move before the search was stopped: " << line;
    if (!StartsWith(line, "info depth ")) continue;
    infos.push_back(line);
    long long d = Field(line, "depth");
    if (d > deepest_seen) deeper++;
    deepest_seen = std::max(deepest_seen, d);
  }
  ASSERT_EQ(3, deeper) << "the depth grew fewer than three times before " << line;
  engine.WriteLine("stop");
  std::vector<std::string> after;
  ASSERT_TRUE(engine.ReadUntilLine(IsBestMove, nullptr, 60, &after)) << go;
  for (const std::string& l : after)
    if (StartsWith(l, "info depth ")) infos.push_back(l);
  long long depth = 0, time = 0, nodes = 0;
  for (const std::string& info : infos) {
    long long d = Field(info, "depth"), t = Field(info, "time"), n = Field(info, "nodes");
    EXPECT_GE(d, depth) << info;
    EXPECT_GE(t, time) << info;
    EXPECT_GE(n, nodes) << info;
    EXPECT_GE(Field(info, "nps"), 0) << info;
    EXPECT_TRUE(info.find(" score cp ") != std::string::npos ||
                info.find(" score mate ") != std::string::npos)
        << info;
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
  // No second move for the same search: the next answer is "readyok".
  engine.WriteLine("isready");
  std::vector<std::string> then;
  ASSERT_TRUE(engine.ReadUntilPrefix("readyok", nullptr, 60, &then));
  for (const std::string& l : then) EXPECT_FALSE(IsBestMove(l)) << go << ": " << l;
}

TEST_F(LiveReportTest, UciMoveTimeReportsEveryDepthBeforeTheMove) {
  Engine engine;
  ASSERT_TRUE(Greet(engine, "uci"));
  // Ten minutes for the move: the search is still running when it is
  // stopped.
  CheckUciSearch(engine, rook_ending, "go movetime 600000");
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

TEST_F(LiveReportTest, UciGameClockReportsWhileTheSearchRuns) {
  Engine engine;
  ASSERT_TRUE(Greet(engine, "uci"));
  // A hundred minutes on the clock plan minutes for this move.
  CheckUciSearch(engine, kiwipete, "go wtime 6000000 btime 6000000");
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

TEST_F(LiveReportTest, XboardPostsEveryDepthBeforeTheMove) {
  Engine engine;
  ASSERT_TRUE(Greet(engine, "xboard"));
  // A hundred minutes on the clock: the search runs until "?" makes it move.
  for (const std::string& line :
       {std::string("new"), std::string("force"), "setboard " + std::string(kiwipete),
        std::string("level 0 100 0"), std::string("post"), std::string("time 600000"),
        std::string("otim 600000")})
    engine.WriteLine(line);
  engine.WriteLine("go");
  std::vector<Thinking> posts;
  std::string line;
  long deepest = 0;
  int deeper = 0;
  while (deeper < 3 && engine.NextLine(line, 120)) {
    ASSERT_FALSE(IsMove(line)) << "a move before \"?\": " << line;
    Thinking t;
    if (!ParseThinking(line, t)) continue;
    posts.push_back(t);
    if (t.depth > deepest) deeper++;
    deepest = std::max(deepest, t.depth);
  }
  ASSERT_EQ(3, deeper) << "the depth grew fewer than three times before " << line;
  engine.WriteLine("?");
  std::vector<std::string> seen;
  std::string move;
  ASSERT_TRUE(engine.ReadUntilLine(IsMove, &move, 60, &seen));
  EXPECT_TRUE(RefereePlay(move.substr(5))) << move;
  for (const std::string& l : seen) {
    Thinking t;
    if (ParseThinking(l, t)) posts.push_back(t);
  }
  for (std::size_t i = 0; i < posts.size(); i++) {
    EXPECT_GT(posts[i].depth, 0);
    EXPECT_FALSE(posts[i].first.empty());
    if (i > 0) {
      EXPECT_GE(posts[i].depth, posts[i - 1].depth);
      EXPECT_GE(posts[i].time, posts[i - 1].time);
      EXPECT_GE(posts[i].nodes, posts[i - 1].nodes);
    }
  }
  engine.WriteLine("ping 7");
  std::vector<std::string> after;
  ASSERT_TRUE(engine.ReadUntilPrefix("pong 7", nullptr, 30, &after));
  for (const std::string& l : after) EXPECT_FALSE(IsMove(l)) << "a second move: " << l;

  // Without "post" nothing but the move comes (on a clock of a second).
  std::vector<std::string> replies = RefereeMoves();
  ASSERT_FALSE(replies.empty());
  ASSERT_TRUE(RefereePlay(replies.front()));
  engine.WriteLine("nopost");
  engine.WriteLine("time 100");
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
