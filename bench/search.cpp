// Search speed: nodes per second on a middle game and an ending at fixed
// depth, and the built-in bench.
#include "search/search.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include "board/board.h"
#include "book/book.h"
#include "common/game.h"
#include "common/output.h"
#include "evaluate/evaluate.h"

namespace {

// The static flag makes this a one-time setup for the process, so the benchmarks can run in any
// order or alone and share the same tables.
void Prepare() {
  static bool ready = false;
  if (ready) return;
  InitializeBoardTables();
  InitializeChessBoard(&position[0]);
  AllocateTranspositionTables(16);
  AllocatePawnHash(12);
  AllocateKingHash(12);
  verbosity_level = 0;
  use_book = 0;
  ready = true;
}

void SearchPosition(benchmark::State& state, const char* board) {
  Prepare();
  std::int64_t nodes = 0;
  for (auto _ : state) {
    // The setup is repeated for each search because searching changes process-wide state, and it
    // is timed along with the search.
    if (SetBoardFromText(board)) ForgetSearchMemory();
    InitializeHashTables();
    pv[0].path_length = pv[0].path_depth = 0;
    // The game position sits at index 0 and the search starts at ply 1, so the root must be copied
    // there first.
    position[1] = position[0];
    search_depth = static_cast<int>(state.range(0));
    thinking = 1;
    benchmark::DoNotOptimize(Iterate(wtm, 1));
    thinking = 0;
    nodes += nodes_searched;
  }
  // The depth limit is global; clearing it keeps it from reaching a later benchmark.
  search_depth = 0;
  // kIsRate divides the sum by the measured time: 600000 nodes in 2 seconds show as 300000.
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void MiddleGame(benchmark::State& state) {
  SearchPosition(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq");
}
BENCHMARK(MiddleGame)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

void Ending(benchmark::State& state) { SearchPosition(state, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w"); }
BENCHMARK(Ending)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

void BuiltInBench(benchmark::State& state) {
  Prepare();
  std::int64_t nodes = 0;
  for (auto _ : state) nodes += Bench();
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BuiltInBench)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
