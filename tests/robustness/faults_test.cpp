// Faults a user meets: the input ending in mid-game, a command file without
// "exit", a working folder that cannot be written, a full disk under the
// log, the game file or a book, files removed or cut short while in use, and
// the program killed at any moment.  Each gets a clear message, the program
// plays on or ends normally, and the game on disk can be continued with "c".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "common/child.h"
#include "robustness/history.h"

namespace {

// The game "c" finds in the folder.  Unless `may_be_none`, there must be one.
std::vector<std::string> ContinuedGame(const TempFolder& folder, bool may_be_none = false) {
  ProgramRun run;
  run.arguments = {"c", "sd=1"};
  run.input = "history\nquit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  if (!may_be_none) {
    EXPECT_EQ(outcome.output.find("sorry.  nothing to continue."), std::string::npos) << outcome.output;
  }
  return HistoryMoves(outcome.output);
}

// A line of play both sides of which are typed (the server's force mode), in
// coordinate notation, with the moves it makes in the program's notation.
const char* const LINE[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7",
                            "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8", "h2h3", "c6b8", "d2d4", "b8d7"};
const char* const LINE_SAN[] = {"e4",  "e5", "Nf3", "Nc6", "Bb5", "a6",  "Ba4", "Nf6", "o-o", "Be7",
                                "Re1", "b5", "Bb3", "d6",  "c3",  "o-o", "h3",  "Nb8", "d4",  "Nbd7"};
constexpr int LINE_LENGTH = 20;

// The line as server input.
std::string LineInput() {
  std::string input = "ics\nforce\n";
  for (int i = 0; i < LINE_LENGTH; i++) input += std::string(LINE[i]) + "\n";
  return input;
}

TEST(InputEnds, InTheMiddleOfAGameTheProgramEndsAsAfterQuit) {
  TempFolder folder;
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.input = "e4\nd4\n";  // no "quit"
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("execution complete."), std::string::npos) << outcome.output;
  std::vector<std::string> game = ContinuedGame(folder);
  ASSERT_EQ(game.size(), 4u);
  EXPECT_EQ(game[0], "e4");
  EXPECT_EQ(game[2], "d4");
}

TEST(InputEnds, WhileTheProgramPondersOrThinks) {
  TempFolder folder;
  Child program(folder.path(), {"sd=2"});
  program.Write("e4\n");
  ASSERT_TRUE(program.ReadUntilText("Black(1): ")) << program.output();
  // The program is pondering now; the input goes away.
  EXPECT_EQ(program.Finish(), 0) << program.output();
  EXPECT_NE(program.output().find("execution complete."), std::string::npos) << program.output();
  EXPECT_EQ(ContinuedGame(folder).size(), 2u);
}

// A command stopped by the end of the input in the middle of its words.
struct Truncated {
  const char* name;
  const char* input;
};
void PrintTo(const Truncated& c, std::ostream* os) { *os << Quoted(c.input) << " and no more"; }

const Truncated TRUNCATED[] = {
    {"setboard", "setboard"},
    {"level", "level 40"},
    {"time", "time"},
    {"read", "read\ne4\ne5"},
    {"reada", "reada"},
    {"force", "e4\nforce"},
    {"edit", "edit\n#\nKe1"},
    {"book create", "book create\n[a]\n1. e4 e5"},
    {"book mask", "book mask accept"},
    {"epd command", "epdpfdn in.epd"},
    {"name", "name"},
    {"echo", "echo"},
    {"trace", "trace"},
    {"test", "test"},
    {"analyze", "analyze\ne4"},
    {"annotate", "e4\nannotate"},
    {"display", "display"},
    {"input", "input"},
};

class TruncatedCommands : public ::testing::TestWithParam<Truncated> {};

