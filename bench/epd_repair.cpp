// Speed of repairing records whose move operands are not moves: each one
// the flexible SAN reader cannot place costs the most it ever costs, so a
// record of hundreds of them in a position with captures, checks, castling
// and promotions shows whether a file from outside can stall the program.
#include <benchmark/benchmark.h>

#include <string>

#include "epd/epd.h"

namespace {

// White can take and promote on f8 and h8 with check, and castle.
constexpr const char* POSITION = "rnbqkbRn/ppppppPp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

std::string Record(const std::string& operand, int count) {
  std::string line = std::string(POSITION) + " bm";
  for (int i = 0; i < count; i++) line += " " + operand;
  return line + ";";
}

void BM_RepairRecord(benchmark::State& state, const char* operand) {
  EPDInit();
  const std::string line = Record(operand, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    EpdRecord* epd = EPDDecode(line.c_str());
    EPDRepairEPD(epd);
    EPDReleaseEPD(epd);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// A square that some moves reach, every file and rank, and a real move.
BENCHMARK_CAPTURE(BM_RepairRecord, near_miss, "h8")->Arg(1)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepairRecord, every_letter, "abcdefgh1234567")
    ->Arg(1)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepairRecord, variant_spelling, "g7:h8q")
    ->Arg(1)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
