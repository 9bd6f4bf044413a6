// The program behind a UCI front end, driven through pipes: the handshake,
// positions by FEN and moves, searches with their reports and exactly one
// "bestmove" each, a game on the clock, pondering, "isready" during a
// search, bad input, and signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/protocol.h"
#include "protocols/engine.h"

namespace {

const char* const kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

bool IsBestMove(const std::string& line) { return StartsWith(line, "bestmove "); }

class UciTest : public ::testing::Test {
 protected:
  void SetUp() override { RefereeStart(); }
  void TearDown() override { RefereeStart(); }
  static void Handshake(Engine& engine) { ASSERT_TRUE(Greet(engine, "uci")); }
  // The next "bestmove" line; the lines before it in `seen`.
  static std::string BestMove(Engine& engine, std::vector<std::string>* seen = nullptr, double seconds = 60) {
    std::string line;
    if (!engine.ReadUntilLine(IsBestMove, &line, seconds, seen)) return "";
    return line;
  }
  // The move of a "bestmove" line is legal in the referee's position (and
  // the expected reply legal after it); the move is played there.
  static void ExpectLegal(const std::string& line) {
    std::string move = Word(line, "bestmove");
    std::string reply = Word(line, "ponder");
    ASSERT_TRUE(RefereePlay(move)) << line;
    if (!reply.empty()) {
      GameSave();
      EXPECT_TRUE(RefereePlay(reply)) << line;
      GameRestore();
    }
  }
};

TEST_F(UciTest, TheHandshakeNamesTheEngineAndItsOptions) {
  Engine engine;
  engine.WriteLine("uci");
  std::vector<std::string> lines;
  ASSERT_TRUE(engine.ReadUntilPrefix("uciok", nullptr, 60, &lines));
  auto named = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return StartsWith(l, "id name "); });
  ASSERT_NE(lines.end(), named);
  EXPECT_EQ("id name Pellik 8.22", *named);
  // From the name on, the front end reads nothing but the handshake.
  for (auto l = named; l != lines.end(); ++l)
    EXPECT_TRUE(StartsWith(*l, "id ") || StartsWith(*l, "option name ") || *l == "uciok") << *l;
  auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return StartsWith(l, text); });
  };
  EXPECT_TRUE(has("id author "));
  EXPECT_TRUE(has("option name Hash type spin default "));
  EXPECT_TRUE(has("option name Ponder type check "));
  EXPECT_TRUE(has("option name OwnBook type check "));
  EXPECT_TRUE(has("option name Move Overhead type spin "));
  EXPECT_TRUE(has("option name Threads type spin default 1 "));
  EXPECT_TRUE(has("option name MultiPV type spin default 1 "));
  EXPECT_TRUE(has("option name Tuned type check default false"));
  EXPECT_TRUE(has("option name Selective type check default false"));
  EXPECT_TRUE(has("option name Log type check default false"));
  EXPECT_TRUE(has("option name Log Folder type string default ."));
  EXPECT_TRUE(has("option name Log Limit type spin default 4096 min 1 max "));
  engine.WriteLine("isready");
  EXPECT_TRUE(engine.ReadUntilPrefix("readyok"));
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

// Started as "pellik uci" the program waits for the front end's own "uci"
// and answers it once: a second "uciok" would be read as the answer to
// whatever the front end asks next.
TEST_F(UciTest, TheModeCanBeChosenOnTheCommandLine) {
  Engine engine({"uci"});
  std::vector<std::string> lines;
  EXPECT_FALSE(engine.ReadUntilPrefix("id name", nullptr, 1.5, &lines)) << "answered a greeting nobody sent";
  engine.WriteLine("uci");
  ASSERT_TRUE(engine.ReadUntilPrefix("uciok", nullptr, 60, &lines));
  engine.WriteLine("isready");
  ASSERT_TRUE(engine.ReadUntilPrefix("readyok", nullptr, 30, &lines));
  int names = 0, oks = 0;
  for (const std::string& l : lines) {
    EXPECT_FALSE(StartsWith(l, "White(")) << "a console prompt";
    names += StartsWith(l, "id name ");
    oks += l == "uciok";
  }
  EXPECT_EQ(1, names);
  EXPECT_EQ(1, oks);
  // The end of the input ends the program.
  EXPECT_EQ(0, engine.Finish(10));
}