TEST_P(TruncatedCommands, EndTheProgramNormally) {
  TempFolder folder;
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.input = GetParam().input;
  run.seconds = 60;
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("execution complete."), std::string::npos) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(AtTheEndOfInput, TruncatedCommands, ::testing::ValuesIn(TRUNCATED), CaseName());

TEST(CommandFiles, AFileWithoutExitHandsBackToTheKeyboard) {
  TempFolder folder;
  folder.Write("moves.txt", "e4\nd4\n");  // no "exit"
  folder.Write("suite.txt", "title one\nsetboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w\nsolution Rd8\n");  // no "end"
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.input = "input moves.txt\nhistory\ntest suite.txt\nhistory\nquit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  // Both moves of the file were played, and the keyboard's "history" and
  // "quit" were obeyed.
  std::string after_file = outcome.output.substr(0, outcome.output.find("======"));
  std::vector<std::string> game = HistoryMoves(after_file);
  ASSERT_EQ(game.size(), 4u) << outcome.output;
  EXPECT_EQ(game[0], "e4");
  EXPECT_EQ(game[2], "d4");
  // The suite left its position as the game position: the game starts there.
  EXPECT_TRUE(HistoryMoves(outcome.output).empty()) << outcome.output;
  EXPECT_NE(outcome.output.find("execution complete."), std::string::npos) << outcome.output;
}

// The program in a working folder that no longer exists: nothing can be
// created in it (the same for root, whom permissions do not stop).
TEST(UnwritableFolder, TheProgramSaysSoAndPlaysOnWithoutFiles) {
  TempFolder folder;
  const std::string gone = folder.File("gone");
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.remove_folder = true;
  run.input = "e4\nd4\nhistory\nsavegame score.txt\nbook create\n[a]\n1. e4 e5\nend\nquit\n";
  Outcome outcome = RunProgram(gone, run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("unable to open log file ./log.001."), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("unable to open game file ./game.001."), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("unable to open score.txt for write."), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("unable to open book file [book.bin]."), std::string::npos) << outcome.output;
  // The game itself is kept for the session.
  std::string before_save = outcome.output.substr(0, outcome.output.find("unable to open score.txt"));
  EXPECT_EQ(HistoryMoves(before_save).size(), 4u) << outcome.output;
}

// A full disk: no file may grow beyond `limit` bytes.
TEST(FullDisk, TheLogAndTheGameFileStopButTheGameGoesOn) {
  TempFolder folder;
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.file_size_limit = 95;  // nine and a half slots of the game file
  run.input = LineInput() + "history\nsavegame\nquit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("unable to write the log file; the log ends here."), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("unable to write the game file; the game may not be continued later."),
            std::string::npos)
      << outcome.output;
  // The session still has the whole game ...
  std::vector<std::string> game = HistoryMoves(outcome.output);
  ASSERT_EQ(game.size(), static_cast<std::size_t>(LINE_LENGTH)) << outcome.output;
  for (int i = 0; i < LINE_LENGTH; i++) EXPECT_EQ(game[i], LINE_SAN[i]) << i;
  EXPECT_NE(outcome.output.find("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6"), std::string::npos) << outcome.output;
  // ... and the disk the moves that fitted, whole: the slot cut in half is
  // no move.
  std::vector<std::string> continued = ContinuedGame(folder);
  ASSERT_EQ(continued.size(), 9u);
  for (int i = 0; i < 9; i++) EXPECT_EQ(continued[i], LINE_SAN[i]) << i;
}

// Not one move reached the game file: "c" later says that there is nothing
// to continue, and starts a fresh game beside the old files.
TEST(FullDisk, AGameFileThatTookNoMoveIsNothingToContinue) {
  TempFolder folder;
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.file_size_limit = 0;
  run.input = LineInput() + "quit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  ASSERT_TRUE(folder.Has("game.001"));
  EXPECT_EQ(folder.Read("game.001"), "");
  ProgramRun again;
  again.arguments = {"c", "sd=1"};
  again.input = "history\nquit\n";
  outcome = RunProgram(folder.path(), again);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("\nsorry.  nothing to continue.\n"), std::string::npos) << outcome.output;
  EXPECT_TRUE(HistoryMoves(outcome.output).empty()) << outcome.output;
  EXPECT_TRUE(folder.Has("game.002"));
  EXPECT_EQ(folder.Read("game.001"), "");
}

