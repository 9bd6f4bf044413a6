// The evaluation tuner: positions of games with their results, the values
// of the evaluation's table it may change, and the fit (Texel's method: the
// mean squared error between the game result and a sigmoid of the score of
// quiet positions, the sigmoid's scale fitted first, then the values).
#ifndef PELLIK_TOOLS_TUNER_TUNER_H
#define PELLIK_TOOLS_TUNER_TUNER_H

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "evaluate/weights.h"

// ---------------------------------------------------------------------------
// Positions, 36 bytes each.
struct PackedPosition {
  std::uint8_t squares[32];  // a nibble a square, a1 first: 0 empty, 1-6 White PNBRQK, 9-14 Black
  std::uint8_t white_to_move;
  std::uint8_t castling;     // 1 K, 2 Q, 4 k, 8 q
  std::uint8_t move_number;  // capped at 255
  std::uint8_t result;       // White's score times 2: 0, 1, 2; bit 7: held out
};
static_assert(sizeof(PackedPosition) == 36);
inline double ResultOf(const PackedPosition& p) { return (p.result & 3) * 0.5; }
inline bool HeldOut(const PackedPosition& p) { return (p.result & 128) != 0; }

// How positions are read from games.
struct ReadingRules {
  int skip_moves = 8;       // the first moves of every game (the opening book's)
  int held_out_every = 10;  // every tenth game is held out of the fit
  int workers = 6;          // processes reading at once
};

// The quiet positions of the games in the PGN files: not in check, and no
// capture or promotion improves on the static score in the quiescence
// search.  Read by `rules.workers` processes at once.
std::vector<PackedPosition> ReadGames(const std::vector<std::string>& files, const ReadingRules& rules);
// Makes a packed position the game position and the root of a search
// (position[0] and position[1], root_wtm, move_number, the phase).
bool SetUpPosition(const PackedPosition& p);
// The packed form of position[ply].
PackedPosition Pack(int ply, int white_to_move, int move_number, int result2);
// The static score of position[1] for White, under the table in force.
int WhiteScore();
// Whether position[1] is quiet (see ReadGames).
bool Quiet();

// ---------------------------------------------------------------------------
// The values a fit may change.  A parameter is one number that is written to
// one or more places of the table (a piece-square value for White and the
// mirrored one for Black).
struct Parameter {
  std::string name;
  std::vector<int> slots;  // indices into the table seen as ints
  int low, high;           // the range kept
  int step;                // the change the score's slope is measured with
  int prepare;             // PreEvaluate() must run after a change
  int phase;               // -1, or the phase (0-2) outside which it does nothing
  int piece;               // 0, or the piece code whose square `square` it scores
  int square;              // White's square of a piece-square value
  int end_game_only;       // counts only in the end game
};
std::vector<Parameter> Parameters();
int Get(const EvalWeights& w, const Parameter& p);
void Set(EvalWeights& w, const Parameter& p, int value);
// Whether changing `p` can change the score of position[1].
bool Relevant(const Parameter& p);

// Writes the table as a C++ header defining tuned_weights; `command` and the
// figures go into its comment.
bool WriteTable(const EvalWeights& w, const std::string& file, const std::string& comment);

// ---------------------------------------------------------------------------
// The fit.
struct FitOptions {
  int workers = 6;
  int passes = 3;        // measurements of the slopes, each followed by descent
  int iterations = 200;  // descent steps on one measurement
  double rate = 0.5;
  double prior = 1e-6;  // pull towards the starting values
  std::string keep;     // names of values left alone, separated by commas
};
// Mean squared error of the positions under `w` with sigmoid scale k, for
// the fitted and the held-out positions.
struct Errors {
  double fitted, held_out;
  long fitted_count, held_out_count;
};
Errors MeasureErrors(const std::vector<PackedPosition>& positions, const EvalWeights& w, double k,
                     int workers);
double FitScale(const std::vector<PackedPosition>& positions, const EvalWeights& w, int workers);
// Fits the values from `start`; the sigmoid's scale `k` is fitted again
// after every pass and left at its last value.
EvalWeights FitWeights(const std::vector<PackedPosition>& positions, const EvalWeights& start, double& k,
                       const FitOptions& options);

// Prints how a fitted table `to` behaves against the starting one `from` on
// every `every`th position: how often the evaluation's early exit misjudges
// the side of a window, and how far the real change of the score strays
// from the fit's linear model, value by value.
void CheckTable(const std::vector<PackedPosition>& positions, const EvalWeights& from, const EvalWeights& to,
                int every, int workers);

// Runs `work(worker, workers)` in `workers` child processes, each writing
// its answer as bytes; returns the answers in the order of the workers.
std::vector<std::vector<char>> InWorkers(int workers, const std::function<std::vector<char>(int, int)>& work);

// A worker's answer is its values one after another, byte for byte.
template <class T>
void Put(std::vector<char>& out, const T& value) {
  const char* bytes = reinterpret_cast<const char*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}
template <class T>
T Take(const char*& at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

#endif  // PELLIK_TOOLS_TUNER_TUNER_H
