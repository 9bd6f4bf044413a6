// The transposition table: probing, storing, replacement and ageing.
#include <initializer_list>

#include "search/support.h"

namespace {

class TransTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    Setup("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq");
    for (int ply = 0; ply < MAX_PLY; ply++) {
      position[ply] = position[0];
      pv[ply].path_length = 0;
      static_eval[ply] = 0;
    }
    key = position[0].hash_key;
  }
  // Probes position[ply] with the given window; the value through the pointer.
  int Probe(int ply, int depth, int alpha, int beta, int* value) {
    *value = alpha;
    return Lookup(ply, depth, 1, value, alpha, beta);
  }
  // An entry of another position (its key bits differ) in probe slot k,
  // written in the current generation.
  void Foreign(int k, int depth) {
    TransEntry* slot = TransSlot(trans_ref_w, key, k);
    TransWrite(trans_ref_w, slot, TransWord1(0, TRANS_BIAS, TRANS_BIAS, trans_exact),
               TransWord2(key ^ (std::uint64_t{0x5555} << 40), depth, trans_generation));
  }
  // Whether every entry's key byte (the probe's filter) is the top byte of
  // the key the entry holds.
  static bool KeyBytesInStep() {
    for (const TransEntry* table : {trans_ref_w, trans_ref_b}) {
      const std::uint8_t* tags = TransTags(table);
      for (int i = 0; i < hash_table_size + 4096; i++)
        if (tags[i] != static_cast<std::uint8_t>(table[i].word2 >> 40)) return false;
    }
    return true;
  }
  // The entries of the first hash_table_size of a table not old, counted.
  static int CountFresh(const TransEntry* table) {
    int fresh = 0;
    for (int i = 0; i < hash_table_size; i++) fresh += !TransOld(table, table + i);
    return fresh;
  }
  std::uint64_t key;
};

TEST_F(TransTest, MateScoresKeepTheirDistanceFromTheNode) {
  // Mate in 65536 - 65530 plies from the root, found at ply 3: the table
  // stores the distance from that node, and a probe at ply 5 is two plies
  // further from the root.
  StoreBest(3, 4, 1, 65530, 0);
  int value;
  ASSERT_EQ(Probe(5, 4, -MATE, MATE, &value), trans_exact);
  EXPECT_EQ(value, 65528);
  StoreBest(3, 6, 1, -65530, -MATE);
  ASSERT_EQ(Probe(5, 4, -MATE, MATE, &value), trans_exact);
  EXPECT_EQ(value, -65528);
}

TEST_F(TransTest, MateBoundsKeepTheirDistanceFromTheNode) {
  // A node at ply 4 that failed low against "mated at ply 8" is mated
  // within 4 plies of itself.  Probed two plies nearer the root (the next
  // search, or a shorter way to the same position) that is mated at ply 6
  // or sooner: it fails low against that and anything above, but is no
  // proof of a mate at ply 5.
  pv[4].path_length = 0;
  StoreBest(4, 3, 1, -(MATE - 8), -(MATE - 8));
  int value;
  EXPECT_EQ(Probe(2, 3, -(MATE - 7), MATE, &value), 2);
  EXPECT_EQ(Probe(2, 3, -(MATE - 6), MATE, &value), 2);
  EXPECT_EQ(Probe(2, 3, -(MATE - 5), MATE, &value), 0);
  // A node at ply 3 whose move mated at ply 8 (a lower bound, 5 plies
  // from it) is probed at ply 5: that is a mate at ply 10, not sooner.
  current_move[3] = Parse("Nc3", 1);
  StoreRefutation(3, 3, 1, MATE - 8);
  EXPECT_EQ(Probe(5, 3, -MATE, MATE - 10, &value), 3);
  EXPECT_EQ(Probe(5, 3, -MATE, MATE - 9, &value), 0);
  // Probed nearer the root, the same bound is a mate at ply 6.
  EXPECT_EQ(Probe(1, 3, -MATE, MATE - 6, &value), 3);
  EXPECT_EQ(Probe(1, 3, -MATE, MATE - 5, &value), 0);
}

