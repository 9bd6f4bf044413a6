// The bench's node count: a signature of the search and the evaluation.
#include <string>

#include "search/support.h"

namespace {

// The total of the built-in positions at the bench depth.  A change to the
// search or the evaluation that changes it must update it deliberately.
constexpr std::int64_t bench_signature = 1819972;
// The same with the selective search switched on.
constexpr std::int64_t bench_signature_selective = 175303;
// The same with the fitted evaluation weights ("tuned on").
constexpr std::int64_t bench_signature_tuned = 1879669;

TEST_F(SearchTest, BenchSignature) {
  testing::internal::CaptureStdout();
  std::int64_t nodes = Bench();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(nodes, bench_signature);
  EXPECT_NE(out.find("bench: " + std::to_string(nodes) + " nodes"), std::string::npos) << out;
}

TEST_F(SearchTest, BenchSignatureSelective) {
  selective_search = 1;
  testing::internal::CaptureStdout();
  std::int64_t nodes = Bench();
  std::string out = testing::internal::GetCapturedStdout();
  selective_search = 0;
  EXPECT_EQ(nodes, bench_signature_selective);
  EXPECT_NE(out.find("bench: " + std::to_string(nodes) + " nodes"), std::string::npos) << out;
}

// Each table of weights has its own count, and going back to the design's
// values after the fitted ones gives the design's count again: nothing
// cached under one table is used under the other.
TEST_F(SearchTest, BenchSignatureOfTheTunedWeights) {
  testing::internal::CaptureStdout();
  weights_in_force = WeightSet::tuned;
  std::int64_t tuned = Bench();
  weights_in_force = WeightSet::design;
  std::int64_t design = Bench();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(tuned, bench_signature_tuned);
  EXPECT_EQ(design, bench_signature);
  EXPECT_NE(out.find("bench: " + std::to_string(tuned) + " nodes"), std::string::npos) << out;
}

TEST_F(SearchTest, BenchLeavesTheGameAsItWas) {
  Setup("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq");
  move_number = 3;
  BoardState before = position[0];
  int head = repetition_head;
  testing::internal::CaptureStdout();
  std::int64_t first = Bench();
  std::int64_t second = Bench();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(first, second);  // deterministic
  EXPECT_EQ(std::memcmp(&before, &position[0], sizeof before), 0);
  EXPECT_EQ(wtm, 1);
  EXPECT_EQ(move_number, 3);
  EXPECT_EQ(repetition_head, head);
  EXPECT_EQ(search_depth, 0);
}

}  // namespace