TEST_F(UciTest, ASearchReportsEachIterationAndEndsInOneLegalMove) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves e2e4 e7e5");
  engine.WriteLine("go depth 4");
  std::vector<std::string> seen;
  std::string best = BestMove(engine, &seen);
  ASSERT_FALSE(best.empty());
  int depth = 0;
  for (const std::string& l : seen) {
    if (!StartsWith(l, "info depth ")) continue;
    EXPECT_EQ(std::to_string(++depth), Word(l, "depth")) << l;
    EXPECT_TRUE(l.find(" score cp ") != std::string::npos || l.find(" score mate ") != std::string::npos)
        << l;
    for (const char* field : {"nodes", "nps", "time", "pv", "seldepth"})
      EXPECT_FALSE(Word(l, field).empty()) << l;
  }
  EXPECT_EQ(4, depth);
  RefereePlay("e2e4");
  RefereePlay("e7e5");
  ExpectLegal(best);
  // One search, one move.
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.5));
  engine.WriteLine("isready");
  EXPECT_TRUE(engine.ReadUntilPrefix("readyok"));
}

TEST_F(UciTest, APositionGivenByFenAndMoves) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine(std::string("position fen ") + kiwipete + " moves e2a6 b4c3");
  engine.WriteLine("go depth 3");
  std::string best = BestMove(engine);
  RefereeStart(kiwipete);
  ASSERT_TRUE(RefereePlay("e2a6"));
  ASSERT_TRUE(RefereePlay("b4c3"));
  ExpectLegal(best);
  // A FEN without moves, and one without its counters.
  engine.WriteLine("position fen 4k3/8/8/8/8/8/4P3/4K3 b - -");
  engine.WriteLine("go depth 2");
  best = BestMove(engine);
  RefereeStart("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  ExpectLegal(best);
}

// Both sides on a clock of four seconds with a small increment: every move
// legal, and every answer in less time than its side had left.
TEST_F(UciTest, AGameOnTheClock) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("ucinewgame");
  engine.WriteLine("isready");
  ASSERT_TRUE(engine.ReadUntilPrefix("readyok"));
  long clock[2] = {4000, 4000};
  const long increment = 40;
  std::string moves;
  int side = 1;
  for (int ply = 0; ply < 30 && GameOutcome() == game_on; ply++) {
    engine.WriteLine("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
    char go[128];
    std::snprintf(go, sizeof go, "go wtime %ld btime %ld winc %ld binc %ld", clock[1], clock[0], increment,
                  increment);
    double start = Seconds();
    engine.WriteLine(go);
    std::string best = BestMove(engine, nullptr, clock[side] / 1000.0 + 10);
    long used = static_cast<long>((Seconds() - start) * 1000);
    ASSERT_FALSE(best.empty()) << "no move at ply " << ply;
    EXPECT_LT(used, clock[side]) << "lost on time at ply " << ply;
    clock[side] += increment - used;
    ASSERT_GT(clock[side], 0);
    std::string move = Word(best, "bestmove");
    ASSERT_TRUE(RefereePlay(move)) << best << " at ply " << ply;
    moves += " " + move;
    side = !side;
  }
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

// A fixed move time is a limit the search keeps: it moves within twice the
// time asked, or half a second over it, whichever is more.  The bound is
// generous, for a machine under load and the pipe's delays; how close the
// search comes to the time is measured by scripts/match/movetime.py.
TEST_F(UciTest, AFixedMoveTimeIsKept) {
  Engine engine;
  Handshake(engine);
  for (long movetime : {300L, 1200L}) {
    engine.WriteLine("position startpos moves d2d4 d7d5 c2c4");
    double start = Seconds();
    engine.WriteLine("go movetime " + std::to_string(movetime));
    std::string best = BestMove(engine, nullptr, 30);
    long used = static_cast<long>((Seconds() - start) * 1000);
    ASSERT_FALSE(best.empty());
    EXPECT_LE(used, movetime + std::max(movetime, 500L)) << "movetime " << movetime;
  }
}

// A fixed time of half a second is used, not thrown away: the floor is
// generous, for a machine under load (the time itself is measured by
// scripts/match/movetime.py).
TEST_F(UciTest, AFixedMoveTimeIsUsed) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves d2d4 d7d5 c2c4");
  double start = Seconds();
  engine.WriteLine("go movetime 500");
  std::string best = BestMove(engine, nullptr, 30);
  long used = static_cast<long>((Seconds() - start) * 1000);
  ASSERT_FALSE(best.empty());
  EXPECT_GE(used, 300);
}