TEST_F(TransTest, ExactValueIsCappedAtBeta) {
  StoreBest(2, 3, 1, 500, 0);
  int value;
  EXPECT_EQ(Probe(2, 3, 0, 300, &value), trans_exact);
  EXPECT_EQ(value, 300);
  EXPECT_EQ(Probe(2, 3, 0, 1000, &value), trans_exact);
  EXPECT_EQ(value, 500);
}

TEST_F(TransTest, UpperBoundDecidesOnlyAtOrBelowAlpha) {
  Move move = Parse("Bb5", 1);
  pv[2].path_length = 0;
  StoreBest(2, 3, 1, -100, -100);  // nothing beat alpha: an upper bound
  // Give the entry a move to see that a probe hands it out.
  TransSlot(trans_ref_w, key, 0)->word1 |= move;
  int value;
  EXPECT_EQ(Probe(2, 3, -50, 100, &value), trans_upper_bound);
  hash_move[2] = 0;
  EXPECT_EQ(Probe(2, 3, -200, 100, &value), trans_no_value);
  EXPECT_EQ(hash_move[2], move);
}

TEST_F(TransTest, LowerBoundDecidesOnlyAtOrAboveBeta) {
  current_move[2] = Parse("Nc3", 1);
  StoreRefutation(2, 4, 1, 250);
  int value;
  EXPECT_EQ(Probe(2, 4, 0, 200, &value), trans_lower_bound);
  EXPECT_EQ(Probe(2, 4, 0, 300, &value), trans_no_value);
  EXPECT_EQ(hash_move[2], current_move[2]);
}

TEST_F(TransTest, ShallowEntryStillGivesMoveAndEvaluation) {
  current_move[2] = Parse("d4", 1);
  static_eval[2] = -37;
  StoreRefutation(2, 4, 1, 250);
  static_eval[2] = 0;
  hash_move[2] = 0;
  int value;
  EXPECT_EQ(Probe(2, 5, 0, 200, &value), trans_no_value);
  EXPECT_EQ(hash_move[2], current_move[2]);
  EXPECT_EQ(static_eval[2], -37);
}

TEST_F(TransTest, MissClearsMoveAndEvaluation) {
  hash_move[2] = 77;
  static_eval[2] = 5;
  int value;
  EXPECT_EQ(Probe(2, 0, 0, 1, &value), trans_no_value);
  EXPECT_EQ(hash_move[2], 0u);
  EXPECT_EQ(static_eval[2], 0);
}

TEST_F(TransTest, DeeperExactResultSurvivesAShallowerStore) {
  StoreBest(2, 6, 1, 400, 0);
  StoreBest(2, 3, 1, 100, 0);
  int value;
  ASSERT_EQ(Probe(2, 6, -MATE, MATE, &value), trans_exact);
  EXPECT_EQ(value, 400);
}

TEST_F(TransTest, UpperBoundIsOverwrittenByAShallowerStore) {
  StoreBest(2, 6, 1, 0, 0);  // upper bound at depth 6
  StoreBest(2, 3, 1, 100, 0);
  int value;
  ASSERT_EQ(Probe(2, 3, -MATE, MATE, &value), trans_exact);
  EXPECT_EQ(value, 100);
}

TEST_F(TransTest, RefutationReplacesOnlyWhenDeeper) {
  StoreBest(2, 4, 1, 400, 0);  // exact at depth 4
  current_move[2] = Parse("d4", 1);
  StoreRefutation(2, 4, 1, 900);
  int value;
  ASSERT_EQ(Probe(2, 4, -MATE, MATE, &value), trans_exact);
  EXPECT_EQ(value, 400);
  StoreRefutation(2, 5, 1, 900);
  EXPECT_EQ(Probe(2, 5, 0, 800, &value), trans_lower_bound);
}

