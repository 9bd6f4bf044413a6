// The search: iterative deepening, alpha-beta, quiescence, move ordering,
// transposition tables, draw rules, time control, pondering and resignation.
#ifndef PELLIK_SEARCH_SEARCH_H
#define PELLIK_SEARCH_SEARCH_H

#include <cstdint>

#include "board/board.h"

inline constexpr int REPETITION_LIST_SIZE = 166;

// Game history for repetition detection: keys since the last irreversible
// move, then the keys of the current search path.
extern std::uint64_t repetition_list[REPETITION_LIST_SIZE];
extern int repetition_head;

// History heuristic counters, by the low 12 bits of a move.
extern int history_w[4096], history_b[4096];

// Mate score remembered from the last search.
extern int last_mate_score;

#endif  // PELLIK_SEARCH_SEARCH_H
