// Book builds that are stopped from outside: a signal in the middle of the
// build, a build killed outright, a disk that fills up.  The program runs as
// a child process in a folder of its own; what must hold afterwards is that
// the old book is still there, byte for byte, and that no temporary file is
// left behind.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <set>

#include "book_support.h"
#include "common/cases.h"
#include "common/child.h"

namespace {

using booktest::Entries;
using booktest::ReadFile;

// 50000 copies of one 20-move line: a million positions, enough for several
// sort files and a build that takes a while.
std::string BigGames() {
  const std::string game =
      "[g]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Na5 10. "
      "Bc2 c5\n";
  std::string text;
  text.reserve(game.size() * 50000);
  for (int i = 0; i < 50000; i++) text += game;
  return text;
}

// The names the folder gained, leaving out the log and game files every run
// of the program makes.
std::vector<std::string> Gained(const std::vector<std::string>& before, const std::string& folder) {
  const std::set<std::string> old(before.begin(), before.end());
  std::vector<std::string> gained;
  for (const std::string& name : Entries(folder))
    if (!old.count(name) && name.rfind("log.", 0) != 0 && name.rfind("game.", 0) != 0) gained.push_back(name);
  return gained;
}

// A folder with an old book.bin built by the program from a line of its own.
class Interrupted : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    folder_.Write("old.pgn", "[old]\n1. d4 d5 2. c4\n");
    ProgramRun run;
    run.input = "book create old.pgn\nquit\n";
    Outcome outcome = RunProgram(folder_.path(), run);
    ASSERT_NE(outcome.output.find("book contains 3 unique positions."), std::string::npos) << outcome.output;
    old_book_ = folder_.Read("book.bin");
    ASSERT_GT(old_book_.size(), 0x20000u);
  }
  // The input file of a run: `text` as the program's standard input.
  int InputFile(const std::string& text) {
    folder_.Write("input", text);
    return open(folder_.File("input").c_str(), O_RDONLY);
  }
  // big.pgn (BigGames) and the input file of a "book" run that builds the
  // book from it.
  int BigBuildInput() {
    folder_.Write("big.pgn", BigGames());
    return InputFile("create big.pgn\n");
  }
  TempFolder folder_;
  std::string old_book_;
};

struct SignalCase {
  const char* name;
  int number;
  bool console;      // games typed at the console; else "book" as an argument, a file of games
  const char* when;  // the output after which the signal comes
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << "signal " << c.number << (c.console ? " to a build from the console" : " to a build from a file")
      << " after " << Quoted(c.when);
}

class SignalDuringABuild : public Interrupted, public ::testing::WithParamInterface<SignalCase> {};

// The signal ends the program as it would have, after the build's files are
// gone.  A build from a file may have finished just before the signal came;
// then the new book must be complete.
TEST_P(SignalDuringABuild, LeavesTheOldBookAndNoTemporaryFiles) {
  const SignalCase& c = GetParam();
  const std::vector<std::string> before = Entries(folder_.path());
  std::string output;
  int end_signal = 0;
  if (c.console) {
    Child program(folder_.path(), {});
    program.Write("book create\n[typed]\n1. e4 e5 2. Nf3\n");
    ASSERT_TRUE(program.WaitFor(c.when, 0)) << program.output();
    program.Signal(c.number);
    program.Finish();
    output = program.output();
    end_signal = program.end_signal();
  } else {
    Launch launch;
    launch.input_file = BigBuildInput();
    ASSERT_GE(launch.input_file, 0);
    Child program(folder_.path(), {"book"}, launch);
    close(launch.input_file);
    ASSERT_TRUE(program.WaitFor(c.when, 0, 60)) << program.output();
    program.Signal(c.number);
    program.Finish();
    output = program.output();
    end_signal = program.end_signal();
    unlink(folder_.File("big.pgn").c_str());
    unlink(folder_.File("input").c_str());
  }
  EXPECT_EQ(Gained(before, folder_.path()), std::vector<std::string>{}) << output;
  if (output.find("book contains") == std::string::npos) {
    EXPECT_EQ(end_signal, c.number) << output;
    EXPECT_TRUE(folder_.Read("book.bin") == old_book_) << output;
  } else {
    // Finished first: the new book is whole.
    FILE* book = fopen(folder_.File("book.bin").c_str(), "rb");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(BookFileCheck(book, "book.bin"), 1) << output;
    if (book) fclose(book);
  }
}