TEST_F(TransTest, NullMoveRefutationStoresNoMove) {
  current_move[2] = 0;
  StoreRefutation(2, 4, 1, 900);
  int value;
  Probe(2, 4, 0, 800, &value);
  EXPECT_EQ(hash_move[2], 0u);
}

TEST_F(TransTest, ShallowestOfFourForeignEntriesIsReplaced) {
  Foreign(0, 9);
  Foreign(1, 5);
  Foreign(2, 3);
  Foreign(3, 3);
  StoreBest(2, 1, 1, 10, 0);
  EXPECT_TRUE(TransMatches(*TransSlot(trans_ref_w, key, 2), key));
  EXPECT_FALSE(TransMatches(*TransSlot(trans_ref_w, key, 3), key));
  EXPECT_EQ(TransDepth(*TransSlot(trans_ref_w, key, 0)), 9);
}

TEST_F(TransTest, OldEntryIsReplacedFirst) {
  Foreign(1, 5);
  AgeTranspositionTables();  // slot 1 is of the last search
  Foreign(0, 9);
  Foreign(2, 1);
  Foreign(3, 8);
  StoreBest(2, 1, 1, 10, 0);
  EXPECT_TRUE(TransMatches(*TransSlot(trans_ref_w, key, 1), key));
  EXPECT_FALSE(TransMatches(*TransSlot(trans_ref_w, key, 2), key));
}

TEST_F(TransTest, AgeingMarksEveryEntryOld) {
  StoreBest(2, 1, 1, 10, 0);
  const TransEntry* slot = TransSlot(trans_ref_w, key, 0);
  EXPECT_FALSE(TransOld(trans_ref_w, slot));
  AgeTranspositionTables();
  EXPECT_TRUE(TransOld(trans_ref_w, slot));
  EXPECT_EQ(CountFresh(trans_ref_w), 0);
  EXPECT_EQ(CountFresh(trans_ref_b), 0);
  int value;
  EXPECT_EQ(Probe(2, 1, -MATE, MATE, &value), trans_exact);  // old entries still answer
  // A move stored into an old entry leaves it old.
  pv[2].path[2] = Parse("Bc4", 1);
  pv[2].path_length = 2;
  StorePV(2, 1);
  EXPECT_TRUE(TransOld(trans_ref_w, slot));
  EXPECT_EQ(TransMove(*slot), pv[2].path[2]);
}

TEST_F(TransTest, OverflowEntriesNeverAge) {
  // A key whose first probe slot is the last regular entry: the other three
  // lie in the overflow room past the end, which is never aged.
  key = (key & ~hash_mask) | (hash_mask & ~std::uint64_t{0});
  position[2].hash_key = key;
  Foreign(0, 9);
  Foreign(1, 5);
  Foreign(2, 1);
  Foreign(3, 8);
  AgeTranspositionTables();
  EXPECT_TRUE(TransOld(trans_ref_w, TransSlot(trans_ref_w, key, 0)));
  EXPECT_FALSE(TransOld(trans_ref_w, TransSlot(trans_ref_w, key, 1)));
  Foreign(0, 9);  // the regular slot written again in this search
  // No slot is old or empty: the shallowest is replaced, not the first
  // overflow slot.
  StoreBest(2, 1, 1, 10, 0);
  EXPECT_TRUE(TransMatches(*TransSlot(trans_ref_w, key, 2), key));
  EXPECT_FALSE(TransMatches(*TransSlot(trans_ref_w, key, 1), key));
}

