// Bad input at the console: overlong words and lines, NUL bytes, numbers out
// of range, files that are not what the command expects, and command files
// that name one another.  Each is answered with the program's own message,
// and the game goes on: the moves typed after it are still played.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/cases.h"
#include "common/child.h"

namespace {

// One row of the table below. The test types input into a run of its own and looks for must_say
// and must_not_say as plain substrings of the whole output, so a match anywhere counts.
struct BadInput {
  const char* name;
  // Has to end with a line end, or the "new" that the test appends would be joined to the last
  // word typed.
  std::string input;     // typed before "e4", "history" and "quit"
  const char* must_say;  // the program's answer
  // A row that sets this replaces the default and does not add to it: the row with "Fatal" is not
  // searched for "ERROR!".
  const char* must_not_say = "ERROR!";
};
void PrintTo(const BadInput& c, std::ostream* os) {
  *os << Quoted(c.input) << " gets " << Quoted(c.must_say);
  // string_view compares the characters; a bare != on the two pointers would compare addresses.
  if (std::string_view(c.must_not_say) != "ERROR!") *os << ", never " << Quoted(c.must_not_say);
}

std::string Repeated(char c, std::size_t n) { return std::string(n, c); }

// The length is needed because a string built from the pointer alone stops at the first NUL. The
// table's nine bytes begin with one and would give an empty string.
std::string Nul(const char* text, std::size_t length) { return std::string(text, length); }

// clang-format off
const BadInput BAD_INPUTS[] = {
    {"one megabyte word", Repeated('x', 1 << 20) + "\n", "illegal move."},
    {"one megabyte command word", "read=" + Repeated('y', 1 << 20) + "\n", "does not exist."},
    {"one megabyte setboard line", "setboard " + Repeated('8', 1 << 20) + "\nsetboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\n",
     "more than 8 squares on one rank"},
    {"NUL bytes", Nul("\0\0\0\n\0e4x\n", 9), "illegal move."},
    {"hash 40", "hash 40\n", "not enough memory"},
    {"hash out of range", "hash 63\nhash -1\nhash 100\n", "usage:  hash n"},
    {"hashp and hashk 40", "hashp 40\nhashk 40\n", "not enough memory"},
    {"sd 200", "sd 200\nsd 1\n", "search depth set to 60."},
    {"perft 0", "perft 0\nperft -3\nperft 99\n", "perft depth must be from 1 to 20."},
    {"reset 9999", "d4\nreset 9999\nhistory\n", "  1  d4"},
    {"time with three fields", "time 40/120/30\n", "usage:  time nmoves/ntime [nmoves/ntime] increment"},
    {"level with one number", "level 40 x\n", "usage:  level moves minutes increment"},
    {"log numbers", "log 99999\nlog -1\nlog x\n", "usage:  log on|off|n"},
    {"book random 99", "book random 99\n", "valid options are 0-4."},
    {"book mask junk", "book mask accept ~\n", "unknown book mask character -~- ignored."},
    {"long name", "name " + Repeated('A', 1000) + "\n", "vs AAAAAAAAAA"},
    {"editor junk", "edit\nKz9\nK\nzz4\n.\n", "unrecognized square Kz9"},
    {"force before any move", "force e4\n", "no move to replace."},
    {"ponder junk", "ponder zz9\n", "illegal move."},
    {"input of a missing file", "input nosuchfile\n", "file does not exist."},
    {"read of a binary file", "read binary.dat\n", "White(1): "},
    {"book create of a binary file", "book create binary.dat\n", "book build stopped; book.bin left unchanged.", "Fatal"},
    {"test of a binary file", "test binary.dat\n", "total nodes searched"},
    {"input of a binary file", "input binary.dat\n", "the file being read holds a byte that is not text (code ", "illegal move."},
    {"read of a binary file after its moves", "read moves.bin\nhistory\n", "  2  Nf3         ...\n"},
    // Devices that never end, and a folder, are no files to read.
    {"input of an endless device", "input /dev/zero\n", "/dev/zero is a device, not a file; it is not read."},
    {"read of an endless device", "read /dev/full\n", "/dev/full is a device, not a file; it is not read."},
    {"reada of a random device", "reada /dev/urandom\n", "/dev/urandom is a device, not a file; it is not read."},
    {"test of an endless device", "test /dev/zero\n", "/dev/zero is a device, not a file; it is not read."},
    {"book create of a random device", "book create /dev/urandom\n", "/dev/urandom is a device, not a file; it is not read."},
    {"input of a folder", "input adir\n", "adir is a folder; it is not read."},
    {"read of a folder", "d4\nread adir\nhistory\n", "  1  d4"},
    {"input of the null device", "input /dev/null\nd4\nhistory\n", "  1  d4", "is a device"},
    // Typed during an analysis, epdpfga searches under the clock.
    {"epdpfga during an analysis", "sd 0\nst 1\nanalyze\nepdpfga one.epd out.epd\nexit\nsd 1\n", "analyze complete."},
    {"epd line of nine ranks", "epdpfdn nine.epd out.epd\n", "EG fault: a problem occurred during epdpfdn processing"},
    {"epd file that is binary", "epdpfdr binary.dat out.epd\nepdscor binary.dat\n", "EG fault"},
    {"a command file naming itself", "input self.txt\n", "more than 100 command files in a row"},
    {"command files naming each other", "input one.txt\n", "more than 100 command files in a row"},
    {"carriage returns", "d4\r\nhistory\r\n", "  1  d4"},
    {"input of its own log", "input log.001\n", "log.001 is this game's log or game file; it is not read."},
    {"input of its own game file", "d4\ninput ./game.001\n", "./game.001 is this game's log or game file"},
    {"read of its own log", "read log.001\n", "log.001 is this game's log or game file"},
    {"reada of its own game file", "d4\nreada game.001\nhistory\n", "game.001 is this game's log or game file"},
    {"test of its own log", "test log.001\n", "log.001 is this game's log or game file"},
    // The ponder search on Nf3 is over before the bench runs; the reply to
    // Nf3 is then the ponder search's, not the bench's last line.
    {"bench between a finished ponder search and the predicted move", "sd 2\nd4\nbench\nNf3\n", "bench: ",
     "ERROR"},
};
// clang-format on

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, GetTheProgramsAnswerAndTheGameGoesOn) {
  TempFolder folder;
  std::string binary;
  for (int i = 0; i < 20000; i++) binary += static_cast<char>((i * 7919 + 13) % 256);
  folder.Write("binary.dat", binary);
  folder.Write("nine.epd", "8/8/8/8/8/8/8/8/8 w - - bm e4;\n");
  folder.Write("self.txt", "input self.txt\n");
  folder.Write("one.txt", "input two.txt\n");
  folder.Write("two.txt", "input one.txt\n");
  // A game's moves, then the bytes of a program.
  folder.Write("moves.bin", std::string("1. e4 e5 2. Nf3\n\x7f"
                                        "ELF\x02\x01\x01\0\0\0Nc6 d4\n",
                                        33));
  mkdir(folder.File("adir").c_str(), 0755);
  folder.Write("one.epd", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5;\n");
  ProgramRun run;
  run.arguments = {"sd=1"};
  run.input = GetParam().input + "new\ne4\nhistory\nquit\n";
  run.seconds = 60;
  Outcome outcome = RunProgram(folder.path(), run);
  EXPECT_EQ(outcome.status, 0) << outcome.output.substr(0, 4000);
  EXPECT_NE(outcome.output.find(GetParam().must_say), std::string::npos) << outcome.output.substr(0, 4000);
  EXPECT_EQ(outcome.output.find(GetParam().must_not_say), std::string::npos)
      << outcome.output.substr(0, 4000);
  // After "new", e4 is played and listed.
  std::size_t history = outcome.output.rfind("    white       black\n");
  ASSERT_NE(history, std::string::npos) << outcome.output.substr(0, 4000);
  EXPECT_EQ(outcome.output.compare(history + 22, 17, "  1  e4          "), 0)
      << outcome.output.substr(history);
  EXPECT_NE(outcome.output.find("execution complete."), std::string::npos);
}

// Each row becomes a test of its own, with a new folder and a new program run.
INSTANTIATE_TEST_SUITE_P(AtTheConsole, BadInputs, ::testing::ValuesIn(BAD_INPUTS), CaseName());

}  // namespace