TEST_F(UciTest, PonderThenPonderhit) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("setoption name Ponder value true");
  engine.WriteLine("position startpos moves e2e4 c7c5");
  engine.WriteLine("go ponder wtime 3000 btime 3000 winc 0 binc 0");
  // Pondering: no move however long it takes.
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 1.0));
  engine.WriteLine("isready");
  EXPECT_TRUE(engine.ReadUntilPrefix("readyok", nullptr, 5));
  engine.WriteLine("ponderhit");
  std::string best = BestMove(engine, nullptr, 10);
  ASSERT_FALSE(best.empty());
  RefereePlay("e2e4");
  RefereePlay("c7c5");
  ExpectLegal(best);
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.5));
}

TEST_F(UciTest, PonderThenStop) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves g1f3 d7d5");
  engine.WriteLine("go ponder wtime 60000 btime 60000");
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.5));
  // A ponder search never ends by itself: the move answers the "stop".
  engine.WriteLine("stop");
  std::string best = BestMove(engine, nullptr, 60);
  RefereePlay("g1f3");
  RefereePlay("d7d5");
  ExpectLegal(best);
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.5));
  // Still at the front end's service.
  engine.WriteLine("isready");
  EXPECT_TRUE(engine.ReadUntilPrefix("readyok"));
}

TEST_F(UciTest, IsreadyIsAnsweredDuringASearch) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos");
  engine.WriteLine("go infinite");
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.5));
  // An infinite search never ends by itself: "readyok" comes while it runs.
  engine.WriteLine("isready");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntilPrefix("readyok", nullptr, 60, &seen));
  for (const std::string& l : seen) EXPECT_FALSE(IsBestMove(l)) << "the search ended by itself";
  engine.WriteLine("stop");
  std::string best = BestMove(engine, nullptr, 10);
  ExpectLegal(best);
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.5));
}

// An infinite search that has nothing more to find still waits for "stop".
TEST_F(UciTest, AnInfiniteSearchWaitsForStop) {
  const char* fen = "7k/5Q2/6K1/8/8/8/8/8 w - - 0 1";
  Engine engine;
  Handshake(engine);
  engine.WriteLine(std::string("position fen ") + fen);
  engine.WriteLine("go infinite");
  std::vector<std::string> seen;
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 1.5, &seen));
  engine.WriteLine("stop");
  std::string best = BestMove(engine, &seen, 10);
  bool mate_reported = std::any_of(seen.begin(), seen.end(), [](const std::string& l) {
    return l.find(" score mate 1 ") != std::string::npos;
  });
  EXPECT_TRUE(mate_reported);
  RefereeStart(fen);
  ExpectLegal(best);
  EXPECT_EQ(game_checkmate, GameOutcome()) << best;
}

TEST_F(UciTest, BadPositionsLeaveThePositionUnchanged) {
  const char* bad[] = {
      "position fen 8/8/8/8/8/8/8/K7 w - - 0 1",       // no black king
      "position fen kk6/8/8/8/8/8/8/K7 w - - 0 1",     // two black kings
      "position fen 4k2P/8/8/8/8/8/8/4K3 w - - 0 1",   // a pawn on the last rank
      "position fen 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",  // Black, not to move, in check
      "position fen rnbqkbn1/pppppppr/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // castling without the rook
      "position fen rnbqkbnr/pppppppp/8/8",                                     // cut short
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",               // no side to move
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e5",  // an illegal move
      "position startpos moves e2e4 e7e5 e1e3",
      "position startpos moves e2e4 nonsense",
      "position fen",
      "position",
      "position sideways",
  };
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves e2e4");
  for (const char* line : bad) {
    engine.WriteLine(line);
    std::string error;
    ASSERT_TRUE(engine.ReadUntilPrefix("info string error", &error, 10)) << line;
  }
  engine.WriteLine("go depth 2");
  std::string best = BestMove(engine);
  RefereePlay("e2e4");
  ExpectLegal(best);
}

