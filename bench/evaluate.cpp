// Evaluation speed over a fixed set of positions (opening, middle game,
// end game), reported as evaluations per second.  The per-ply cached score
// is cleared before every call, so each one is a full evaluation; the pawn
// and king hash tables work as in a search (warm), or are absent (cold).
#include "evaluate/evaluate.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "board/board.h"
#include "common/game.h"
#include "common/output.h"
#include "search/search.h"

namespace {

constexpr const char* POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ",
    "1kr5/3n4/q3p2p/p2n2p1/PppB1P2/5BP1/1P2Q2P/3R2K1 w",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
    "8/8/1k6/8/2pP4/8/5K2/8 b",
    "6k1/pp3ppp/8/8/8/8/PP3PPP/6K1 w",
};

// The positions as roots of a search, prepared as the search prepares them.
std::vector<BoardState>& Roots() {
  static std::vector<BoardState> roots;
  if (roots.empty()) {
    InitializeBoardTables();
    verbosity_level = 0;
    for (const char* text : POSITIONS) {
      SetBoardFromText(text);
      roots.push_back(position[0]);
    }
  }
  return roots;
}

void RunEvaluations(benchmark::State& state) {
  std::vector<BoardState>& roots = Roots();
  std::int64_t count = 0;
  int sum = 0;
  for (auto _ : state) {
    for (const BoardState& root : roots) {
      state.PauseTiming();
      position[1] = root;
      root_wtm = 1;
      move_number = 1;
      PrepareEvaluation(1);
      state.ResumeTiming();
      for (int repeat = 0; repeat < 64; repeat++) {
        static_eval[1] = 0;
        sum += Evaluate(1, 1, -99999, 99999);
      }
      count += 64;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(count);
}

void BM_EvaluateWarmTables(benchmark::State& state) {
  Roots();
  AllocatePawnHash(12);
  AllocateKingHash(12);
  RunEvaluations(state);
}
BENCHMARK(BM_EvaluateWarmTables);

void BM_EvaluateWithoutTables(benchmark::State& state) {
  Roots();
  AllocatePawnHash(0);
  AllocateKingHash(0);
  RunEvaluations(state);
  AllocatePawnHash(12);
  AllocateKingHash(12);
}
BENCHMARK(BM_EvaluateWithoutTables);

}  // namespace

BENCHMARK_MAIN();
