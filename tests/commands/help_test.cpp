// The help command: the summary, the topics and how a topic is selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/support.h"
#include "common/game.h"
#include "driver/command.h"
#include "driver/tools.h"
#include "epd/epdglue.h"

namespace {

// Runs Help() on chosen input and checks the text it prints and how much of the input it uses up.
// RunHelp supplies whatever follows the word "help": a bare line end asks for the summary, a blank
// and a word ask for a topic. Lines and Count then take the output apart, and SummaryNames reduces
// the summary to its command names so that it can be checked against the interpreter's own list.
// Many inputs carry a further line, which must still be unread afterwards because it belongs to
// the next command.
class HelpTest : public CommandTest {};

// Splits at line ends and keeps empty lines, so indexes match what is on the screen. A final line
// end adds no extra entry: "a\n\nb" and "a\n\nb\n" both give "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The search resumes one character after each match, so overlapping matches count separately: ".."
// is found three times in "....".
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    n++;
  return n;
}

// "help" followed by `rest` on the command input.
std::string RunHelp(const std::string& rest, std::string* unread = nullptr) {
  CommandInput in(rest);
  std::string out = Output([] { EXPECT_EQ(Help(), 1); });
  // The rest has to be fetched after Help() has run and while the input object still exists;
  // callers that pass no pointer skip this.
  if (unread) *unread = in.Rest();
  return out;
}

TEST_F(HelpTest, TheSummaryPausesAfterNullAndBeforeTheOtherCommands) {
  std::string unread;
  std::string out = RunHelp("\nnext\n", &unread);
  EXPECT_EQ(unread, "next\n");  // only the line end after "help" is taken
  EXPECT_EQ(Count(out, "more..."), 2);
  std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 75u);
  EXPECT_EQ(lines[0], "help command gives a detailed command syntax");
  EXPECT_EQ(lines[7], "d.........................displays chess ");
  EXPECT_EQ(lines[24], "null n....................null move reduces depth by n.");
  // The pause has no line end, so the next line follows it directly.
  EXPECT_EQ(lines[25], "more...ponder on|off.............toggle pondering off/on.");
  EXPECT_EQ(lines[36], "set.................sets board position. [help]");
  EXPECT_EQ(lines[41], "white.....................sets white to move.");
  // Then the commands the first part leaves out, in the same form: the
  // text begins in column 27.
  EXPECT_EQ(lines[42], "more...ansi on|off...............turns terminal colours on/off.");
  for (std::size_t i = 43; i < lines.size(); i++) {
    ASSERT_GT(lines[i].size(), 26u) << lines[i];
    EXPECT_EQ(lines[i][25], '.') << lines[i];
    EXPECT_NE(lines[i][26], '.') << lines[i];
  }
  EXPECT_EQ(lines[72], "xboard....................switches to the xboard protocol.");
  // The two inputs that act while the program searches come last.
  EXPECT_EQ(lines[73], "?.........................while it thinks: move now [help].");
  EXPECT_EQ(lines[74], "..........................while it thinks: progress [help].");
}

// The words that lead a line of the summary: the name before its arguments
// or its dots.
std::vector<std::string> SummaryNames() {
  std::vector<std::string> names;
  for (std::string line : Lines(RunHelp("\n"))) {
    // Without this the line "more...ponder on|off" would give the name "more" and ponder would
    // seem to be missing.
    if (line.rfind("more...", 0) == 0) line = line.substr(7);
    std::string::size_type end = line.find_first_of(" .");
    // Lines that begin with a blank or a dot, and lines with neither in them, name no command and
    // are dropped. "ponder on|off....." gives "ponder" and "white....." gives "white".
    if (end != 0 && end != std::string::npos) names.push_back(line.substr(0, end));
  }
  return names;
}

// Every command the interpreter knows, the main loop's "go" and "move", and
// the epd commands: each has a topic of its own that names it, and the
// summary lists it.
TEST_F(HelpTest, EveryCommandHasATopicAndALineInTheSummary) {
  EGInit();
  std::vector<std::string> words = {"go", "move"};
  for (int i = 0; i < OptionCommandCount(); i++) words.push_back(OptionCommandWord(i));
  // Guards against an empty or nearly empty command table, with which the loop below would pass
  // without checking much.
  ASSERT_GT(words.size(), 50u);
  for (const char* name : egcommstrv) words.push_back(name);
  // The summary does not depend on the word being tested, so it is run once, before the loop.
  const std::vector<std::string> listed = SummaryNames();
  for (const std::string& word : words) {
    std::string unread;
    std::string out = RunHelp(" " + word + "\nnext\n", &unread);
    EXPECT_EQ(out.find("no help available"), std::string::npos) << word;
    EXPECT_NE(out.find(word), std::string::npos) << word << ": " << out;
    // The topic's own line must be taken whole, line end included, and nothing beyond it.
    EXPECT_EQ(unread, "next\n") << word;
    // The epd commands are listed by the one that lists them all.
    const std::string name = word.rfind("epd", 0) == 0 ? "epdhelp" : word;
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
        << word << " is not in the summary";
  }
}