// A front end that sends a new position without "stop" still gets exactly
// one move for its search, then the new position is searched.
TEST_F(UciTest, ExactlyOneBestMovePerGo) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos");
  engine.WriteLine("go infinite");
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.3));
  engine.WriteLine("position startpos moves d2d4");
  std::string first = BestMove(engine, nullptr, 10);
  ExpectLegal(first);
  engine.WriteLine("go depth 2");
  std::string second = BestMove(engine, nullptr, 30);
  RefereeStart();
  RefereePlay("d2d4");
  ExpectLegal(second);
  engine.WriteLine("stop");
  engine.WriteLine("ponderhit");
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.5)) << "a move without a search";
}

TEST_F(UciTest, OptionsAreSetAndUnknownOnesReported) {
  Engine engine;
  Handshake(engine);
  for (const char* line :
       {"setoption name Hash value 1", "setoption name Hash value 64", "setoption name Clear Hash",
        "setoption name OwnBook value false", "setoption name Move Overhead value 250",
        "setoption name Threads value 1", "setoption name UCI_AnalyseMode value true",
        "setoption name Selective value true"})
    engine.WriteLine(line);
  engine.WriteLine("setoption name Nonsense value 3");
  // Other options report on "info string" lines too (the new table's size,
  // and how long it took to set up), in their own time: the report looked
  // for is the one that names the unknown option.
  std::string reply;
  ASSERT_TRUE(engine.ReadUntilLine(
      [](const std::string& line) {
        return StartsWith(line, "info string") && line.find("Nonsense") != std::string::npos;
      },
      &reply, 60));
  engine.WriteLine("isready");
  ASSERT_TRUE(engine.ReadUntilPrefix("readyok"));
  engine.WriteLine("ucinewgame");
  engine.WriteLine("position startpos moves b1c3");
  engine.WriteLine("go depth 2");
  std::string best = BestMove(engine);
  RefereePlay("b1c3");
  ExpectLegal(best);
}

// A long game arrives whole with every position: four hundred moves of
// knights going out and back.
TEST_F(UciTest, ALongMoveListIsRead) {
  std::string moves;
  for (int i = 0; i < 100; i++) {
    moves += " b1c3 b8c6 c3b1 c6b8";
    for (const char* m : {"b1c3", "b8c6", "c3b1", "c6b8"}) RefereePlay(m);
  }
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves" + moves + " e2e4");
  engine.WriteLine("go depth 2");
  std::string best = BestMove(engine);
  RefereePlay("e2e4");
  ExpectLegal(best);
}

TEST_F(UciTest, NodeLimitsAndRootMoveLists) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos");
  engine.WriteLine("go nodes 20000");
  std::vector<std::string> seen;
  std::string best = BestMove(engine, &seen);
  ExpectLegal(best);
  RefereeStart();
  // One move given: that move is played.
  engine.WriteLine("go depth 3 searchmoves a2a3");
  best = BestMove(engine);
  EXPECT_EQ("a2a3", Word(best, "bestmove"));
  // Several: the best of them, each searched to the depth.
  engine.WriteLine("go depth 3 searchmoves a2a3 h2h3 e2e4 nonsense");
  best = BestMove(engine);
  std::string move = Word(best, "bestmove");
  EXPECT_TRUE(move == "a2a3" || move == "h2h3" || move == "e2e4") << best;
  // On a clock, too.
  engine.WriteLine("go wtime 3000 btime 3000 searchmoves g1f3 b1c3");
  best = BestMove(engine);
  move = Word(best, "bestmove");
  EXPECT_TRUE(move == "g1f3" || move == "b1c3") << best;
}

