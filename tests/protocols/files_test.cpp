// The log and game files of a front end's session with its Log option on: a
// session that never begins a game (the handshake, options, quit, as a
// front end does when it looks for engines) leaves none; the first move or
// search creates them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "engine.h"

namespace {

struct Session {
  const char* name;
  std::vector<Step> steps;  // "quit" follows
  bool files;               // whether log.001 and game.001 remain
  const char* game;         // what game.001 begins with, when it remains
};

std::vector<Session> Sessions() {
  return {
      {"xboard handshake",
       {When("", "xboard\n"), When("", "protover 2\n"), When("feature done=1", "option Log=1\n"),
        When("", "ping 1\n"), When("pong 1", "")},
       false,
       ""},
      {"xboard new game only",
       {When("", "xboard\n"), When("", "protover 2\n"), When("feature done=1", "option Log=1\n"),
        When("", "new\n"), When("", "force\n"), When("", "ping 2\n"), When("pong 2", "")},
       false,
       ""},
      {"uci handshake and options",
       {When("", "uci\n"), When("uciok", "setoption name Log value true\n"),
        When("", "setoption name Hash value 16\n"), When("", "ucinewgame\n"), When("", "isready\n"),
        When("readyok", "")},
       false,
       ""},
      {"xboard move",
       {When("", "xboard\n"), When("", "protover 2\n"), When("feature done=1", "option Log=1\n"),
        When("", "new\n"), When("", "force\n"), When("", "usermove e2e4\n"), When("", "ping 3\n"),
        When("pong 3", "")},
       true,
       "        e4"},
      // The game is kept; the next one, never begun, leaves no second pair.
      {"xboard game then new",
       {When("", "xboard\n"), When("", "protover 2\n"), When("feature done=1", "option Log=1\n"),
        When("", "new\n"), When("", "force\n"), When("", "usermove d2d4\n"), When("", "new\n"),
        When("", "ping 4\n"), When("pong 4", "")},
       true,
       "        d4"},
      {"uci go",
       {When("", "uci\n"), When("uciok", "setoption name Log value true\n"), When("", "position startpos\n"),
        When("", "go depth 1\n"), When("bestmove", "")},
       true,
       ""},
  };
}

class ProtocolFiles : public ::testing::TestWithParam<Session> {};

TEST_P(ProtocolFiles, OnlyAGameLeavesFiles) {
  const Session& session = GetParam();
  Engine engine;
  ASSERT_EQ(engine.Play(session.steps, 0), "");
  engine.WriteLine("quit");
  EXPECT_EQ(engine.Finish(), 0);
  std::string game = engine.File("game.001");
  EXPECT_EQ(!engine.File("log.001").empty() || !game.empty(), session.files) << engine.output();
  std::string listing;
  for (const char* name : {"log.001", "game.001", "log.002", "game.002"})
    if (access((engine.folder() + "/" + name).c_str(), F_OK) == 0) listing += std::string(name) + " ";
  EXPECT_EQ(listing, session.files ? "log.001 game.001 " : "") << engine.output();
  EXPECT_EQ(game.compare(0, std::string(session.game).size(), session.game), 0) << game;
}

// How a failing case is shown.
void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

INSTANTIATE_TEST_SUITE_P(Sessions, ProtocolFiles, ::testing::ValuesIn(Sessions()), CaseName());

}  // namespace
