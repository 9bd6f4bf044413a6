// A log never fills the disk: past the limit a game's log may take (a few
// megabytes unless set), one line says so and nothing more is logged for
// that game, while the game goes on and its game file stays complete; the
// next game's log starts afresh.  The same at the console ("log limit kB")
// and behind a front end (the Log Limit option).  And the console's own
// switch for its files, "log files on|off".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "common/child.h"

namespace {

constexpr const char* CLOSING = "the log has reached its limit of ";

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The most one write adds to the log past its limit: a line of the search
// or of the front end, far below this.
constexpr std::size_t ONE_WRITE = 4096;

// A game at the console, at a search depth that logs a few kilobytes a
// move: the settings, then `moves` moves of White, each typed once the
// program has replied, then `after`.  Its output.
struct Console {
  Child program{std::vector<std::string>{}};
  std::string output;
  std::string Read(const std::string& name) const { return program.File(name); }
};

void PlayConsole(Console& console, const std::string& settings, int moves, const std::string& after = "") {
  const char* const own[] = {"a3", "h3", "b3", "g3"};
  std::vector<Step> steps = {When("", "ponder off\n" + settings + "sd 6\n")};
  for (int i = 0; i < moves; i++)
    steps.push_back(When(i == 0 ? "search depth set to 6." : "White(" + std::to_string(i + 1) + "): ",
                         std::string(own[i]) + "\n"));
  steps.push_back(When("White(" + std::to_string(moves + 1) + "): ", after));
  EXPECT_EQ(console.program.Play(steps, console.program.size()), "") << console.program.output();
}

int Finish(Console& console) {
  console.program.WriteLine("quit");
  int status = console.program.Finish(30);
  console.output = console.program.output();
  return status;
}

TEST(ConsoleLogLimit, TheLogStopsAtItsLimitAndTheGameGoesOn) {
  Console console;
  // A bad value leaves the limit as it was.
  PlayConsole(console, "log limit 2\nlog limit x\nlog limit -3\nlog limit\n", 4);
  EXPECT_EQ(Finish(console), 0) << console.output;
  EXPECT_NE(console.output.find("log limit set to 2 kB a game."), std::string::npos) << console.output;
  std::size_t usage = 0;
  for (std::size_t at = 0; (at = console.output.find("usage:  log limit kB", at)) != std::string::npos; at++)
    usage++;
  EXPECT_EQ(usage, 3u) << console.output;
  std::string log = console.Read("log.001");
  EXPECT_TRUE(EndsWith(log, std::string(CLOSING) + "2 kB for this game; nothing more is logged.\n")) << log;
  EXPECT_LE(log.size(), 2048 + ONE_WRITE);
  // The game went on to its end: four moves each, all in the game file.
  EXPECT_EQ(Words(console.Read("game.001")).size(), 8u) << console.Read("game.001");
  EXPECT_NE(console.output.find("execution complete."), std::string::npos);
}

TEST(ConsoleLogLimit, TheNextGameLogsAfresh) {
  Console console;
  PlayConsole(console, "log limit 2\n", 4, "new\n");
  PlayConsole(console, "", 1);
  EXPECT_EQ(Finish(console), 0) << console.output;
  EXPECT_NE(console.Read("log.001").find(CLOSING), std::string::npos);
  // The second game's log holds its own game from its start.
  std::string second = console.Read("log.002");
  EXPECT_NE(second.find("White(1): a3"), std::string::npos) << second;
  EXPECT_LE(second.size(), 2048 + ONE_WRITE);
  EXPECT_EQ(Words(console.Read("game.001")).size(), 8u) << console.Read("game.001");
  EXPECT_EQ(Words(console.Read("game.002")).size(), 2u) << console.Read("game.002");
}

TEST(ConsoleLogLimit, NoLimitWhenSetToZero) {
  Console console;
  PlayConsole(console, "log limit 0\n", 4);
  EXPECT_EQ(Finish(console), 0);
  EXPECT_NE(console.output.find("log limit off."), std::string::npos) << console.output;
  std::string log = console.Read("log.001");
  EXPECT_GT(log.size(), 2048 + ONE_WRITE);
  EXPECT_EQ(log.find(CLOSING), std::string::npos);
}

// "log files off": no log or game file from then on, "new" included; the
// empty pair of the start is removed and the game is still listed.  In
// server mode too, set from the command line.  "log files on" gives the
// next game its files again.
std::vector<std::string> Entries(const Child& program) {
  std::vector<std::string> names;
  for (const char* kind : {"log", "game"})
    for (int id = 1; id <= 3; id++) {
      char name[16];
      std::snprintf(name, sizeof name, "%s.%03d", kind, id);
      if (!program.File(name).empty() || access((program.folder() + "/" + name).c_str(), F_OK) == 0)
        names.push_back(name);
    }
  return names;
}

TEST(ConsoleLogFiles, OffKeepsNoFilesAndTheGame) {
  Console console;
  PlayConsole(console, "log files maybe\nlog files off\n", 2, "new\n");
  PlayConsole(console, "", 1, "history\n");
  ASSERT_TRUE(console.program.ReadUntilText("  1  a3", 30)) << console.program.output();
  EXPECT_EQ(Finish(console), 0);
  EXPECT_NE(console.output.find("usage:  log files on|off"), std::string::npos) << console.output;
  EXPECT_NE(console.output.find("no log or game files from now on."), std::string::npos);
  EXPECT_EQ(console.output.find("log numbers"), std::string::npos);
  EXPECT_EQ(Entries(console.program), std::vector<std::string>{});
}

TEST(ConsoleLogFiles, OffInServerModeFromTheCommandLine) {
  Child program(std::vector<std::string>{"ics", "log=files;off"});
  std::vector<Step> steps = {When("", "sd 4\n"),       When("", "a2a3\n"), When("1. ... ", "h2h3\n"),
                             When("2. ... ", "new\n"), When("", "sd 4\n"), When("", "b2b3\n"),
                             When("1. ... ", "quit\n")};
  EXPECT_EQ(program.Play(steps, 0), "") << program.output();
  EXPECT_EQ(program.Finish(30), 0);
  EXPECT_EQ(Entries(program), std::vector<std::string>{});
}

TEST(ConsoleLogFiles, OnAgainFromTheNextGame) {
  Console console;
  PlayConsole(console, "log files off\n", 1, "log files on\n");
  PlayConsole(console, "new\n", 1);
  EXPECT_EQ(Finish(console), 0);
  EXPECT_NE(console.output.find("log and game files from the next game on."), std::string::npos);
  std::vector<std::string> names = Entries(console.program);
  ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
  EXPECT_EQ(Words(console.Read(names[1])).size(), 2u) << names[1];
}

// Behind a front end: the limit set by its option, in kilobytes.
struct FrontEndCase {
  const char* name;
  bool uci;
};
void PrintTo(const FrontEndCase& c, std::ostream* out) { *out << c.name; }

class FrontEndLogLimit : public ::testing::TestWithParam<FrontEndCase> {};

// Two games of four moves of the front end, the program searching to depth
// 5 after each; the limit is one kilobyte.
TEST_P(FrontEndLogLimit, TheLogStopsAtItsLimitAndTheNextGameLogsAfresh) {
  const bool uci = GetParam().uci;
  Launch launch;
  launch.errors = ErrorOutput::discarded;
  Child engine(std::vector<std::string>{uci ? "uci" : "xboard"}, {}, launch);
  const char* const own[] = {"a2a3", "h2h3", "b2b3", "g2g3"};
  if (uci) {
    engine.WriteLine("uci");
    ASSERT_TRUE(engine.ReadUntilPrefix("uciok", nullptr, 30));
    // Out of range: held at the nearest bound, and said so.
    engine.WriteLine("setoption name Log Limit value 0");
    ASSERT_TRUE(engine.ReadUntilPrefix("info string error: Log Limit 0 is out of range 1 to ", nullptr, 30));
    for (const char* line : {"setoption name Log value true", "setoption name Log Limit value 1"})
      engine.WriteLine(line);
  } else {
    engine.WriteLine("xboard");
    engine.WriteLine("protover 2");
    ASSERT_TRUE(engine.ReadUntilPrefix("feature done=1", nullptr, 30));
    engine.WriteLine("option Log Limit=0");
    ASSERT_TRUE(engine.ReadUntilPrefix("Error (bad option value): option Log Limit=0", nullptr, 30));
    for (const char* line : {"option Log=1", "option Log Limit=1"}) engine.WriteLine(line);
  }
  std::vector<std::string> replies[2];
  for (int game = 0; game < 2; game++) {
    std::string moves;
    if (uci)
      engine.WriteLine("ucinewgame");
    else
      for (const char* line : {"new", "sd 5"}) engine.WriteLine(line);
    for (int i = 0; i < (game == 0 ? 4 : 1); i++) {
      std::string line;
      if (uci) {
        moves += std::string(" ") + own[i];
        engine.WriteLine("position startpos moves" + moves);
        engine.WriteLine("go depth 5");
        ASSERT_TRUE(engine.ReadUntilPrefix("bestmove ", &line, 30));
        std::string reply = line.substr(9, line.find(' ', 9) - 9);
        moves += " " + reply;
        replies[game].push_back(reply);
      } else {
        engine.WriteLine(std::string("usermove ") + own[i]);
        ASSERT_TRUE(engine.ReadUntilPrefix("move ", &line, 30));
        replies[game].push_back(line.substr(5));
      }
    }
  }
  engine.WriteLine(uci ? "isready" : "ping 1");
  ASSERT_TRUE(engine.ReadUntilPrefix(uci ? "readyok" : "pong 1", nullptr, 30));
  engine.WriteLine("quit");
  EXPECT_EQ(engine.Finish(30), 0);
  std::string first = engine.File("log.001");
  EXPECT_TRUE(EndsWith(first, std::string(CLOSING) + "1 kB for this game; nothing more is logged.\n"))
      << first;
  EXPECT_LE(first.size(), 1024 + ONE_WRITE);
  // The program's last reply of the first game came after the log ended.
  EXPECT_EQ(first.find("> " + std::string(uci ? "bestmove " : "move ") + replies[0].back()),
            std::string::npos)
      << first;
  // The game file holds the whole first game (UCI's last reply is not
  // played until the front end sends it back).
  EXPECT_EQ(Words(engine.File("game.001")).size(), uci ? 7u : 8u) << engine.File("game.001");
  // The second game's log begins with its own first line.
  std::string second = engine.File("log.002");
  EXPECT_EQ(second.rfind(uci ? "< position startpos moves a2a3" : "< usermove a2a3", 0), 0u) << second;
  EXPECT_EQ(Words(engine.File("game.002")).size(), uci ? 1u : 2u) << engine.File("game.002");
}

INSTANTIATE_TEST_SUITE_P(Protocols, FrontEndLogLimit,
                         ::testing::Values(FrontEndCase{"uci", true}, FrontEndCase{"xboard", false}),
                         CaseName());

}  // namespace