// A node limit holds to within a few thousand nodes: the nodes of the last
// report of the search.
TEST_F(UciTest, NodeLimitsHold) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves e2e4 e7e5 g1f3 b8c6");
  for (long long limit : {3000LL, 20000LL, 150000LL}) {
    engine.WriteLine("go nodes " + std::to_string(limit));
    std::vector<std::string> seen;
    std::string best = BestMove(engine, &seen);
    ASSERT_FALSE(best.empty());
    long long nodes = -1;
    for (const std::string& l : seen)
      if (StartsWith(l, "info depth ") && !Word(l, "nodes").empty()) nodes = std::stoll(Word(l, "nodes"));
    EXPECT_GE(nodes, limit) << "stopped short of " << limit;
    EXPECT_LE(nodes, limit + 3000) << "went past " << limit;
  }
}

// Numbers out of range and words not understood are answered, and the
// search that follows ends by itself with a legal move.
TEST_F(UciTest, BadGoArgumentsAreAnsweredAndTheSearchEnds) {
  const char* lines[] = {"go depth 0",
                         "go depth -1",
                         "go nodes -1",
                         "go mate -3",
                         "go banana",
                         "go depth abc",
                         "go movetime -5",
                         "go wtime -100 btime 5000",
                         "go movestogo 0 wtime 2000 btime 2000",
                         "go nodes"};
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves d2d4");
  for (const char* line : lines) {
    engine.WriteLine(line);
    std::vector<std::string> seen;
    std::string best = BestMove(engine, &seen, 10);
    ASSERT_FALSE(best.empty()) << line << ": no move without stop";
    bool said = std::any_of(seen.begin(), seen.end(),
                            [](const std::string& l) { return StartsWith(l, "info string error"); });
    EXPECT_TRUE(said) << line;
    RefereeStart();
    RefereePlay("d2d4");
    ExpectLegal(best);
  }
}

// Each bad value is answered with an error, and a number out of range is
// held at the end of the range it passed.  (The tables are never set to
// their largest size here: claiming a gigabyte takes long on a loaded
// machine.)
TEST_F(UciTest, BadOptionValuesAreAnswered) {
  struct Case {
    const char* line;
    const char* said;  // a part of the answer
  };
  const Case cases[] = {
      {"setoption name Hash value -5", "set to 1"},
      {"setoption name Hash value abc", "unchanged"},
      {"setoption name Hash", "unchanged"},
      {"setoption name Ponder value maybe", "unchanged"},
      {"setoption name Move Overhead value 9x", "unchanged"},
      {"setoption name Move Overhead value 99999", "set to 5000"},
      {"setoption name Move Overhead value 99999999999999999999", "set to 5000"},
      {"setoption name OwnBook value 2", "unchanged"},
      {"setoption name MultiPV value 0", "set to 1"},
      {"setoption name MultiPV value 99", "set to 32"},
  };
  Engine engine;
  Handshake(engine);
  for (const Case& c : cases) {
    engine.WriteLine(c.line);
    std::string said;
    ASSERT_TRUE(engine.ReadUntilPrefix("info string error", &said, 60)) << c.line;
    EXPECT_NE(std::string::npos, said.find(c.said)) << c.line << ": " << said;
  }
  engine.WriteLine("isready");
  ASSERT_TRUE(engine.ReadUntilPrefix("readyok", nullptr, 30));
  engine.WriteLine("position startpos");
  engine.WriteLine("go depth 3");
  ExpectLegal(BestMove(engine));
}

// An illegal move in a position: the program follows the game up to it and
// says so, instead of searching a board the front end never had.
TEST_F(UciTest, AnIllegalMoveEndsThePositionBeforeIt) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves d2d4");
  engine.WriteLine("position startpos moves e2e4 e7e5 e1e3 d7d5");
  std::string said;
  ASSERT_TRUE(engine.ReadUntilPrefix("info string error", &said, 10));
  EXPECT_NE(std::string::npos, said.find("e1e3")) << said;
  engine.WriteLine("go depth 3");
  std::string best = BestMove(engine);
  // White is to move after 1. e4 e5.
  RefereePlay("e2e4");
  RefereePlay("e7e5");
  ExpectLegal(best);
}