TEST_F(TransTest, GenerationsKeepTheirMeaningWhenTheyStartAgain) {
  // One entry whose evaluation and bound go stale when the weights change,
  // one written under the new weights, and many searches later one of the
  // current search: through every renumbering of the generations each
  // keeps what it stands for.
  Move move = Parse("Bb5", 1);
  pv[2].path[2] = move;
  pv[2].path_length = 2;
  static_eval[2] = 40;
  StoreBest(2, 5, 1, 300, 0);
  const TransEntry* stale = TransSlot(trans_ref_w, key, 0);
  PrepareEvaluation(1);
  PrepareEvaluation(0);  // another side to move at the root: new weights
  position[3].hash_key = key ^ 0x123456789ABCDEF0ull;
  static_eval[3] = 70;
  StoreBest(3, 3, 1, 200, 0);
  const TransEntry* whole = TransSlot(trans_ref_w, position[3].hash_key, 0);
  for (int i = 0; i < 3 * TRANS_GENERATIONS + 7; i++) AgeTranspositionTables();
  position[4].hash_key = key ^ 0x0FEDCBA987654321ull;
  StoreBest(4, 2, 1, 100, 0);
  const TransEntry* fresh = TransSlot(trans_ref_w, position[4].hash_key, 0);

  EXPECT_TRUE(TransOld(trans_ref_w, stale));
  EXPECT_TRUE(TransOld(trans_ref_w, whole));
  EXPECT_FALSE(TransOld(trans_ref_w, fresh));
  EXPECT_EQ(CountFresh(trans_ref_w), trans_used_w);
  EXPECT_EQ(trans_used_w, 1);
  int value;
  static_eval[2] = static_eval[3] = 0;
  EXPECT_EQ(Probe(2, 5, -MATE, MATE, &value), trans_no_value);  // no bound any more
  EXPECT_EQ(static_eval[2], 0);                                 // nor an evaluation
  EXPECT_EQ(hash_move[2], move);                                // but the move,
  EXPECT_EQ(TransDepth(*stale), 5);                             // the depth
  EXPECT_EQ(TransValue(*stale), TRANS_BIAS + 300);              // and the value
  EXPECT_EQ(Probe(3, 3, -MATE, MATE, &value), trans_exact);
  EXPECT_EQ(value, 200);
  EXPECT_EQ(static_eval[3], 70);
}

TEST_F(TransTest, EntriesOfThisSearchAreCountedAsTheyAreWritten) {
  Setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq");
  SearchTo(4);
  EXPECT_GT(trans_used_w, 0);
  EXPECT_EQ(trans_used_w, CountFresh(trans_ref_w));
  EXPECT_EQ(trans_used_b, CountFresh(trans_ref_b));
  SearchTo(5);  // a second search over the entries of the first
  EXPECT_EQ(trans_used_w, CountFresh(trans_ref_w));
  EXPECT_EQ(trans_used_b, CountFresh(trans_ref_b));
}

TEST_F(TransTest, StorePVTakesTheFirstSlotOfAnUnknownPosition) {
  Foreign(0, 20);
  Move move = Parse("Bc4", 1);
  pv[2].path[2] = move;
  pv[2].path_length = 2;
  StorePV(2, 1);
  const TransEntry& slot = *TransSlot(trans_ref_w, key, 0);
  EXPECT_TRUE(TransMatches(slot, key));
  EXPECT_EQ(TransMove(slot), move);
  EXPECT_EQ(TransType(slot), trans_no_value);
  int value;
  EXPECT_EQ(Probe(2, 0, -MATE, MATE, &value), trans_no_value);  // a move but never a value
  EXPECT_EQ(hash_move[2], move);
}

TEST_F(TransTest, StorePVChangesOnlyTheMoveOfAKnownPosition) {
  StoreBest(2, 5, 1, 321, 0);
  Move move = Parse("Bc4", 1);
  pv[2].path[2] = move;
  pv[2].path_length = 2;
  StorePV(2, 1);
  int value;
  ASSERT_EQ(Probe(2, 5, -MATE, MATE, &value), trans_exact);
  EXPECT_EQ(value, 321);
  EXPECT_EQ(hash_move[2], move);
}

TEST_F(TransTest, StorePVRefusesAMoveThatDoesNotFit) {
  Move bogus = MakeMoveWord(B1, D2, knight);  // d2 holds a white pawn
  pv[2].path[2] = bogus;
  pv[2].path_length = 2;
  StorePV(2, 1);
  int value;
  Probe(2, 0, -MATE, MATE, &value);
  EXPECT_EQ(hash_move[2], 0u);
}

