// The program behind an xboard front end (protocol version 2), driven
// through pipes: the handshake, a game on the clock, positions set up by
// FEN, pings answered in order, pondering on the predicted reply, analysis,
// taking moves back, claims, bad input, and signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/protocol.h"
#include "protocols/engine.h"

namespace {

bool IsMove(const std::string& line) { return StartsWith(line, "move "); }

// "1-0 {White mates}" and the like: a game's result with its reason.
bool IsResult(const std::string& line) { return line.find(" {") != std::string::npos; }

// "depth score time nodes line": the thinking output.
bool IsThinking(const std::string& line) {
  std::istringstream in(line);
  long depth, score, time, nodes;
  std::string first;
  return static_cast<bool>(in >> depth >> score >> time >> nodes >> first) && depth > 0 && time >= 0 &&
         nodes >= 0 && std::isdigit(static_cast<unsigned char>(line[0]));
}

// Every log the program wrote in its folder, one after the other.
std::string Logs(const Engine& engine) {
  std::string all;
  for (int id = 1; id < 20; id++) {
    char name[32];
    std::snprintf(name, sizeof name, "/log.%03d", id);
    std::ifstream file(engine.folder() + name);
    if (!file) continue;
    std::stringstream text;
    text << file.rdbuf();
    all += text.str();
  }
  return all;
}

// Waits until the program's logs hold `text`: what the log shows is the
// program's own account of what it is doing.
bool LogsShow(const Engine& engine, const std::string& text, double seconds) {
  for (double waited = 0; waited < seconds; waited += 0.05) {
    if (Logs(engine).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class XboardTest : public ::testing::Test {
 protected:
  void SetUp() override { RefereeStart(); }
  void TearDown() override { RefereeStart(); }
  // "xboard" and "protover 2", answered by the features; `features`, when
  // given, gets them, each " name=value ".
  static void Handshake(Engine& engine, std::string* features = nullptr) {
    std::vector<std::string> lines;
    ASSERT_TRUE(Greet(engine, "xboard", &lines));
    if (!features) return;
    for (const std::string& l : lines)
      if (StartsWith(l, "feature ")) *features += l.substr(7) + " ";
  }
  // A new game from `fen`, the program in force mode with a second a move.
  static void SetUpPosition(Engine& engine, const std::string& fen) {
    for (const char* line : {"new", "force", "st 1"}) engine.WriteLine(line);
    engine.WriteLine("setboard " + fen);
  }
  // The program's next move, checked and played on the referee's board.
  static std::string ExpectMove(Engine& engine, std::vector<std::string>* seen = nullptr,
                                double seconds = 60) {
    std::string line;
    if (!engine.ReadUntilLine(IsMove, &line, seconds, seen)) {
      ADD_FAILURE() << "no move";
      return "";
    }
    std::string move = line.substr(5);
    EXPECT_TRUE(RefereePlay(move)) << line;
    return move;
  }
  // A ping and its answer: every command before it has been obeyed.
  static void Sync(Engine& engine, int n, std::vector<std::string>* seen = nullptr) {
    engine.WriteLine("ping " + std::to_string(n));
    ASSERT_TRUE(engine.ReadUntilLine([&](const std::string& l) { return l == "pong " + std::to_string(n); },
                                     nullptr, 60, seen));
  }
};

TEST_F(XboardTest, TheHandshakeOffersTheFeatures) {
  Engine engine;
  std::string features;
  ASSERT_NO_FATAL_FAILURE(Handshake(engine, &features));
  for (const char* f : {" ping=1 ", " setboard=1 ", " usermove=1 ", " sigint=0 ", " sigterm=0 ",
                        " analyze=1 ", " colors=0 ", " time=1 ", " done=1 "})
    EXPECT_NE(std::string::npos, features.find(f)) << f;
  EXPECT_NE(std::string::npos, features.find(" myname=\"Pellik 8.22\" "));
  // What the front end says back about the features is taken silently.
  engine.WriteLine("accepted ping");
  engine.WriteLine("rejected pause");
  std::vector<std::string> after;
  Sync(engine, 1, &after);
  EXPECT_EQ(1u, after.size()) << after.front();
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

// The program plays Black on a ten-second clock; the referee plays White's
// moves (its first legal move each time).  Every answer legal, in time, with
// its thinking line first, and a ping after each move answered after it.
TEST_F(XboardTest, AGameOnTheClock) {
  Engine engine;
  Handshake(engine);
  for (const char* line : {"new", "random", "level 0 0:10 0", "post", "easy", "computer"})
    engine.WriteLine(line);
  long own = 10000, opponent = 10000;
  for (int move = 0; move < 12 && GameOutcome() == game_on; move++) {
    std::vector<std::string> legal = RefereeMoves();
    ASSERT_FALSE(legal.empty());
    std::string ours = legal[move % legal.size()];
    ASSERT_TRUE(RefereePlay(ours));
    if (GameOutcome() != game_on) break;
    engine.WriteLine("time " + std::to_string(own / 10));
    engine.WriteLine("otim " + std::to_string(opponent / 10));
    double start = Seconds();
    engine.WriteLine("usermove " + ours);
    engine.WriteLine("ping " + std::to_string(100 + move));
    std::vector<std::string> seen;
    std::string answer = ExpectMove(engine, &seen, own / 1000.0 + 10);
    long used = static_cast<long>((Seconds() - start) * 1000);
    ASSERT_FALSE(answer.empty());
    EXPECT_LT(used, own) << "lost on time at move " << move;
    own -= used;
    ASSERT_GT(own, 0);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), IsThinking)) << "no thinking output before the move";
    for (const std::string& l : seen) EXPECT_FALSE(StartsWith(l, "pong")) << "a pong before the move";
    std::string pong;
    ASSERT_TRUE(engine.ReadUntilPrefix("pong", &pong, 30));
    EXPECT_EQ("pong " + std::to_string(100 + move), pong);
  }
  engine.WriteLine("result * {stopped}");
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

TEST_F(XboardTest, TheProgramCanPlayWhite) {
  Engine engine;
  Handshake(engine);
  engine.WriteLine("new");
  engine.WriteLine("st 1");
  engine.WriteLine("go");
  ExpectMove(engine);
  std::vector<std::string> legal = RefereeMoves();
  ASSERT_TRUE(RefereePlay(legal.front()));
  engine.WriteLine("usermove " + legal.front());
  ExpectMove(engine);
}

// "st 0.5" is half a second a move, not a time rounded to nothing: it is
// taken without complaint, and the program moves by itself once it has
// thought for a good part of it.  (How close the search comes to the time
// is measured by scripts/match/movetime.py; the plan for a fixed time by
// ClockTest.)
TEST_F(XboardTest, AFixedTimeWithAFractionIsKept) {
  Engine engine;
  Handshake(engine);
  for (const char* line : {"new", "force", "st 0.5", "post", "usermove d2d4", "usermove d7d5"})
    engine.WriteLine(line);
  std::vector<std::string> before;
  Sync(engine, 1, &before);
  for (const std::string& l : before) EXPECT_FALSE(StartsWith(l, "Error")) << l;
  RefereePlay("d2d4");
  RefereePlay("d7d5");
  // Half a second read as no time at all would give a move at once; a slow
  // or loaded machine can only make the move come later.
  const auto start = std::chrono::steady_clock::now();
  engine.WriteLine("go");
  ExpectMove(engine);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(250));
}

// The tables' size and the options the features offer are taken from the
// front end; "." in an analysis is answered in the front end's form.
TEST_F(XboardTest, MemoryOptionsAndAnalysisProgress) {
  Engine engine;
  std::string features;
  ASSERT_NO_FATAL_FAILURE(Handshake(engine, &features));
  for (const char* f :
       {" memory=1 ", " option=\"Hash -spin ", " option=\"Ponder -check ", " option=\"OwnBook -check ",
        " option=\"Selective -check 0\"", " option=\"Tuned -check 0\"", " option=\"Log -check 0\"",
        " option=\"Log Folder -path .\"", " option=\"Log Limit -spin 4096 1 "})
    EXPECT_NE(std::string::npos, features.find(f)) << f;
  for (const char* line : {"memory 8", "option Hash=4", "option Ponder=0", "option OwnBook=0",
                           "option Selective=1", "option Tuned=1", "new", "force"})
    engine.WriteLine(line);
  std::vector<std::string> after;
  Sync(engine, 1, &after);
  for (const std::string& l : after) EXPECT_FALSE(StartsWith(l, "Error")) << l;
  engine.WriteLine("analyze");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  engine.WriteLine(".");
  std::string stat;
  ASSERT_TRUE(engine.ReadUntilPrefix("stat01: ", &stat, 10));
  std::istringstream in(stat.substr(8));
  long time = -1, nodes = -1, depth = -1, left = -1, total = -1;
  std::string move;
  ASSERT_TRUE(static_cast<bool>(in >> time >> nodes >> depth >> left >> total >> move)) << stat;
  EXPECT_EQ(20, total) << stat;
  EXPECT_TRUE(left >= 0 && left <= total) << stat;
  EXPECT_GE(depth, 1) << stat;
  engine.WriteLine("exit");
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

// Started as "pellik xboard" the program waits for the front end's own
// greeting and offers its features once.
TEST_F(XboardTest, TheModeCanBeChosenOnTheCommandLine) {
  Engine engine({"xboard"});
  engine.WriteLine("xboard");
  engine.WriteLine("protover 2");
  std::vector<std::string> lines;
  ASSERT_TRUE(engine.ReadUntilPrefix("feature done=1", nullptr, 60, &lines));
  Sync(engine, 1, &lines);
  int done = 0;
  for (const std::string& l : lines) {
    done += l == "feature done=1";
    EXPECT_FALSE(StartsWith(l, "White(")) << "a console prompt";
  }
  EXPECT_EQ(1, done);
}

TEST_F(XboardTest, APositionGivenByFenAndMoves) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  Engine engine;
  Handshake(engine);
  SetUpPosition(engine, fen);
  engine.WriteLine("usermove e1g1");
  engine.WriteLine("usermove a6e2");
  engine.WriteLine("go");
  RefereeStart(fen);
  ASSERT_TRUE(RefereePlay("e1g1"));
  ASSERT_TRUE(RefereePlay("a6e2"));
  ExpectMove(engine);
}

TEST_F(XboardTest, BadInputIsAnsweredAndChangesNothing) {
  Engine engine;
  Handshake(engine);
  for (const char* line : {"new", "force", "st 1", "usermove e2e4"}) engine.WriteLine(line);
  RefereePlay("e2e4");
  struct Case {
    const char* line;
    const char* answer;
  };
  const Case cases[] = {
      {"usermove e2e4", "Illegal move: e2e4"},
      {"usermove e7e4", "Illegal move: e7e4"},
      {"usermove", "Illegal move: "},
      {"e9e5", "Error (unknown command): e9e5"},
      {"foo", "Error (unknown command): foo"},
      {"setboard 8/8/8/8/8/8/8/K7 w - - 0 1", "tellusererror Illegal position: no black king"},
      {"setboard k7/8/8/8/8/8/8/KK6 w - - 0 1", "tellusererror Illegal position: more than one white king"},
      {"setboard 4k3/8/8/8/8/8/8/4K2p b - - 0 1", "tellusererror Illegal position: a pawn on the first"},
      {"setboard 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
       "tellusererror Illegal position: the side not to move is in check"},
      {"setboard 4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", "tellusererror Illegal position: castling right K"},
      {"setboard rnbqkbnr/pppppppp", "tellusererror Illegal position: the position ends too soon"},
      {"setboard", "tellusererror Illegal position"},
      {"level x", "Error (bad level)"},
      {"st 0", "Error (bad time): st 0"},
      {"st -5", "Error (bad time): st -5"},
      {"st abc", "Error (bad time): st abc"},
      {"time abc", "Error (bad time): time abc"},
      {"otim 12x", "Error (bad time): otim 12x"},
      {"sd 0", "Error (bad depth): sd 0"},
      {"sd -1", "Error (bad depth): sd -1"},
      {"memory abc", "Error (bad memory size): memory abc"},
      {"option Hash=abc", "Error (bad option value): option Hash=abc"},
      {"option Nonsense=1", "Error (unknown option): option Nonsense=1"},
      {"variant suicide", "Error (unsupported variant): suicide"},
      {"undo", ""},
      {"undo", "Error (no move to take back): undo"},
  };
  for (const Case& c : cases) {
    engine.WriteLine(c.line);
    if (!c.answer[0]) continue;
    std::string answer;
    ASSERT_TRUE(engine.ReadUntilLine([&](const std::string& l) { return !l.empty(); }, &answer, 10))
        << c.line;
    EXPECT_TRUE(StartsWith(answer, c.answer)) << c.line << " gave " << answer;
  }
  // "undo" took e2e4 back: White is to move in the initial position.
  RefereeStart();
  engine.WriteLine("go");
  ExpectMove(engine);
}

// With pondering on, the program thinks about the reply it expects; when
// that reply comes ("hint" names it) the search already running answers.
TEST_F(XboardTest, PonderingOnThePredictedReply) {
  Engine engine;
  Handshake(engine);
  for (const char* line :
       {"option Log=1", "new", "hard", "level 0 1 0", "time 6000", "otim 6000", "usermove e2e4"})
    engine.WriteLine(line);
  RefereePlay("e2e4");
  ExpectMove(engine);
  // While it ponders: a ping is answered at once, and so is "hint".
  Sync(engine, 1);
  engine.WriteLine("hint");
  std::string hint;
  ASSERT_TRUE(engine.ReadUntilPrefix("Hint: ", &hint, 10));
  std::string predicted = hint.substr(6);
  ASSERT_TRUE(RefereePlay(predicted)) << hint;
  // The reply goes in once the ponder search on it is under way.
  ASSERT_TRUE(LogsShow(engine, "[pondering]", 20));
  engine.WriteLine("time 5800");
  engine.WriteLine("otim 5800");
  engine.WriteLine("usermove " + predicted);
  ExpectMove(engine);
  // Another reply than the predicted one stops the ponder search, which
  // then answers the move played.
  Sync(engine, 2);
  engine.WriteLine("hint");
  ASSERT_TRUE(engine.ReadUntilPrefix("Hint: ", &hint, 10));
  std::vector<std::string> legal = RefereeMoves();
  std::string other = legal.front() == hint.substr(6) ? legal.back() : legal.front();
  ASSERT_TRUE(RefereePlay(other));
  engine.WriteLine("usermove " + other);
  ExpectMove(engine);
}

// A forced move leaves no line to ponder on: the program first searches
// briefly for the reply it expects.  A ping and a hint that wait behind its
// move are answered: the ping at once, the hint as soon as that search
// names the reply.
TEST_F(XboardTest, AHintWhileItLooksForAMoveToPonderOn) {
  Engine engine;
  Handshake(engine);
  for (const char* line : {"new", "hard", "level 0 1 0", "time 6000", "otim 6000", "usermove e2e4"})
    engine.WriteLine(line);
  RefereePlay("e2e4");
  ExpectMove(engine);
  // White to move with one legal move, Kxb2, and Black's king and pawn left.
  const std::string forced = "k7/7p/8/8/8/8/1r6/K7 w - - 0 30";
  RefereeStart(forced);
  engine.Write("force\nsetboard " + forced + "\ntime 5900\notim 5900\ngo\nping 1\nhint\n");
  EXPECT_EQ("a1b2", ExpectMove(engine));
  std::vector<std::string> seen;
  std::string hint;
  ASSERT_TRUE(engine.ReadUntilPrefix("Hint: ", &hint, 20, &seen)) << "no hint";
  EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), "pong 1"));
  EXPECT_TRUE(RefereePlay(hint.substr(6))) << hint;
  Sync(engine, 2);
}

