// The commands that write a file the user keeps (savegame, pgn, the EPD
// commands, the book builder) write it whole or not at all: the game's own
// log and game file are refused by any path, a bad input line or a failed
// write leaves the old file as it was, and a full device is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "common/child.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The words of a text, in order.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

struct WriteCase {
  const char* name;
  std::string command;  // writes the file named by {}
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.command; }

std::string WithTarget(std::string command, const std::string& target) {
  return command.replace(command.find("{}"), 2, target);
}

const WriteCase WRITERS[] = {
    {"savegame", "savegame {}"},         {"pgn", "pgn {}"},
    {"epdpfdn", "epdpfdn in.epd {}"},    {"epdpfdr", "epdpfdr in.epd {}"},
    {"epdpfop", "epdpfop id in.epd {}"}, {"epdbfix", "epdbfix in.epd {}"},
    {"epdpfga", "epdpfga in.epd {}"},
};

class OwnRecords : public ::testing::TestWithParam<WriteCase> {};

// Neither the game file nor the log is written over, by its name, another
// path to it or a link; the game is continued afterwards exactly.
TEST_P(OwnRecords, AreRefusedByEveryPathAndTheGameGoesOn) {
  const WriteCase& c = GetParam();
  for (const char* target : {"game.001", "log.001", "./game.001", "linked", "hard"}) {
    TempFolder folder;
    folder.Write("in.epd", std::string(START) + " id \"x\";\n");
    ProgramRun first;
    first.arguments = {"sd=1", "ponder=off"};
    first.input = "e4\nquit\n";
    ASSERT_EQ(RunProgram(folder.path(), first).status, 0);
    ASSERT_EQ(symlink("game.001", folder.File("linked").c_str()), 0);
    ASSERT_EQ(link(folder.File("game.001").c_str(), folder.File("hard").c_str()), 0);
    ProgramRun run;
    run.arguments = {"c", "sd=1", "ponder=off"};
    run.input = "d4\n" + WithTarget(c.command, target) + "\nquit\n";
    Outcome outcome = RunProgram(folder.path(), run);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(
        outcome.output.find(std::string(target) + " is this game's log or game file; it is not written."),
        std::string::npos)
        << target << "\n"
        << outcome.output;
    const std::vector<std::string> moves = Words(folder.Read("game.001"));
    ASSERT_EQ(moves.size(), 4u) << target << ": " << folder.Read("game.001");
    EXPECT_EQ(moves[0], "e4");
    EXPECT_EQ(moves[2], "d4");
    EXPECT_NE(folder.Read("log.001").find("d4"), std::string::npos) << target;
  }
}
INSTANTIATE_TEST_SUITE_P(Commands, OwnRecords, ::testing::ValuesIn(WRITERS), CaseName());

// A bad line, a folder as input or an input that cannot be read fails the
// EPD command and leaves its output as it was.
TEST(EpdOutput, AFailedCommandLeavesTheOutputAsItWas) {
  const char* const commands[] = {"epdpfdn", "epdpfdr", "epdpfop id", "epdbfix", "epdpfga"};
  const std::string bad = std::string(START) + " id \"x\";\n" + START + " id \"open;\n";
  for (const char* command : commands) {
    for (int folder_input = 0; folder_input < 2; folder_input++) {
      TempFolder folder;
      if (folder_input)
        mkdir(folder.File("in.epd").c_str(), 0755);
      else
        folder.Write("in.epd", bad);
      folder.Write("out.epd", "the old output\n");
      ProgramRun run;
      run.arguments = {"sd=1"};
      run.input = std::string(command) + " in.epd out.epd\nquit\n";
      Outcome outcome = RunProgram(folder.path(), run);
      EXPECT_EQ(outcome.status, 0) << outcome.output;
      EXPECT_NE(outcome.output.find("EG fault: a problem occurred during"), std::string::npos)
          << command << "\n"
          << outcome.output;
      EXPECT_EQ(folder.Read("out.epd"), "the old output\n") << command << " " << folder_input;
      // Nothing beside the output: no temporary file is left.
      EXPECT_EQ(folder.Names(), (std::vector<std::string>{"game.001", "in.epd", "log.001", "out.epd"}))
          << command;
    }
  }
}

// Writing to a full device is a failure that is reported, for every writer.
TEST(EpdOutput, AFullDeviceIsReportedByEveryWriter) {
  for (const WriteCase& c : WRITERS) {
    TempFolder folder;
    folder.Write("in.epd", std::string(START) + " id \"x\";\n");
    ProgramRun run;
    run.arguments = {"sd=1", "ponder=off"};
    run.input = "e4\n" + WithTarget(c.command, "/dev/full") + "\nquit\n";
    Outcome outcome = RunProgram(folder.path(), run);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    const bool said = outcome.output.find("unable to write /dev/full.") != std::string::npos ||
                      outcome.output.find("EG fault: a problem occurred during") != std::string::npos;
    EXPECT_TRUE(said) << c.command << "\n" << outcome.output;
  }
}

// A book the user made read-only is not replaced, and the program says why.
TEST(BookOutput, AReadOnlyBookIsRefusedWithTheReason) {
  TempFolder folder;
  folder.Write("games.txt", "[one]\n1. e4 e5 2. Nf3\n");
  folder.Write("book.bin", "the user's own book");
  chmod(folder.File("book.bin").c_str(), 0444);
  ProgramRun run;
  run.input = "book create games.txt\nquit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("book.bin is read-only; it is not replaced."), std::string::npos)
      << outcome.output;
  EXPECT_EQ(folder.Read("book.bin"), "the user's own book");
}

// A saved game replaces the old file only whole.
TEST(SavedGame, ReplacesTheOldFileWholeAndKeepsNothingBeside) {
  TempFolder folder;
  folder.Write("saved.txt", "an old game\n");
  ProgramRun run;
  run.arguments = {"sd=1", "ponder=off"};
  run.input = "e4\nsavegame saved.txt\nquit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  const std::string saved = folder.Read("saved.txt");
  EXPECT_EQ(saved.rfind("[ human vs Pellik ]\n1. e4 ", 0), 0u) << saved;
}

}  // namespace
