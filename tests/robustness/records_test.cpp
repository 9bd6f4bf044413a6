// The game record under the commands that change the game, with the
// program stopped at any moment: seeded random sequences of moves, "white",
// "black", "reset" (0 included), "force", "read" and "reada" at the
// keyboard, "setboard" and pondering.  Run to its end, a sequence is
// continued with "c" from exactly where it stopped; killed at a random
// moment, what "c" finds is a game that was played, every move of the
// record replayed.  A few sequences run every day, many under "slow".
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/child.h"
#include "robustness/history.h"

namespace {

const std::vector<std::string> arguments = {"sd=1", "ponder=off", "ansi=off", "verbose=0"};

std::string Pick(std::mt19937& random, const std::vector<std::string>& words) {
  return words[random() % words.size()];
}

// Moves that are legal in many positions of an opening, or in the set-up
// positions below; the rest are refused as illegal, which changes nothing.
const std::vector<std::string> moves = {"e4",   "d4",  "Nf3", "c4",  "e5",  "d5",  "Nf6",
                                        "c5",   "Nc6", "Nc3", "Bc4", "Bb5", "g3",  "exd5",
                                        "Qxd5", "a6",  "h3",  "Kd2", "Kd7", "c7c5"};
const std::vector<std::string> setups = {"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 7 40",
                                         "setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 12",
                                         "setboard 4k3/2p5/8/KP5r/8/8/8/8 b"};

std::string RandomScript(std::mt19937& random) {
  std::string script;
  const int commands = 6 + static_cast<int>(random() % 12);
  for (int i = 0; i < commands; i++) {
    switch (random() % 14) {
      case 0: script += "white\n"; break;
      case 1: script += "black\n"; break;
      case 2: script += "reset " + std::to_string(random() % 4) + "\n"; break;
      case 3: script += "force " + Pick(random, moves) + "\n"; break;
      case 4: script += "read\n" + Pick(random, moves) + " " + Pick(random, moves) + " exit\n"; break;
      case 5: script += "reada\n" + Pick(random, moves) + " exit\n"; break;
      case 6: script += Pick(random, setups) + "\n"; break;
      case 7: script += random() % 2 ? "ponder on\n" : "ponder off\n"; break;
      default: script += Pick(random, moves) + "\n"; break;
    }
  }
  return script;
}

// The moves of a game file, after the line of its set-up position.
std::vector<std::string> RecordMoves(std::string text) {
  if (text.rfind("[FEN ", 0) == 0) text = text.substr(text.find('\n') + 1);
  std::vector<std::string> recorded;
  std::istringstream words(text);
  std::string word;
  while (words >> word) recorded.push_back(word);
  return recorded;
}

std::string ReadFile(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "r");
  if (!file) return "";
  std::string text;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  return text;
}

Outcome Continue(const TempFolder& folder) {
  ProgramRun run;
  run.arguments = {"c", "sd=1", "ponder=off", "ansi=off", "verbose=0"};
  run.input = "fen\nhistory\nquit\n";
  return RunProgram(folder.path(), run);
}

// Runs `run` (a script that ends with "fen" and "quit") to its end, then
// continues the game with "c": it must stand where the run stood.  Returns
// how long the run took, in milliseconds.
long RunAndContinue(const TempFolder& folder, const ProgramRun& run) {
  const auto start = std::chrono::steady_clock::now();
  Outcome first = RunProgram(folder.path(), run);
  const long length_ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
          .count());
  EXPECT_EQ(first.status, 0) << first.output;
  const std::string stood = LastFen(first.output);
  EXPECT_NE(stood, "") << first.output;
  Outcome again = Continue(folder);
  EXPECT_EQ(again.output.find("ERROR"), std::string::npos) << again.output;
  EXPECT_EQ(LastFen(again.output), stood) << ReadFile(folder.path() + "/game.001");
  return length_ms;
}

// One sequence: to its end and continued, then killed at a random moment
// and continued.  Returns the number of kills that stopped it in time.
int CheckSequence(std::mt19937& random, int index) {
  const std::string script = RandomScript(random);
  SCOPED_TRACE("sequence " + std::to_string(index) + ":\n" + script);
  TempFolder whole;
  ProgramRun run;
  run.arguments = arguments;
  run.input = script + "fen\nquit\n";
  const long length_ms = RunAndContinue(whole, run);
  // Killed: every move of the record replays, none is passed over.
  TempFolder killed_folder;
  run.kill_after_ms = static_cast<int>(random() % static_cast<unsigned>(length_ms + 1));
  Outcome killed = RunProgram(killed_folder.path(), run);
  if (killed.signal == 0) return 0;
  const std::vector<std::string> recorded = RecordMoves(ReadFile(killed_folder.path() + "/game.001"));
  Outcome continued = Continue(killed_folder);
  EXPECT_EQ(continued.output.find("ERROR"), std::string::npos) << continued.output;
  std::vector<std::string> listed = HistoryMoves(continued.output);
  EXPECT_EQ(listed, recorded) << "killed after " << run.kill_after_ms << " ms\n" << continued.output;
  return 1;
}

// Commands that put the game at a position of their own, or hand the turn
// to the other side without a move, leave a record that "c" replays to
// exactly where the program stood.
TEST(SetUpsAndPasses, AreRecordedSoThatTheGameReplays) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string script;
  };
  const Case cases[] = {
      {"epdpfga leaves its last record's position", {"sd=1"}, "e4\nepdpfga two.epd out.epd\n"},
      {"epdpfga after a game from a set-up position",
       {"sd=1"},
       "setboard 4k3/8/8/8/8/8/4P3/4K3 w\nKd2\nepdpfga two.epd out.epd\n"},
      {"test leaves its last position", {"sd=1"}, "d4\ntest suite.txt\n"},
      {"an EPD record typed as commands", {"sd=1", "ponder=off"}, "d4\ninput black.epd\n"},
      {"a server's move of the side not to move", {"sd=1"}, "ics\nforce\ne2e4\nd2d4\ng8f6\n"},
      {"a server's move before the first", {"sd=1"}, "ics\nforce\ne7e5\ng1f3\n"},
      {"annotate stops at the end of its range", {"sd=1", "ponder=off"}, "e4\nd4\nannotate w 1-1\n"},
      // "setboard" and "edit" take boards a game score could not start from.
      {"an empty board", {"sd=1"}, "e4\nsetboard 8/8/8/8/8/8/8/8 w\n"},
      {"a third bishop", {"sd=1"}, "edit\nBb5\n.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("two.epd",
                 "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5;\n"
                 "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - bm d5;\n");
    folder.Write("suite.txt",
                 "title one\nsetboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w\nsolution Ra8\n"
                 "title two\nsetboard 4k3/8/8/8/8/8/4P3/4K3 b\nsolution Kd7\nend\n");
    folder.Write("black.epd", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 bm e5;\n");
    ProgramRun run;
    run.arguments = c.arguments;
    run.input = c.script + "fen\nquit\n";
    RunAndContinue(folder, run);
  }
}

TEST(RandomCommands, TheRecordAlwaysReplays) {
  std::mt19937 random(20270103);
  for (int i = 0; i < 4; i++) CheckSequence(random, i);
}

TEST(RandomCommands, SlowTheRecordAlwaysReplaysOverManySequences) {
  std::mt19937 random(3012027);
  int kills = 0;
  for (int i = 0; i < 400; i++) kills += CheckSequence(random, i);
  RecordProperty("kills", kills);
  EXPECT_GT(kills, 0);
}

}  // namespace