TEST_F(HelpTest, TopicsAndTheirAbbreviations) {
  struct Case {
    const char* topic;
    const char* first_line;
  };
  const Case cases[] = {
      {"analyze", "analyze"},
      {"annotate", "annotate b|w|bw [moves]"},
      {"book", "the book command controls the two opening books.  book.bin"},
      {"command", "[command]  commands are free-form.  for example, disable"},
      {"com", "[command]  commands are free-form.  for example, disable"},
      {"edit", "edit is used to set up or modify a board position.  it "},
      {"ed", "edit is used to set up or modify a board position.  it "},
      {"e", "edit is used to set up or modify a board position.  it "},
      {"ext", "extension is used to enable/disable/control specific search"},
      {"extension", "extension is used to enable/disable/control specific search"},
      {"set", "sb is used to set up the board in any position desired.  it"},
      {"s", "sb is used to set up the board in any position desired.  it"},
      {"time", "time controls whether the program uses cpu time or"},
      {"verbose", "verbose  0 -> no informational output except moves."},
      // These must be typed in full.
      {"an", "no help available for that command"},
      {"analyz", "no help available for that command"},
      {"boo", "no help available for that command"},
      {"ti", "no help available for that command"},
      {"v", "no help available for that command"},
      {"extensions", "no help available for that command"},
      {"qui", "no help available for that command"},
      {"div", "no help available for that command"},
      {"xb", "no help available for that command"},
      {"epd", "the epd commands work on files of epd records: one position a"},
      {"quit", "end (or quit)"},
      {"divide", "divide n"},
      // "d" is display, as the command is; "?" and "." are the inputs that
      // act during a search.
      {"d", "display [piece]"},
      {"?", "?"},
      {".", "."},
  };
  for (const Case& c : cases) {
    std::string unread;
    std::string out = RunHelp(std::string(" ") + c.topic + "\nnext\n", &unread);
    ASSERT_FALSE(out.empty()) << c.topic;
    EXPECT_EQ(Lines(out)[0], c.first_line) << c.topic;
    EXPECT_EQ(unread, "next\n") << c.topic;
  }
}

TEST_F(HelpTest, QuotedTopicLines) {
  std::string out = RunHelp(" verbose\n");
  std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[8], "verbose  9 -> display root moves as they are searched.");
  EXPECT_EQ(lines[9], "verbose 11 -> display intra-iteration node counts.");

  out = RunHelp(" annotate\n");
  lines = Lines(out);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[7], "stop after move 25.");

  out = RunHelp(" analyze\n");
  lines = Lines(out);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[7], "the number of moves, counting each player's move as one.");

  out = RunHelp(" edit\n");
  lines = Lines(out);
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[3], "x");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[9], "the ");
  EXPECT_EQ(lines[10], "end (\".\" for xboard) causes edit to exit.");
  EXPECT_EQ(lines[16], "");

  // The keywords the extension command takes, and no other.
  out = RunHelp(" ext\n");
  lines = Lines(out);
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[2], "check =     0/1 disables/enables the out-of-check extension");
  EXPECT_EQ(lines[5], "qcheck =    n   how far the capture-only (quiescence) search");
  EXPECT_EQ(lines[10], "recapture = 0/1 disables/enables the recapture extension");
  EXPECT_EQ(out.find("incheck"), std::string::npos);
  EXPECT_EQ(out.find("pawn ="), std::string::npos);
}