TEST_F(TransTest, SidesHaveTablesOfTheirOwn) {
  StoreBest(2, 3, 1, 500, 0);
  int value = 0;
  EXPECT_EQ(Lookup(2, 3, 0, &value, -MATE, MATE), trans_no_value);
  EXPECT_EQ(Lookup(2, 3, 1, &value, -MATE, MATE), trans_exact);
}

TEST_F(TransTest, WithoutTablesEverythingIsAMiss) {
  ASSERT_EQ(AllocateTranspositionTables(0), 1);
  EXPECT_EQ(hash_table_size, 0);
  StoreBest(2, 3, 1, 500, 0);
  current_move[2] = Parse("d4", 1);
  StoreRefutation(2, 3, 1, 500);
  int value = 0;
  hash_move[2] = 9;
  EXPECT_EQ(Lookup(2, 3, 1, &value, -MATE, MATE), trans_no_value);
  EXPECT_EQ(hash_move[2], 0u);
  AgeTranspositionTables();
  InitializeHashTables();
  // A search runs without the tables.
  Setup("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w");
  EXPECT_EQ(SearchTo(3), MATE - 2);
}

TEST_F(TransTest, AllocationRejectsSizesOutOfRange) {
  EXPECT_EQ(AllocateTranspositionTables(-1), -1);
  EXPECT_EQ(AllocateTranspositionTables(MAX_LOG_HASH_SIZE + 1), -1);
  EXPECT_EQ(hash_table_size, 16384);  // unchanged
  ASSERT_EQ(AllocateTranspositionTables(10), 1);
  EXPECT_EQ(hash_table_size, 1024);
  EXPECT_EQ(hash_mask, 1023u);
}

TEST_F(TransTest, ScoresBeyondTheFieldAreNotStored) {
  // A board full of queens can score beyond what the 20-bit fields hold;
  // such a result is dropped rather than stored wrapped round.
  StoreBest(2, 3, 1, -200000, -300000);
  int value;
  EXPECT_EQ(Probe(2, 3, -MATE, MATE, &value), trans_no_value);
  static_eval[2] = -150000;
  StoreBest(2, 3, 1, 100, 0);
  static_eval[2] = 0;
  ASSERT_EQ(Probe(2, 3, -MATE, MATE, &value), trans_exact);
  EXPECT_EQ(static_eval[2], 0);  // no evaluation stored
}

TEST_F(TransTest, ProbesTellPositionsApartByTheWholeKey) {
  // Probe slot 0 holds a position whose key differs from this one only in
  // its top byte (the byte the probe looks at first), slot 1 one that
  // shares the top byte but differs below it: neither is this position.
  const std::uint64_t word1 = TransWord1(0, TRANS_BIAS, TRANS_BIAS + 300, trans_exact);
  TransWrite(trans_ref_w, TransSlot(trans_ref_w, key, 0), word1,
             TransWord2(key ^ (std::uint64_t{0xFF} << 56), 9, trans_generation));
  Foreign(1, 9);
  int value;
  EXPECT_EQ(Probe(2, 0, -MATE, MATE, &value), trans_no_value);
  EXPECT_EQ(hash_move[2], 0u);
  // The position's own entry goes to the first slot that is empty.
  pv[2].path_length = 0;
  StoreBest(2, 3, 1, 250, 0);
  EXPECT_TRUE(TransMatches(*TransSlot(trans_ref_w, key, 2), key));
  ASSERT_EQ(Probe(2, 3, -MATE, MATE, &value), trans_exact);
  EXPECT_EQ(value, 250);
  EXPECT_TRUE(KeyBytesInStep());
}

TEST_F(TransTest, KeyBytesFollowEveryWriteOfASearch) {
  // A search writes thousands of entries, overwrites many and installs its
  // line between iterations; clearing the tables clears the bytes too.
  SearchTo(6);
  EXPECT_TRUE(KeyBytesInStep());
  InitializeHashTables();
  EXPECT_TRUE(KeyBytesInStep());
}

}  // namespace