TEST_F(XboardTest, AnalysisFollowsThePosition) {
  Engine engine;
  Handshake(engine);
  for (const char* line : {"new", "force", "post", "analyze"}) engine.WriteLine(line);
  std::string line;
  ASSERT_TRUE(engine.ReadUntilLine(IsThinking, &line, 20));
  // A ping while analysing is answered at once.
  Sync(engine, 1);
  engine.WriteLine("usermove e2e4");
  RefereePlay("e2e4");
  // The analysis starts again on the new position: its lines are for Black.
  Sync(engine, 2);
  ASSERT_TRUE(engine.ReadUntilLine(IsThinking, &line, 20));
  std::istringstream fields(line);
  std::string depth, score, time, nodes, first_move;
  fields >> depth >> score >> time >> nodes >> first_move;
  EXPECT_NE(0u, ProtocolParseMove(first_move.c_str())) << line;
  engine.WriteLine("undo");
  engine.WriteLine("exit");
  Sync(engine, 3);
  // After "exit" the analysis has stopped.
  EXPECT_TRUE(engine.Quiet(0.7));
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

TEST_F(XboardTest, MovesAreTakenBack) {
  Engine engine;
  Handshake(engine);
  for (const char* line :
       {"new", "force", "usermove e2e4", "usermove e7e5", "usermove g1f3", "usermove b8c6", "remove"})
    engine.WriteLine(line);
  // White to move again after 1. e4 e5.
  engine.WriteLine("usermove d2d4");
  engine.WriteLine("undo");
  engine.WriteLine("undo");
  engine.WriteLine("usermove c7c5");
  std::vector<std::string> seen;
  Sync(engine, 1, &seen);
  for (const std::string& l : seen) EXPECT_EQ(std::string::npos, l.find("Illegal")) << l;
  RefereePlay("e2e4");
  RefereePlay("c7c5");
  engine.WriteLine("st 1");
  engine.WriteLine("go");
  ExpectMove(engine);
}

TEST_F(XboardTest, TheProgramClaimsTheResultOfItsMove) {
  struct Case {
    const char* fen;
    const char* result;
  };
  const Case cases[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", "1-0 {White mates}"},
      {"8/8/8/8/8/6k1/5q2/7K b - - 0 1", "0-1 {Black mates}"},
      // Taking the pawn that checks leaves king against king.
      {"8/8/8/8/8/8/1p6/K5k1 w - - 0 1", "1/2-1/2 {Insufficient material}"},
  };
  for (const Case& c : cases) {
    Engine engine;
    Handshake(engine);
    SetUpPosition(engine, c.fen);
    engine.WriteLine("go");
    RefereeStart(c.fen);
    ExpectMove(engine);
    std::string result;
    ASSERT_TRUE(engine.ReadUntilLine(IsResult, &result, 10)) << c.fen;
    EXPECT_EQ(c.result, result) << c.fen;
    // The game is over: no more moves, also when it is the program's turn.
    engine.WriteLine("go");
    EXPECT_FALSE(engine.ReadUntilLine(IsMove, nullptr, 0.5));
  }
}

// Told to move where it has no move and is not in check, the program claims
// the draw and plays nothing.
TEST_F(XboardTest, AStalemateAtTheRootIsClaimedAsADraw) {
  Engine engine;
  Handshake(engine);
  SetUpPosition(engine, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  engine.WriteLine("go");
  std::string result;
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.ReadUntilLine(IsResult, &result, 10, &seen));
  EXPECT_EQ("1/2-1/2 {Stalemate}", result);
  for (const std::string& l : seen) EXPECT_FALSE(IsMove(l)) << l;
  EXPECT_FALSE(engine.ReadUntilLine(IsMove, nullptr, 0.5));
}

TEST_F(XboardTest, AResultStopsTheSearchWithoutAMove) {
  Engine engine;
  Handshake(engine);
  // A long game: the first move would take many seconds.
  for (const char* line : {"new", "level 0 60 0", "time 360000", "otim 360000", "usermove e2e4"})
    engine.WriteLine(line);
  EXPECT_FALSE(engine.ReadUntilLine(IsMove, nullptr, 0.5));
  engine.WriteLine("result 1-0 {Black resigns}");
  std::vector<std::string> seen;
  Sync(engine, 1, &seen);
  for (const std::string& l : seen) EXPECT_FALSE(IsMove(l)) << l;
}

TEST_F(XboardTest, MoveNow) {
  Engine engine;
  Handshake(engine);
  for (const char* line : {"new", "level 0 60 0", "time 360000", "otim 360000", "usermove d2d4"})
    engine.WriteLine(line);
  RefereePlay("d2d4");
  EXPECT_FALSE(engine.ReadUntilLine(IsMove, nullptr, 0.5));
  // An hour on the clock plans about two minutes for this move: a move
  // within one minute is the answer to "?".
  engine.WriteLine("?");
  ExpectMove(engine, nullptr, 60);
}

TEST_F(XboardTest, InterruptSignalsDoNotEndTheProgram) {
  Engine engine;
  Handshake(engine);
  for (const char* line : {"new", "force", "st 2", "go"}) engine.WriteLine(line);
  EXPECT_FALSE(engine.ReadUntilLine(IsMove, nullptr, 0.3));
  engine.Signal(SIGINT);
  engine.Signal(SIGTERM);
  ExpectMove(engine, nullptr, 20);
  engine.Signal(SIGINT);
  engine.Signal(SIGTERM);
  Sync(engine, 1);
  EXPECT_TRUE(engine.Alive());
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

// Server mode is the console's own: SIGINT, which xboard's first protocol
// sends while the program thinks, must not end it either.
TEST_F(XboardTest, ServerModeIgnoresInterrupts) {
  Engine engine;
  engine.WriteLine("ics");
  std::string chess;
  // Announced on the line of the console's first prompt.
  ASSERT_TRUE(engine.ReadUntilLine(
      [](const std::string& l) { return l.size() >= 5 && l.compare(l.size() - 5, 5, "Chess") == 0; }, &chess,
      30));
  engine.Signal(SIGINT);
  engine.WriteLine("sd 3");
  engine.WriteLine("e2e4");
  ASSERT_TRUE(engine.ReadUntilLine([](const std::string& l) { return l.find(". ... ") != std::string::npos; },
                                   nullptr, 30));
  engine.Signal(SIGINT);
  EXPECT_TRUE(engine.Alive());
  engine.WriteLine("quit");
  EXPECT_EQ(0, engine.Finish(10));
}

// The console is left as it was: a move typed at the prompt is answered in
// the console's own words.
TEST_F(XboardTest, TheConsoleIsUnchanged) {
  Engine engine;
  engine.WriteLine("sd 2");
  engine.WriteLine("e4");
  ASSERT_TRUE(engine.ReadUntilLine(
      [](const std::string& l) { return l.find("Black(1): ") != std::string::npos; }, nullptr, 30));
  // "x" and "u" are no abbreviations of the front ends' words.
  engine.WriteLine("x");
  engine.WriteLine("u");
  std::vector<std::string> seen;
  engine.WriteLine("quit");
  ASSERT_TRUE(engine.ReadUntilLine(
      [](const std::string& l) { return l.find("execution complete.") != std::string::npos; }, nullptr, 30,
      &seen));
  int refusals = 0;
  for (const std::string& l : seen) refusals += l.find("illegal move.") != std::string::npos;
  EXPECT_EQ(2, refusals);
  EXPECT_EQ(0, engine.Finish(10));
}

}  // namespace