TEST_F(HelpTest, LongTopicsPauseWhereTheyShould) {
  std::string out = RunHelp(" book\n");
  EXPECT_EQ(Count(out, "more..."), 2);
  EXPECT_NE(out.find("book off...................turns the book completely off.\nmore..."),
            std::string::npos);
  EXPECT_NE(out.find("and is probably dangerous to use.\nmore..."), std::string::npos);
  EXPECT_NE(out.find("characters:  {?? ? = ! !! 0 1 2 3 4 5 6 7 8 9 A B C D E F}\n"), std::string::npos);
  EXPECT_NE(out.find("well-suited to Pellik's"), std::string::npos);
  // The build removes its temporary files: none is said to be left behind.
  EXPECT_EQ(out.find("sort."), std::string::npos);
  for (const char* line :
       {"[title information] (required)\n", "e4 e5 ... (a sequence of moves)\n",
        "[title information for next line] (required)\n", "e4 e6 ...\n", "end (required)\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line;

  out = RunHelp(" setboard\n");
  EXPECT_EQ(Count(out, "more..."), 1);
  EXPECT_NE(out.find("all pieces for that rank have been entered.\nmore..."), std::string::npos);
  EXPECT_NE(out.find("\n                  K2R/PPP////q/5ppp/7k/ b\n"), std::string::npos);
  EXPECT_NE(out.find("\n                   k  *  *  r  *  *  *  *\n"), std::string::npos);
  EXPECT_NE(out.find("\n                  -q  *  *  *  *  *  *  *\n"), std::string::npos);

  out = RunHelp(" time\n");
  EXPECT_EQ(Count(out, "more..."), 0);
  EXPECT_NE(out.find("\n      time nmoves/ntime/[nmoves/ntime]/[increment]\n"), std::string::npos);
  EXPECT_NE(out.find("\n        time 60/30/sd/30\n"), std::string::npos);
  EXPECT_NE(out.find("this sets 60 moves in 30 minutes, then game in 30\n"
                     "additional minutes.  an increment can be added if\n"
                     "desired.\n"),
            std::string::npos);

  out = RunHelp(" command\n");
  EXPECT_NE(out.find("\n\n   extension check 0\n   extension check=0\n   extension/check=0\n\n"),
            std::string::npos);
}

TEST_F(HelpTest, TheSetboardDiagramShowsItsExample) {
  // The diagram of the example must show the position the example sets up.
  std::string out = RunHelp(" setboard\n");
  std::vector<std::string> lines = Lines(out);
  std::vector<std::string> rows;
  // Picks the diagram out of the help text by shape: 18 blanks, then eight squares of a marker and
  // a letter with one blank between squares. The last letter is at 19 + 3 * 7 = 40, so a row is 41
  // characters long.
  for (const std::string& line : lines)
    if (line.size() == 41 && line.compare(0, 18, std::string(18, ' ')) == 0 &&
        (line[18] == ' ' || line[18] == '-'))
      rows.push_back(line);
  ASSERT_EQ(rows.size(), 8u);
  SetBoardFromText("K2R/PPP////q/5ppp/7k/ b");
  EXPECT_EQ(wtm, 0);
  // The first row is rank 8, so rank 7 in the loop reads rows[0]. The example starts with K2R: the
  // king's letter is at 19 and the rook, on file 3, has its marker at 27 and its letter at 28.
  for (int rank = 7; rank >= 0; rank--) {
    for (int file = 0; file < 8; file++) {
      const std::string& row = rows[7 - rank];
      char marker = row[18 + 3 * file];
      char letter = row[19 + 3 * file];
      int code = position[0].board[8 * rank + file];
      // Indexed by the piece code without its sign; the sign is the colour, shown by the marker.
      // Code -7 is thus "-q" and code 3 is " k". No piece has code 4, so "?" would match nothing
      // in the diagram.
      const char* names = " pnk?brq";
      if (code == 0) {
        EXPECT_EQ(letter, '*') << rank << file;
      } else {
        EXPECT_EQ(letter, names[code > 0 ? code : -code]) << rank << file;
        EXPECT_EQ(marker, code > 0 ? ' ' : '-') << rank << file;
      }
    }
  }
}

TEST_F(HelpTest, TrailingBlanksAreNoTopic) {
  std::string unread;
  // Blanks before the line end must not send the search for a topic on to the next line, or "edit"
  // would be swallowed as a topic instead of being left as the next command.
  std::string out = RunHelp("   \nedit\n", &unread);
  EXPECT_EQ(Lines(out)[0], "help command gives a detailed command syntax");
  EXPECT_EQ(unread, "edit\n");
}

TEST_F(HelpTest, AnOverlongTopicIsCut) {
  // A single "e" selects edit, so this shows that a run of them does not. In the second input the
  // word begins with a full topic name, and after being cut it must still be too long to match.
  std::string out = RunHelp(" " + std::string(300, 'e') + "\n");
  EXPECT_EQ(out, "no help available for that command\n");
  out = RunHelp(" edit" + std::string(300, 'x') + "\n");
  EXPECT_EQ(out, "no help available for that command\n");
}

}  // namespace