TEST(FullDisk, ASavedGameOrAnAnalysisThatCannotBeWrittenIsReported) {
  TempFolder folder;
  folder.Write("in.epd", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;\n");
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.input = "e4\nsavegame /dev/full\nepdpfga in.epd /dev/full\nepdpfdn in.epd /dev/full\nquit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("unable to write /dev/full."), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("EG fault: a problem occurred during epdpfga processing"), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("EG fault: a problem occurred during epdpfdn processing"), std::string::npos)
      << outcome.output;
}

TEST(FullDisk, ABookThatCannotBeWrittenIsRemovedNotLeftHalfMade) {
  TempFolder folder;
  std::string games;
  for (int i = 0; i < 40; i++) games += "[game]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6\n";
  folder.Write("games.txt", games);
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.file_size_limit = 100000;  // less than a book's index
  run.input = "book create games.txt\ne4\nquit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("unable to write book.bin"), std::string::npos) << outcome.output;
  EXPECT_FALSE(folder.Has("book.bin"));
  EXPECT_FALSE(folder.Has("sort.1"));
  EXPECT_EQ(ContinuedGame(folder).size(), 2u);
}

// Builds book.bin in the folder with the program itself.
void BuildBook(const TempFolder& folder) {
  std::string games;
  for (int i = 0; i < 5; i++) games += "[game]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n[other]\n1. d4 d5 2. c4 e6\n";
  folder.Write("games.txt", games);
  ProgramRun run;
  run.input = "book create games.txt\nquit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  ASSERT_TRUE(folder.Has("book.bin"));
  // The next runs number their files after this one's.
  unlink(folder.File("log.001").c_str());
  unlink(folder.File("game.001").c_str());
}

TEST(FilesInUse, ABookRemovedWhileOpenIsStillRead) {
  TempFolder folder;
  BuildBook(folder);
  Child program(folder.path(), {"sd=1"});
  program.Write("book random 4\n");
  ASSERT_TRUE(program.ReadUntilText("play random book lines.")) << program.output();
  ASSERT_EQ(unlink(folder.File("book.bin").c_str()), 0);
  program.Write("go\n");
  ASSERT_TRUE(program.ReadUntilText("book moves(")) << program.output();
  EXPECT_EQ(program.Finish(), 0) << program.output();
  EXPECT_EQ(ContinuedGame(folder).size(), 1u);
}

TEST(FilesInUse, ABookCutShortWhileOpenIsReportedAndDropped) {
  TempFolder folder;
  BuildBook(folder);
  Child program(folder.path(), {"sd=1"});
  program.Write("book random 4\n");
  ASSERT_TRUE(program.ReadUntilText("play random book lines.")) << program.output();
  ASSERT_EQ(truncate(folder.File("book.bin").c_str(), 1000), 0);
  program.Write("go\n");
  ASSERT_TRUE(program.ReadUntilText("book file [book.bin] is damaged (truncated index); playing without it."))
      << program.output();
  // The program searched instead, and plays on.
  program.Write("d6\nbook on\nNc6\n");
  EXPECT_EQ(program.Finish(), 0) << program.output();
  EXPECT_EQ(ContinuedGame(folder).size(), 5u);
}

TEST(FilesInUse, AnEpdFileRemovedOrEmptiedBetweenCommands) {
  TempFolder folder;
  std::string records;
  for (int i = 0; i < 3; i++) records += "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;\n";
  folder.Write("in.epd", records);
  Child program(folder.path(), {"sd=1"});
  // "epdhelp" after each step marks its end in the output.
  const std::string mark = "epdtest: EPD glue developer testing";
  program.Write("epdpfdn in.epd one.epd\nepdhelp\n");
  ASSERT_TRUE(program.ReadUntilText(mark)) << program.output();
  folder.Write("in.epd", "");
  program.Write("epdpfdn in.epd two.epd\nepdscor in.epd\nepdhelp\n");
  ASSERT_TRUE(program.ReadUntilText(mark)) << program.output();
  ASSERT_EQ(unlink(folder.File("in.epd").c_str()), 0);
  program.Write("epdpfdn in.epd three.epd\nepdpfga in.epd four.epd\nepdscor in.epd\ne4\n");
  EXPECT_EQ(program.Finish(), 0) << program.output();
  EXPECT_EQ(folder.Read("one.epd"), records);
  EXPECT_EQ(folder.Read("two.epd"), "");
  EXPECT_FALSE(folder.Has("three.epd"));
  EXPECT_NE(program.output().find("EG fault: a problem occurred during epdpfdn processing"),
            std::string::npos)
      << program.output();
  EXPECT_EQ(ContinuedGame(folder).size(), 2u);
}

TEST(Killed, WhileBuildingABookTheHalfMadeBookIsNotPlayedFrom) {
  TempFolder folder;
  std::string games;
  for (int i = 0; i < 20000; i++)
    games += "[g]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6\n";
  folder.Write("games.txt", games);
  {
    Child program(folder.path(), {"sd=1"});
    program.Write("book create games.txt\n");
    ASSERT_TRUE(program.ReadUntilText("parsing pgn move file")) << program.output();
    program.Kill();
  }
  // The next run finds no usable book: it says so and searches.
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.input = "go\nquit\n";
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output.find("book moves("), std::string::npos) << outcome.output;
  if (folder.Has("book.bin")) {
    EXPECT_NE(outcome.output.find("book file [book.bin] is damaged"), std::string::npos) << outcome.output;
  }
  // A fresh build works.
  run.input = "book create games.txt\nquit\n";
  outcome = RunProgram(folder.path(), run);
  EXPECT_NE(outcome.output.find("book contains 14 unique positions."), std::string::npos) << outcome.output;
}