const SignalCase signal_cases[] = {
    {"sigterm_while_games_are_typed", SIGTERM, true, "BlackPieces(2): "},
    {"sigint_while_games_are_typed", SIGINT, true, "BlackPieces(2): "},
    {"sighup_while_games_are_typed", SIGHUP, true, "BlackPieces(2): "},
    {"sigterm_while_parsing_a_file", SIGTERM, false, "(1000 moves/dot)"},
    {"sigint_while_sorting", SIGINT, false, "sorting 1000000 moves"},
    {"sigterm_while_merging", SIGTERM, false, "merging sorted files"},
};
INSTANTIATE_TEST_SUITE_P(Book, SignalDuringABuild, ::testing::ValuesIn(signal_cases), CaseName());

// A build killed outright cannot clean up; what it leaves (its own folder)
// must not stop the next build, which removes it, says so, and replaces the
// book.
TEST_F(Interrupted, ABuildKilledOutrightDoesNotStopTheNext) {
  Launch launch;
  launch.input_file = BigBuildInput();
  ASSERT_GE(launch.input_file, 0);
  {
    Child program(folder_.path(), {"book"}, launch);
    close(launch.input_file);
    ASSERT_TRUE(program.WaitFor("sorting", 0, 60)) << program.output();
    program.Kill();
  }
  unlink(folder_.File("big.pgn").c_str());
  const std::vector<std::string> left = Entries(folder_.path());
  folder_.Write("new.pgn", "[new]\n1. c4 e5\n");
  ProgramRun run;
  run.input = "book create new.pgn\nquit\n";
  Outcome outcome = RunProgram(folder_.path(), run);
  EXPECT_NE(outcome.output.find("book contains 2 unique positions."), std::string::npos) << outcome.output;
  EXPECT_EQ(Gained(left, folder_.path()), std::vector<std::string>{"new.pgn"}) << outcome.output;
  int leftovers = 0;
  for (const std::string& name : left) {
    if (name.rfind("book.bin.build-", 0) != 0) {
      EXPECT_TRUE(folder_.Has(name)) << name;
      continue;
    }
    leftovers++;
    EXPECT_FALSE(folder_.Has(name)) << name;
    EXPECT_NE(outcome.output.find("removed " + name + ", left behind by a run that was stopped.\n"),
              std::string::npos)
        << outcome.output;
  }
  EXPECT_EQ(leftovers, 1);
  EXPECT_FALSE(folder_.Read("book.bin") == old_book_);
  FILE* book = fopen(folder_.File("book.bin").c_str(), "rb");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(BookFileCheck(book, "book.bin"), 1);
  if (book) fclose(book);
}

// A disk that fills up while the new book is written: the build stops, and
// the old book is what the program then plays from.
TEST_F(Interrupted, ABookThatCannotBeWrittenLeavesTheOldOne) {
  std::string games;
  for (int i = 0; i < 40; i++) games += "[game]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6\n";
  folder_.Write("games.txt", games);
  const std::vector<std::string> before = Entries(folder_.path());
  ProgramRun run;
  run.file_size_limit = 100000;  // room for the records, not for a book's index
  run.input = "book create games.txt\nquit\n";
  Outcome outcome = RunProgram(folder_.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(
      outcome.output.find("ERROR.  unable to write book.bin\nbook build stopped; book.bin left unchanged.\n"),
      std::string::npos)
      << outcome.output;
  EXPECT_TRUE(folder_.Read("book.bin") == old_book_);
  EXPECT_EQ(Gained(before, folder_.path()), std::vector<std::string>{}) << outcome.output;
}

}  // namespace
