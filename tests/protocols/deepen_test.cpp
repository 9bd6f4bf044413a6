// The front ends' deepening: one iteration a call of Iterate, and still one
// search as far as the transposition tables are concerned.
#include <gtest/gtest.h>

#include "board/board.h"
#include "common/output.h"
#include "driver/fen.h"
#include "driver/protocol.h"
#include "search/search.h"

namespace {

class DeepenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(AllocateTranspositionTables(14), 1);
    verbosity_level = 0;
    use_book = 0;
    FenPosition fen;
    char error[FEN_ERROR_SIZE];
    ASSERT_TRUE(ParseFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", fen, error,
                         sizeof error))
        << error;
    GameFrom(fen);
  }
  void TearDown() override {
    GameReset();
    verbosity_level = 9;
  }
};

TEST_F(DeepenTest, TablesAgeOncePerSearchNotOncePerDepth) {
  DeepenLimits limits;
  limits.max_depth = 5;
  SearchReport report;
  ProtocolDeepen(report, limits);  // the evaluation's weights are set for this root
  ASSERT_EQ(report.depth, 5);
  const int before = trans_generation;
  ProtocolDeepen(report, limits);
  EXPECT_EQ(report.depth, 5);
  EXPECT_EQ(trans_generation, before + 1);
  // What the earlier depths stored is the search's own: not old.
  int fresh = 0;
  for (int i = 0; i < hash_table_size; i++) fresh += !TransOld(trans_ref_w, trans_ref_w + i);
  EXPECT_EQ(fresh, trans_used_w);
  EXPECT_GT(fresh, 0);
  // Iterate ages the tables again on its own.
  EXPECT_EQ(search_ages_tables, 1);
}

}  // namespace
