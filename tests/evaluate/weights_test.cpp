// The table of values the evaluation reads: the same code reading the
// design's values from a table that can change must score exactly as the
// design does, each value must reach its own term, and the choice of table
// must reach the whole evaluation and forget what was cached under another.
#include <functional>

#include "support.h"

namespace {
using evaltest::EvaluationTest;
using evaltest::SetRoot;

// Positions of every phase and of the special cases: opening, castled
// middle games, a pawn race, bishops of opposite colours, no pawns at all.
constexpr const char* positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq",
    "r2q1rk1/1b2bppp/p2p1n2/1p1Pp3/4P3/2N2N1P/PPB2PP1/R1BQR1K1 b",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w",
    "6k1/R6p/1p4p1/8/3b4/6P1/5PKP/3B4 w",
    "8/5pk1/6p1/7p/7P/6P1/r4PK1/1R6 w",
    "8/8/1p6/8/6P1/k7/8/7K b",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
    "k7/8/2K5/8/8/8/8/7R w",
};

int EvaluateUnder(WeightSet set, const char* text) {
  weights_in_force = set;
  SetRoot(text);
  return Evaluate(1, wtm, -MAX_EVALUATION, MAX_EVALUATION);
}

class WeightsTest : public EvaluationTest {
 protected:
  void TearDown() override {
    weights_in_force = WeightSet::design;
    trial_weights = design_weights;
    EvaluationTest::TearDown();
  }
};

TEST_F(WeightsTest, TheDesignValuesReadFromATableScoreAsTheDesign) {
  trial_weights = design_weights;
  for (const char* text : positions) {
    int design = EvaluateUnder(WeightSet::design, text);
    EXPECT_EQ(MaterialWith<trial_weights>(position[1]), position[1].material_evaluation) << text;
    int trial = EvaluateUnder(WeightSet::trial, text);
    EXPECT_EQ(trial, design) << text;
    // The other side to move as well (races, the root side's terms).
    std::string other = text;
    other[other.find(' ') + 1] = wtm ? 'b' : 'w';
    EXPECT_EQ(EvaluateUnder(WeightSet::trial, other.c_str()), EvaluateUnder(WeightSet::design, other.c_str()))
        << other;
  }
}

// Each case changes one value and names the change of White's score it
// must bring, worked out from the rule the value belongs to.
struct OneValue {
  const char* name;
  const char* position;
  std::function<void(EvalWeights&)> change;
  int white_gain;
};

TEST_F(WeightsTest, EachValueReachesItsTerm) {
  const OneValue cases[] = {
      // Two white bishops, none for Black, no pawns: only the pair counts.
      {"bishop_pair", "4k3/8/8/8/8/8/8/2B1KB2 w", [](EvalWeights& w) { w.bishop_pair += 50; }, 50},
      // Four white pawns against three: the pawn's material value.
      {"pawn", "4k3/ppp5/8/8/8/8/PPPP4/4K3 w", [](EvalWeights& w) { w.pawn += 100; }, 100},
      // A knight on e4 of the piece-square table.
      {"knight_value_w", "4k3/p7/8/8/4N3/8/P7/4K3 w", [](EvalWeights& w) { w.knight_value_w[E4] += 30; }, 30},
      // A black knight on d5 of Black's table.
      {"knight_value_b", "4k3/p7/8/3n4/8/8/P7/4K3 w", [](EvalWeights& w) { w.knight_value_b[D5] += 30; },
       -30},
      // One isolated white pawn (h2) and one isolated black pawn (a7): both
      // files hold one pawn, so the two penalties cancel; a second white
      // h-pawn makes White's penalty isolated[2].
      {"isolated", "4k3/p7/8/8/8/7P/7P/4K3 w", [](EvalWeights& w) { w.isolated[2] += 40; }, -40},
      // The end-game king table: the white king on e1.
      {"king_value_w", "4k3/p7/8/8/8/8/P7/4K3 w", [](EvalWeights& w) { w.king_value_w[E1] += 25; }, 25},
      // A white rook on the seventh with a black pawn there.
      {"rook_seventh", "4k3/p2R4/8/8/8/8/P7/4K3 w", [](EvalWeights& w) { w.rook_seventh += 60; }, 60},
      // Bishops of opposite colours keep all of the score instead of half:
      // see BishopsOfOppositeColours below.
  };
  for (const OneValue& c : cases) {
    trial_weights = design_weights;
    c.change(trial_weights);
    int design = EvaluateUnder(WeightSet::design, c.position);
    int trial = EvaluateUnder(WeightSet::trial, c.position);
    int side = wtm ? 1 : -1;
    EXPECT_EQ(side * (trial - design), c.white_gain) << c.name;
  }
}

