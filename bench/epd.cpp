// Speed of the EPD toolkit: move-tree enumeration, flexible SAN reading and
// record decoding.
#include "epd/epd.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

// Leaves the toolkit holding the position without its record: EPDRealize makes the record's
// position current, so the record can be released before EPDGenMoves builds the move list from
// that current position.
void SetPosition(const char* text) {
  EpdRecord* epd = EPDDecode(text);
  EPDRealize(epd);
  EPDReleaseEPD(epd);
  EPDGenMoves();
}

void BM_EnumerateKiwipete(benchmark::State& state) {
  EPDInit();
  SetPosition(KIWIPETE);
  const int depth = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(EPDEnumerate(depth));
}
BENCHMARK(BM_EnumerateKiwipete)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// A spelling found only after many styles, and one found by none.
void BM_FlexibleRead(benchmark::State& state, const char* text) {
  EPDInit();
  SetPosition(KIWIPETE);
  // No move is played here, so each pass reads the text against the same position and move list.
  for (auto _ : state) benchmark::DoNotOptimize(EPDSANDecodeFlex(text));
}
BENCHMARK_CAPTURE(BM_FlexibleRead, canonical, "Qxf6");
// Names the same capture as "Qxf6", the queen on f3 taking on f6, but with a small piece letter,
// the origin square and a colon.
BENCHMARK_CAPTURE(BM_FlexibleRead, variant, "qf3:f6");
BENCHMARK_CAPTURE(BM_FlexibleRead, unknown, "junk")->Unit(benchmark::kMillisecond);

void BM_DecodeEncode(benchmark::State& state) {
  const char* line =
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - acn 123456; acs 5; "
      "bm Bb5; ce 35; id \"Ruy Lopez\"; pv Bb5 a6 Ba4 Nf6;";
  for (auto _ : state) {
    EpdRecord* epd = EPDDecode(line);
    benchmark::DoNotOptimize(EPDEncode(epd));
    // Released inside the loop, so memory does not grow with the iteration count; the release is
    // timed too.
    EPDReleaseEPD(epd);
  }
}
BENCHMARK(BM_DecodeEncode);

}  // namespace

BENCHMARK_MAIN();
