// Reading the program's own words in its output: its moves, the headers and
// lines of its search reports, the prompts.
#ifndef PELLIK_TESTS_PIPE_REPORTS_H
#define PELLIK_TESTS_PIPE_REPORTS_H

#include <string>
#include <vector>

// Arguments that keep the output readable and the program quiet about
// things a test does not look at: no colours, no bell, every search
// reported (noise 0) down to its iterations and new best lines (verbose 3,
// which leaves out the lines that overwrite themselves).
std::vector<std::string> Arguments(const std::vector<std::string>& more);

// A pattern for the program's own move as the console shows it
// ("\nBlack(2): Nc6 \n"); group 1 is the move.
std::string MovePattern(int white, int move_number);
// A pattern for the ponder line ("White(2): Nf3 [pondering]"); group 1 is
// the predicted move.
std::string PonderPattern(int white, int move_number);

// The search header that every new search prints first.
inline constexpr const char* kHeader = "depth   time   value    variation (";

// The depths of the completed iterations reported in `text` ("  6-> ").
std::vector<int> IterationDepths(const std::string& text);
// The first move of the last line of a search report in `text` (an
// iteration result, a new best line or a fail-high line): the move the
// search would play now.  "" when there is none.
std::string LastBestMove(const std::string& text);

#endif  // PELLIK_TESTS_PIPE_REPORTS_H