TEST_F(WeightsTest, BishopsOfOppositeColoursScaleTheScore) {
  // White: Kg2, Bc4 (light), pawns f2 g3 h2 a4; Black: Kg7, Bd6 (dark),
  // pawns f7 g6 h7.  The design halves, rounding down; 256/256 keeps it.
  const char* text = "8/5pkp/3b2p1/8/P1B5/6P1/5PKP/8 w";
  trial_weights = design_weights;
  trial_weights.opposite_bishops_scale = 256;
  int whole = EvaluateUnder(WeightSet::trial, text);
  int halved = EvaluateUnder(WeightSet::design, text);
  EXPECT_NE(whole, 0);
  EXPECT_EQ(halved, whole >> 1);
}

TEST_F(WeightsTest, ThePhaseBoundsComeFromTheTable) {
  // Two rooks and two minor pieces each (16 units): the end game; with the
  // bound at 15 it is not.
  const char* text = "r1b1k2r/pppp1ppp/2n5/8/8/2N5/PPPP1PPP/R1B1K2R w";
  trial_weights = design_weights;
  EvaluateUnder(WeightSet::trial, text);
  EXPECT_EQ(end_game, 1);
  trial_weights.end_game_pieces = 15;
  EvaluateUnder(WeightSet::trial, text);
  EXPECT_EQ(end_game, 0);
  EXPECT_EQ(opening + middle_game, 1);
}

TEST_F(WeightsTest, AnotherTableMakesCachedScoresStale) {
  SetRoot(positions[2]);
  EXPECT_EQ(PreEvaluate(wtm), 0);  // same weights, same phase and side
  // A king-safety count cached under the design's values...
  EvaluateKingSafetyW(1, position[1].white_king);
  std::uint64_t kept = 0;
  for (int i = 0; i < king_hash_table_size; i++) kept |= king_hash_table[i];
  ASSERT_NE(kept, 0u);
  // ...is gone once the other table is chosen, and the other caches are
  // reported stale.
  weights_in_force = WeightSet::tuned;
  EXPECT_EQ(PreEvaluate(wtm), 1);
  std::uint64_t left = 0;
  for (int i = 0; i < king_hash_table_size; i++) left |= king_hash_table[i];
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(PreEvaluate(wtm), 0);
}

TEST_F(WeightsTest, TheTablesInForceAreTheChosenOnes) {
  weights_in_force = WeightSet::design;
  EXPECT_EQ(&WeightsInForce(), &design_weights);
  weights_in_force = WeightSet::tuned;
  EXPECT_EQ(&WeightsInForce(), &tuned_weights);
  weights_in_force = WeightSet::trial;
  EXPECT_EQ(&WeightsInForce(), &trial_weights);
}

// The fitted values keep what the design's code relies on: a king-safety
// count fits the byte the king table keeps, the phase bound is a piece
// count, and the pawn tables keep their zero entries.
TEST(TunedWeights, KeepTheRangesTheCodeRelies) {
  const EvalWeights& w = tuned_weights;
  EXPECT_GT(w.end_game_pieces, 0);
  EXPECT_LT(w.end_game_pieces, 40);
  EXPECT_GE(w.opposite_bishops_scale, 0);
  EXPECT_LE(w.opposite_bishops_scale, 256);
  for (int v : w.shelter_a) EXPECT_GE(v, 0);
  for (int v : w.shelter_b) EXPECT_GE(v, 0);
  for (int v : w.shelter_c) EXPECT_GE(v, 0);
  EXPECT_EQ(w.isolated[0], 0);
  EXPECT_EQ(w.pawn_ram[0], 0);
  EXPECT_GT(w.pawn, 0);
  EXPECT_GT(w.knight, w.pawn);
  EXPECT_GT(w.rook, w.knight);
  EXPECT_GT(w.queen, w.rook);
}

}  // namespace