// Killed at moments spread over a whole game: what "c" finds is always the
// game up to some move, never a damaged record.  Each run is stopped while
// it takes in a move, at a moment fixed by what it has said, not by a
// clock: after the echo of move k it is sent move k + 1 and killed at once
// or a few milliseconds later, so the record must hold k or k + 1 moves of
// the line, however fast or loaded the machine is.
TEST(Killed, AtAnyMomentTheGameFileHoldsTheGameSoFar) {
  for (int k = 1; k < LINE_LENGTH; k++) {
    TempFolder folder;
    {
      Child program(folder.path(), {"sd=1"});
      std::string input = "ics\nforce\n";
      for (int i = 0; i < k; i++) input += std::string(LINE[i]) + "\n";
      ASSERT_TRUE(program.Write(input));
      // The server mode echoes every move it takes, after its slot is written.
      const std::string echo = std::to_string((k + 1) / 2) + ". " + LINE[k - 1] + "\n";
      ASSERT_TRUE(program.WaitFor(echo, 0)) << program.output();
      program.Write(std::string(LINE[k]) + "\nperft 3\n");
      if (k % 4) program.Pause(0.001 * (k % 4));
      program.Kill();
    }
    std::vector<std::string> game = ContinuedGame(folder);
    ASSERT_GE(game.size(), static_cast<std::size_t>(k)) << "kill " << k;
    ASSERT_LE(game.size(), static_cast<std::size_t>(k + 1)) << "kill " << k;
    for (std::size_t i = 0; i < game.size(); i++)
      EXPECT_EQ(game[i], LINE_SAN[i]) << "kill " << k << ", move " << i;
  }
}

}  // namespace
