// Square and bit order, justified masks, bit scans and population counts.
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "board/board.h"

// Pins down the board's bit layout and the scans built on it: square s is bit 63 - s, so A1 is the
// top bit and H8 the lowest. FirstOne therefore finds the lowest-numbered square of a set and
// LastOne the highest, and both give 64 for an empty set. The last test compares scans and
// population counts with the standard bit functions on pseudo-random sets from a fixed seed.
TEST(SquareOrder, SquareSIsBit63MinusS) {
  EXPECT_EQ(set_mask[A1], BitBoard{1} << 63);
  EXPECT_EQ(set_mask[H8], BitBoard{1});
  EXPECT_EQ(set_mask[B1], BitBoard{1} << 62);
  EXPECT_EQ(set_mask[A2], BitBoard{1} << 55);
  // Index 64, which the scans return for an empty set, maps to an empty set.
  EXPECT_EQ(set_mask[64], BitBoard{0});
  for (int s = 0; s < 64; s++) {
    EXPECT_EQ(clear_mask[s], ~set_mask[s]);
    EXPECT_EQ(Rank(s), s / 8);
    EXPECT_EQ(File(s), s % 8);
  }
}

TEST(Mask, JustifiedMasks) {
  EXPECT_EQ(Mask(1), set_mask[A1]);
  EXPECT_EQ(Mask(8), rank_mask[0]);
  // Above 64 the argument n keeps the low 128 - n bits: 120 leaves 8, the last rank.
  EXPECT_EQ(Mask(120), rank_mask[7]);
  EXPECT_EQ(Mask(127), set_mask[H8]);
  EXPECT_EQ(Mask(128), BitBoard{0});
  EXPECT_EQ(Mask(64), ~BitBoard{0});
  EXPECT_EQ(Mask(128 - 14), (BitBoard{1} << 14) - 1);
  EXPECT_EQ(mask_clear_entry, 0x9FFFFE00001FFFFFULL);
  EXPECT_EQ(mask_112, BitBoard{0xFFFF});
  EXPECT_EQ(mask_32, 0xFFFFFFFF00000000ULL);
}

TEST(BitScan, EveryEdgeAndSingleSquare) {
  EXPECT_EQ(FirstOne(set_mask[A1]), 0);
  EXPECT_EQ(FirstOne(set_mask[H8]), 63);
  EXPECT_EQ(LastOne(set_mask[A1] | set_mask[H8]), 63);
  EXPECT_EQ(FirstOne(0), 64);
  EXPECT_EQ(LastOne(0), 64);
  for (int s = 0; s < 64; s++) {
    EXPECT_EQ(FirstOne(set_mask[s]), s);
    EXPECT_EQ(LastOne(set_mask[s]), s);
    // A set with a second square at each end of the board.
    EXPECT_EQ(FirstOne(set_mask[s] | set_mask[H8]), s);
    EXPECT_EQ(LastOne(set_mask[s] | set_mask[A1]), s);
  }
  EXPECT_EQ(first_ones[0], 16);
  EXPECT_EQ(last_ones[0], 16);
  EXPECT_EQ(first_ones[0x8000], 0);
  EXPECT_EQ(first_ones[1], 15);
  EXPECT_EQ(last_ones[1], 15);
  EXPECT_EQ(last_ones[0x8000], 0);
  EXPECT_EQ(first_ones_8bit[0], 8);
  EXPECT_EQ(first_ones_8bit[0x80], 0);
  EXPECT_EQ(last_ones_8bit[1], 7);
  EXPECT_EQ(last_ones_8bit[0], 8);
}

TEST(BitScan, AgreesWithStandardScansOnRandomSets) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; i++) {
    BitBoard a = rng() & rng() & (i % 2 ? rng() : ~BitBoard{0});
    if (!a) continue;
    EXPECT_EQ(FirstOne(a), std::countl_zero(a));
    // countr_zero counts from the H8 end, hence 63 minus it; an empty set would give -1 instead of
    // 64, so it is skipped above.
    EXPECT_EQ(LastOne(a), 63 - std::countr_zero(a));
    EXPECT_EQ(Popcnt(a), std::popcount(a));
    EXPECT_EQ(Popcntl(a), std::popcount(a));
  }
  EXPECT_EQ(Popcnt(~BitBoard{0}), 64);
  EXPECT_EQ(Popcntl(~BitBoard{0}), 64);
  EXPECT_EQ(Popcnt(0), 0);
  EXPECT_EQ(Popcntl(0), 0);
}
