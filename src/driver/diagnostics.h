// Diagnostic commands: "score" and "display <piece>" (the evaluation and its
// tables), "perft", "divide" and "perf" (the move generator).
#ifndef PELLIK_DRIVER_DIAGNOSTICS_H
#define PELLIK_DRIVER_DIAGNOSTICS_H

#include <cstdint>

// "score": the evaluation of the game position term by term.
void OptionScore();
// "display <piece>": the piece-square tables of every piece name the word
// selects.
void OptionDisplayPieceTables(const char* piece);

// total_moves counts every legal move made at every ply of a perft tree.
extern std::int64_t total_moves;
inline constexpr int MAX_PERFT_DEPTH = 20;
// Counts the legal moves below position[ply] down to `depth` more plies into
// total_moves, printing those of plies up to trace_level.
void OptionPerft(int ply, int depth, int side);
// "perft depth": the tree below the game position; prints and returns the
// total, or refuses a depth outside 1..MAX_PERFT_DEPTH (returns -1).
std::int64_t PerftCommand(int depth);
// "divide depth": for every legal move of the game position its coordinates,
// its algebraic notation and the number of positions depth - 1 plies after
// it, then the total (the published perft figure); returns the total, or
// refuses a depth outside 1..MAX_PERFT_DEPTH (returns -1).
std::int64_t DivideCommand(int depth);
// "perf": times 100000 generations, then generations with every move made.
void PerfCommand();

#endif  // PELLIK_DRIVER_DIAGNOSTICS_H
