// The moves the program's "history" command lists, read from its output.
#ifndef PELLIK_TESTS_ROBUSTNESS_HISTORY_H
#define PELLIK_TESTS_ROBUSTNESS_HISTORY_H

#include <string>
#include <vector>

// The moves of the last "history" listing in `output`, in order, passes
// included; empty when there is none.
std::vector<std::string> HistoryMoves(const std::string& output);

#endif  // PELLIK_TESTS_ROBUSTNESS_HISTORY_H