// A mated or stalemated side is told so, with the null move.
TEST_F(UciTest, MateOrStalemateOnTheBoardIsReported) {
  struct Case {
    const char* position;
    const char* go;
    const char* score;
  };
  const Case cases[] = {
      {"fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "info depth 0 score mate 0"},
      {"startpos moves f2f3 e7e5 g2g4 d8h4", "go wtime 1000 btime 1000", "info depth 0 score mate 0"},
      {"fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go movetime 500", "info depth 0 score cp 0"},
  };
  Engine engine;
  Handshake(engine);
  for (const Case& c : cases) {
    engine.WriteLine(std::string("position ") + c.position);
    engine.WriteLine(c.go);
    std::vector<std::string> seen;
    EXPECT_EQ("bestmove 0000", BestMove(engine, &seen)) << c.position;
    ASSERT_GE(seen.size(), 2u) << c.position;
    EXPECT_EQ(c.score, seen[seen.size() - 2]) << c.position;
  }
  // "go infinite" still waits for "stop".
  engine.WriteLine("go infinite");
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 0.5));
  engine.WriteLine("stop");
  EXPECT_EQ("bestmove 0000", BestMove(engine));
}

// "go ponder" with a depth: the search keeps to it, and after "ponderhit"
// the move follows without a "stop".
TEST_F(UciTest, PonderKeepsToItsDepth) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves e2e4 c7c5");
  engine.WriteLine("go ponder depth 3");
  std::vector<std::string> seen;
  EXPECT_FALSE(engine.ReadUntilLine(IsBestMove, nullptr, 1.0, &seen));
  engine.WriteLine("ponderhit");
  std::string best = BestMove(engine, &seen, 10);
  ASSERT_FALSE(best.empty());
  for (const std::string& l : seen)
    if (StartsWith(l, "info depth ")) {
      EXPECT_LE(std::stoi(Word(l, "depth")), 3) << l;
    }
  RefereePlay("e2e4");
  RefereePlay("c7c5");
  ExpectLegal(best);
}

// A search of a few seconds reports the table's use once a second.
TEST_F(UciTest, TheTablesUseIsReported) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves e2e4");
  engine.WriteLine("go movetime 2600");
  std::vector<std::string> seen;
  std::string best = BestMove(engine, &seen, 30);
  RefereePlay("e2e4");
  ExpectLegal(best);
  int reports = 0;
  for (const std::string& l : seen)
    if (!Word(l, "hashfull").empty()) {
      reports++;
      int permille = std::stoi(Word(l, "hashfull"));
      EXPECT_TRUE(permille >= 0 && permille <= 1000) << l;
    }
  EXPECT_GE(reports, 1);
  EXPECT_LE(reports, 3);
}

// The last moves before a time control: never more than the clock holds.
TEST_F(UciTest, MovesToGoOnTheClock) {
  Engine engine;
  Handshake(engine);
  long clock = 3000;
  std::string moves;
  for (int to_go = 3; to_go >= 1; to_go--) {
    engine.WriteLine("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
    double start = Seconds();
    engine.WriteLine("go wtime " + std::to_string(clock) + " btime " + std::to_string(clock) + " movestogo " +
                     std::to_string(to_go));
    std::string best = BestMove(engine, nullptr, 20);
    long used = static_cast<long>((Seconds() - start) * 1000);
    EXPECT_LT(used, clock) << to_go << " to go";
    clock -= used;
    ASSERT_TRUE(RefereePlay(Word(best, "bestmove"))) << best;
    moves += " ";
    moves += Word(best, "bestmove");
    std::vector<std::string> replies = RefereeMoves();
    ASSERT_FALSE(replies.empty());
    ASSERT_TRUE(RefereePlay(replies.front()));
    moves += " " + replies.front();
  }
}

// Mated or stalemated: nothing to play.
TEST_F(UciTest, NoLegalMoveGivesTheNullMove) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  engine.WriteLine("go depth 3");
  EXPECT_EQ("bestmove 0000", BestMove(engine));
  engine.WriteLine("position startpos moves f2f3 e7e5 g2g4 d8h4");
  engine.WriteLine("go wtime 1000 btime 1000");
  EXPECT_EQ("bestmove 0000", BestMove(engine));
}

TEST_F(UciTest, TheEndOfInputEndsTheProgramAfterItsMove) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("position startpos moves e2e4");
  engine.WriteLine("go depth 3");
  EXPECT_EQ(0, engine.Finish(30));
}

}  // namespace
