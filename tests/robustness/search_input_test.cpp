// Input met by a search: "." never plays a move, a word read during a search
// is never replayed as a move afterwards, lines put aside before "quit" still
// run, and the end of the input ends every command that searches.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/cases.h"
#include "common/child.h"

namespace {

constexpr auto npos = std::string::npos;

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

Outcome RunWith(const TempFolder& folder, const std::vector<std::string>& arguments,
                const std::string& input) {
  ProgramRun run;
  run.arguments = arguments;
  run.input = input;
  run.input_through_pipe = true;
  run.seconds = 60;
  return RunProgram(folder.path(), run);
}

struct ProgressCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << Quoted(c.input); }

// "." after the program's move, with and without pondering, and with the
// input ending while it ponders: the game holds the two moves played, and
// nothing is taken for a move that was not typed.
class ProgressRequest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressRequest, NeverPlaysAMove) {
  const ProgressCase& c = GetParam();
  TempFolder folder;
  Outcome outcome = RunWith(folder, c.arguments, c.input);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output.find("ERROR"), npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("illegal move"), npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("): .\n"), npos) << outcome.output;
  EXPECT_EQ(Words(folder.Read("game.001")).size(), 2u) << folder.Read("game.001");
}

const ProgressCase PROGRESS[] = {
    {"pondering_off", {"ponder=off"}, "sd 3\ne4\n.\n"},
    {"pondering_off_then_more", {"ponder=off"}, "sd 3\ne4\n.\n.\nhistory\n"},
    {"pondering", {}, "sd 3\ne4\n.\n"},
    {"pondering_two_requests", {}, "sd 3\ne4\n.\n.\n"},
    {"pondering_a_setting_then_the_end", {}, "sd 3\ne4\nsd 4\n"},
};
INSTANTIATE_TEST_SUITE_P(Input, ProgressRequest, ::testing::ValuesIn(PROGRESS), CaseName());

// A command put aside during the program's search, then "quit": the search
// stops, its move is played and recorded, the command runs, then the
// program ends.
TEST(QuitDuringASearch, RunsTheLinesPutAsideFirst) {
  TempFolder folder;
  Outcome outcome = RunWith(folder, {}, "ponder off\nst 2\ne4\npgn x.pgn\nquit\n");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(Words(folder.Read("game.001")).size(), 2u) << outcome.output;
  const std::string pgn = folder.Read("x.pgn");
  EXPECT_NE(pgn.find("\n1. e4 "), npos) << outcome.output;
  EXPECT_NE(outcome.output.find("execution complete.\n"), npos) << outcome.output;
}

// A command that would start searches of its own is dropped, and says so;
// what came before and after it still runs.
TEST(QuitDuringASearch, DropsACommandThatWouldSearch) {
  TempFolder folder;
  Outcome outcome =
      RunWith(folder, {}, "ponder off\nst 2\ne4\nsavegame a.txt\nannotate w\nsavegame b.txt\nquit\n");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("annotate dropped: the program ends.\n"), npos) << outcome.output;
  EXPECT_TRUE(folder.Has("a.txt")) << outcome.output;
  EXPECT_TRUE(folder.Has("b.txt")) << outcome.output;
  EXPECT_EQ(Words(folder.Read("game.001")).size(), 2u) << outcome.output;
}

struct EndingCase {
  const char* name;
  std::string input;
  const char* must_say;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << Quoted(c.input); }

// Commands that search end with the input: they stop, say so, and the
// program ends, however long their searches were to take.
class EndOfInputUnder : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndOfInputUnder, ACommandThatSearchesEndsIt) {
  const EndingCase& c = GetParam();
  TempFolder folder;
  folder.Write("in.epd", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"a\";\n");
  folder.Write("out.epd", "the old output\n");
  folder.Write("cmds", "st 2147483647\ngo\nhistory\n");
  folder.Write("suite.txt",
               "title a\nsetboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq\nsolution e4\nend\n");
  const double start = Seconds();
  Outcome outcome = RunWith(folder, {"ponder=off"}, c.input);
  EXPECT_LT(Seconds() - start, 50) << outcome.output;
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find(c.must_say), npos) << outcome.output;
  EXPECT_NE(outcome.output.find("execution complete.\n"), npos) << outcome.output;
  EXPECT_EQ(folder.Read("out.epd"), "the old output\n");
}

const EndingCase ENDINGS[] = {
    {"annotate_put_aside", "st 2147483647\ne2e4\nannotate w\n", "annotation stopped at the end of input.\n"},
    {"annotate", "st 2147483647\ne2e4\n?\nannotate w\n", "annotation stopped at the end of input.\n"},
    {"epdpfga", "st 2147483647\nepdpfga in.epd out.epd\n",
     "the analysis stopped at the end of input before a record was done; out.epd is left as it was\n"},
    {"test", "st 2147483647\ntest suite.txt\n", "test stopped at the end of input.\n"},
    {"input", "ponder off\ninput cmds\n", "the input has ended: the rest of the command file is not run.\n"},
};
INSTANTIATE_TEST_SUITE_P(Input, EndOfInputUnder, ::testing::ValuesIn(ENDINGS), CaseName());

}  // namespace
