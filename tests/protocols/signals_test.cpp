// Signals behind a front end.  In UCI, SIGINT (a person's Ctrl-C) and
// SIGTERM (a front end giving up) end the program; xboard asks to ignore
// both (the features sigint=0 and sigterm=0), and a signal the front end
// does not let it ignore ("rejected sigint", "rejected sigterm") ends it.
// Whenever the program ends so, it ends as "quit" ends it, with its game
// file and log (the Log option on) complete, whether it was waiting or
// searching.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "engine.h"

namespace {

struct SignalCase {
  const char* name;
  const char* protocol;  // "uci" or "xboard"
  std::vector<std::string> lines;
  const char* ready;  // a line beginning so is awaited before the signal ("" for none)
  int signal;
  bool ends;
};

std::vector<SignalCase> SignalCases() {
  const std::vector<std::string> uci_game = {"position startpos moves e2e4 e7e5", "go depth 1"};
  const std::vector<std::string> uci_search = {"position startpos moves e2e4 e7e5", "go infinite"};
  auto xboard = [](const char* answer, const char* feature) {
    return std::vector<std::string>{
        std::string(answer) + " " + feature, "new", "usermove e2e4", "force", "usermove e7e5", "st 30", "go"};
  };
  auto waiting = [](std::vector<std::string> lines) {
    lines.pop_back();
    lines.push_back("ping 7");
    return lines;
  };
  return {
      {"uci SIGINT while waiting", "uci", uci_game, "bestmove", SIGINT, true},
      {"uci SIGTERM while waiting", "uci", uci_game, "bestmove", SIGTERM, true},
      {"uci SIGINT while searching", "uci", uci_search, "info depth 4", SIGINT, true},
      {"uci SIGTERM while searching", "uci", uci_search, "info depth 4", SIGTERM, true},
      {"xboard rejected sigterm, searching", "xboard", xboard("rejected", "sigterm"), "", SIGTERM, true},
      {"xboard rejected sigint, searching", "xboard", xboard("rejected", "sigint"), "", SIGINT, true},
      {"xboard rejected sigterm, waiting", "xboard", waiting(xboard("rejected", "sigterm")), "pong 7",
       SIGTERM, true},
      // Only the signal the front end named.
      {"xboard rejected sigint, SIGTERM", "xboard", xboard("rejected", "sigint"), "", SIGTERM, false},
      {"xboard accepted sigterm", "xboard", xboard("accepted", "sigterm"), "", SIGTERM, false},
      {"xboard accepted sigint", "xboard", xboard("accepted", "sigint"), "", SIGINT, false},
  };
}

class ProtocolSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ProtocolSignals, EndTheProgramOnlyWhereTheProtocolSays) {
  const SignalCase& c = GetParam();
  Engine engine;
  ASSERT_TRUE(Greet(engine, c.protocol));
  engine.WriteLine(std::string(c.protocol) == "uci" ? "setoption name Log value true" : "option Log=1");
  for (const std::string& line : c.lines) engine.WriteLine(line);
  if (c.ready[0]) {
    ASSERT_TRUE(engine.ReadUntilPrefix(c.ready, nullptr, 60));
  } else {
    // The program's search of 30 seconds has begun.
    engine.Pause(0.5);
  }
  engine.Signal(c.signal);
  if (c.ends) {
    std::vector<std::string> after;
    // It ends by itself, and no move follows the signal.
    EXPECT_FALSE(engine.ReadUntilLine([](const std::string&) { return false; }, nullptr, 10, &after));
    EXPECT_FALSE(engine.output_open());
    EXPECT_EQ(0, engine.Finish(5));
    for (const std::string& line : after) {
      EXPECT_FALSE(StartsWith(line, "bestmove") || StartsWith(line, "move ")) << line;
    }
    // The game file holds the game, and the log says the program ended.
    EXPECT_EQ("        e4        e5 ", engine.File("game.001"));
    std::string log = engine.File("log.001");
    EXPECT_NE(std::string::npos, log.find("execution complete.")) << log;
  } else {
    engine.Pause(0.3);
    EXPECT_TRUE(engine.Alive());
    engine.WriteLine("?");
    ASSERT_TRUE(engine.ReadUntilPrefix("move ", nullptr, 30));
    engine.WriteLine("ping 8");
    EXPECT_TRUE(engine.ReadUntilPrefix("pong 8", nullptr, 30));
    engine.WriteLine("quit");
    EXPECT_EQ(0, engine.Finish(20));
  }
}

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolSignals, ::testing::ValuesIn(SignalCases()), CaseName());

}  // namespace
