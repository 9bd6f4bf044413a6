// Reading the program's own words in its output: its moves, the headers and
// lines of its search reports, the prompts.
#ifndef PELLIK_TESTS_PIPE_REPORTS_H
#define PELLIK_TESTS_PIPE_REPORTS_H

#include <string>
#include <vector>

#include "common/child.h"

// Arguments that keep the output readable and the program quiet about
// things a test does not look at: no colours, no bell, every search
// reported (noise 0) down to its iterations and new best lines (verbose 3,
// which leaves out the lines that overwrite themselves).
std::vector<std::string> Arguments(const std::vector<std::string>& more);

// The search header that every new search prints first.
inline constexpr const char* HEADER = "depth   time   value    variation (";

// The program's own move as the console shows it, "Black(2): Nc6 " on a
// line of its own; part 1 is the move.
LineTest ProgramMove(int white, int move_number);
// The ponder line, "White(2): Nf3 [pondering]"; part 1 is the predicted move.
LineTest PonderLine(int white, int move_number);
// The result line of iteration `depth` ("               6->   0.1s ...").
LineTest IterationDone(int depth);
// A line that begins with `text`, or that holds it anywhere.
LineTest Beginning(const std::string& text);
LineTest Holding(const std::string& text);

// Plays 1. e4 for the program's opponent at the first prompt and waits until
// the program's search (Black's reply) has completed iteration `depth`;
// returns the position of that report, or nothing when the program is gone.
Found ThinkAboutE4(Child& s, int depth);

// How many times `text` occurs in `where`.
int Count(const std::string& where, const std::string& text);

// The blank-separated words of a line.
std::vector<std::string> Words(const std::string& line);
// The depth of an iteration result line, or -1 for any other line.
int IterationDepth(const std::string& line);
// The depths of the completed iterations reported in `text`, in order.
std::vector<int> IterationDepths(const std::string& text);
// The first move of the last line of a search report in `text` (an
// iteration result, a new best line or a fail-high line): the move the
// search would play now.  "" when there is none.
std::string LastBestMove(const std::string& text);

#endif  // PELLIK_TESTS_PIPE_REPORTS_H
