// Move-generator speed: perft trees of the initial position and Kiwipete,
// reported as moves made (tree nodes) per second.  The count checks itself
// against the published totals, so a fast wrong generator cannot pass.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "board/board.h"
#include "common/game.h"
#include "driver/diagnostics.h"
#include "moves/moves.h"

namespace {

struct Tree {
  const char* setup;
  int depth;
  std::int64_t total;  // published leaf counts summed over depths 1..depth
};

constexpr Tree INITIAL = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 5,
                          20 + 400 + 8902 + 197281 + 4865609};
constexpr Tree KIWIPETE = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq", 4,
                           48 + 2039 + 97862 + 4085603};

void Perft(benchmark::State& state, const Tree& tree) {
  InitializeBoardTables();
  SetBoardFromText(tree.setup);
  std::int64_t nodes = 0;
  for (auto _ : state) {
    position[1] = position[0];
    last[0] = move_list;
    total_moves = 0;
    OptionPerft(1, tree.depth, wtm);
    if (total_moves != tree.total) {
      state.SkipWithError("perft total differs from the published count");
      break;
    }
    nodes += total_moves;
  }
  state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_PerftInitial(benchmark::State& state) { Perft(state, INITIAL); }
void BM_PerftKiwipete(benchmark::State& state) { Perft(state, KIWIPETE); }

// Generation alone, as the "perf" command times it.
void BM_GenerateKiwipete(benchmark::State& state) {
  InitializeBoardTables();
  SetBoardFromText(KIWIPETE.setup);
  const BitBoard target = ~position[0].w_occupied;
  std::int64_t moves = 0;
  for (auto _ : state) {
    Move* end = GenerateMoves(0, 1, 1, target, 1, move_list);
    benchmark::DoNotOptimize(end);
    moves += end - move_list;
  }
  state.counters["moves"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_PerftInitial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftKiwipete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateKiwipete);
BENCHMARK_MAIN();
