// scripts/match/selfplay.py: the Elo figures of a score; two games at a
// fixed depth between two copies of the program, each opening with both
// colours, written as PGN with each side's settings and judged by the rules;
// a program that plays an illegal move, dies, hangs or oversteps its clock
// loses its games as abnormal ends and never hangs the run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "common/child.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& name) {
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the runner with `options`; its output goes to `output`, its exit status is returned.
int Play(const std::string& options, std::string* output) {
  const std::string command =
      "python3 '" PELLIK_SOURCE_DIR "/scripts/match/selfplay.py' " + options + " </dev/null 2>&1";
  output->clear();
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HavePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

const std::string program = "'" PELLIK_BINARY " uci'";

// The value of each tag `name` of a PGN text, in order.
std::vector<std::string> Tags(const std::string& pgn, const std::string& name) {
  std::vector<std::string> values;
  const std::regex tag("\\[" + name + " \"([^\"]*)\"\\]");
  for (auto it = std::sregex_iterator(pgn.begin(), pgn.end(), tag); it != std::sregex_iterator(); ++it)
    values.push_back((*it)[1]);
  return values;
}

// A 60% score over 100 games is +70.4 Elo (400 log10 1.5); the trinomial
// variance of a game then is 0.24, so the 95% interval of the score is
// 0.6 -/+ 1.96 sqrt(0.24/100), from 0.504 to 0.696: +2.8 to +143.9 Elo.
// Draws narrow the interval of the same score: 50-30-20 gives a variance of
// 0.19, the score 0.515 to 0.685, +10.1 to +135.3 Elo.
TEST(SelfPlay, EloAndItsIntervalOfAScore) {
  if (!HavePython()) GTEST_SKIP() << "python3 not installed";
  struct Case {
    const char* score;
    const char* figures;
  };
  const Case cases[] = {
      {"60 40 0", "Elo +70.4 +/- 70.6 (95%: +2.8 .. +143.9)"},
      {"40 60 0", "Elo -70.4 +/- 70.6 (95%: -143.9 .. -2.8)"},
      {"50 30 20", "Elo +70.4 +/- 62.6 (95%: +10.1 .. +135.3)"},
      {"30 30 40", "Elo +0.0 +/- 53.2 (95%: -53.2 .. +53.2)"},
      {"0 0 10", "Elo +0.0"},
  };
  for (const Case& c : cases) {
    std::string output;
    ASSERT_EQ(Play(std::string("--elo ") + c.score, &output), 0) << output;
    EXPECT_NE(output.find(c.figures), std::string::npos) << c.score << ":\n" << output;
  }
  std::string output;
  EXPECT_NE(Play("--elo 1 -1 0", &output), 0) << output;
}

TEST(SelfPlay, TwoCopiesPlayAnOpeningWithBothColoursAndEveryGameIsWritten) {
  if (!HavePython()) GTEST_SKIP() << "python3 not installed";
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::string output;
  const int status =
      Play("--a " + program + " --a-option 'Move Overhead=50' --games 2 --jobs 2 --control depth=2 " +
               "--seed 7 --out '" + (folder / "out") + "'",
           &output);
  if (output.find("python-chess is missing") != std::string::npos) GTEST_SKIP() << output;
  ASSERT_EQ(status, 0) << output;
  const std::string pgn = Read(folder / "out/games.pgn");
  const std::vector<std::string> rounds = Tags(pgn, "Round");
  ASSERT_EQ(rounds.size(), 2u) << pgn;
  EXPECT_NE(rounds[0], rounds[1]);
  for (const std::string& result : Tags(pgn, "Result"))
    EXPECT_TRUE(result == "1-0" || result == "0-1" || result == "1/2-1/2") << result;
  for (const std::string& end : Tags(pgn, "Termination")) EXPECT_EQ(end, "normal");
  // One opening, A with White in one game and with Black in the other, its
  // setting named wherever it plays.
  const std::vector<std::string> openings = Tags(pgn, "Opening");
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_EQ(openings[0], openings[1]);
  std::vector<std::string> white = Tags(pgn, "WhiteSide");
  std::sort(white.begin(), white.end());
  EXPECT_EQ(white, (std::vector<std::string>{"A", "B"}));
  std::vector<std::string> options = Tags(pgn, "WhiteOptions");
  for (const std::string& o : Tags(pgn, "BlackOptions")) options.push_back(o);
  std::sort(options.begin(), options.end());
  EXPECT_EQ(options, (std::vector<std::string>{"", "", "Move Overhead=50", "Move Overhead=50"}));
  EXPECT_NE(output.find("\ngames 2, A-B W-L-D "), std::string::npos) << output;
  EXPECT_NE(output.find("\nabnormal ends: 0\n"), std::string::npos) << output;
  // chess.js, when installed, replays every game and agrees with the runner.
  if (output.find("arbiter: not run") == std::string::npos) {
    EXPECT_NE(output.find("arbiter (chess.js): 2 games replayed, 0 disagreements"), std::string::npos)
        << output;
  }
  EXPECT_NE(Read(folder / "out/summary.txt").find("\nabnormal ends: 0\n"), std::string::npos);
  // The games read again give the same score; twice, twice the games.
  const std::size_t at = output.find("\ngames 2, A-B W-L-D ");
  ASSERT_NE(at, std::string::npos);
  const std::string score = output.substr(at + 1, output.find(',', output.find("W-L-D", at)) - at - 1);
  std::string again;
  ASSERT_EQ(Play("--rescore '" + (folder / "out") + "'", &again), 0) << again;
  EXPECT_NE(again.find("\n" + score + ","), std::string::npos) << score << "\n" << again;
  ASSERT_EQ(Play("--rescore '" + (folder / "out") + "' '" + (folder / "out") + "'", &again), 0) << again;
  EXPECT_NE(again.find("\ngames 4, A-B W-L-D "), std::string::npos) << again;
  EXPECT_NE(again.find("\npairs 2 "), std::string::npos) << again;

  // The same output folder is not written over; an option the program
  // does not offer stops the run before any game.
  EXPECT_NE(Play("--a " + program + " --games 2 --control depth=1 --out '" + (folder / "out") + "'", &output),
            0);
  EXPECT_NE(output.find("already holds games"), std::string::npos) << output;
  EXPECT_NE(Play("--a " + program + " --a-option Nonsense=1 --games 2 --control depth=1 --out '" +
                     (folder / "other") + "'",
                 &output),
            0);
  EXPECT_NE(output.find("has no option 'Nonsense'"), std::string::npos) << output;
}

// Searches to depth 2, except for the program that answers 1.5 s late
// with a clock of 1 s: its flag falls, and its move comes in the 2 s the
// runner waits after "stop".
struct FaultCase {
  const char* name;  // the fault of faulty.py
  const char* control;
  const char* line;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name << " at " << c.control; }

class SelfPlayFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SelfPlayFault, TheFaultyProgramLosesItsGamesAsAbnormalEnds) {
  if (!HavePython()) GTEST_SKIP() << "python3 not installed";
  const FaultCase& c = GetParam();
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::string output;
  const std::string faulty =
      std::string("'" PELLIK_SOURCE_DIR "/scripts/match/faulty.py ") + c.name + " 3 " PELLIK_BINARY " uci'";
  const int status = Play("--a " + program + " --b " + faulty + " --games 2 --jobs 2 --quiet --control " +
                              c.control + " --out '" + (folder / "out") + "'",
                          &output);
  if (output.find("python-chess is missing") != std::string::npos) GTEST_SKIP() << output;
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("\ngames 2, A-B W-L-D 2-0-0,"), std::string::npos) << output;
  EXPECT_NE(output.find("\nabnormal ends: 2\n" + std::string(c.line) + "\n"), std::string::npos) << output;
  // The games stand up to the rules up to the fault, and the conversation
  // of every abnormal game is kept.
  const std::string pgn = Read(folder / "out/games.pgn");
  const std::vector<std::string> rounds = Tags(pgn, "Round");
  const std::vector<std::string> results = Tags(pgn, "Result");
  ASSERT_EQ(rounds.size(), 2u) << pgn;
  ASSERT_EQ(results.size(), 2u) << pgn;
  for (std::size_t i = 0; i < 2; i++)
    EXPECT_EQ(results[i], rounds[i] == "1" ? "1-0" : "0-1") << "A is White in game 1";
  EXPECT_TRUE(fs::exists(folder / "out/logs/game-00001-B.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SelfPlayFault,
    ::testing::Values(FaultCase{"illegal", "depth=2 --stall 1 --grace 0.5",
                                "  illegal move  B 2 (games 1, 2)"},
                      FaultCase{"crash", "depth=2 --stall 1 --grace 0.5", "  crash         B 2 (games 1, 2)"},
                      FaultCase{"hang", "depth=2 --stall 1 --grace 0.5", "  stall         B 2 (games 1, 2)"},
                      FaultCase{"late", "1+0 --grace 2", "  time forfeit  B 2 (games 1, 2)"}),
    CaseName());

}  // namespace
