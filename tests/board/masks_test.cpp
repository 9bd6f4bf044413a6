// Fixed masks: files, ranks, sides, regions, pawn-structure masks and the
// pawn-race sets.
#include <gtest/gtest.h>

#include <initializer_list>

#include "board/board.h"

// Compares the fixed mask tables with sets written out square by square or built from simpler
// masks. Squares ORs set_mask entries together, so the expectations rest on set_mask, file_mask
// and rank_mask being right. The pawn tests concentrate on board edges, where a neighbouring file
// or rank does not exist and a mask must not wrap round. The last test covers the pawn-race sets.
static BitBoard Squares(std::initializer_list<int> squares) {
  BitBoard set = 0;
  for (int s : squares) set |= set_mask[s];
  return set;
}

TEST(Masks, FilesRanksAndSides) {
  EXPECT_EQ(file_mask[0], Squares({A1, A2, A3, A4, A5, A6, A7, A8}));
  EXPECT_EQ(rank_mask[7], Squares({A8, B8, C8, D8, E8, F8, G8, H8}));
  // This mask leaves out the adjacent file: from file 5 it starts at file 7, and from file 6
  // nothing is left. The "empty" variants below include the adjacent file.
  EXPECT_EQ(right_side_mask[5], file_mask[7]);
  EXPECT_EQ(right_side_mask[6], BitBoard{0});
  EXPECT_EQ(left_side_mask[1], BitBoard{0});
  EXPECT_EQ(left_side_mask[2], file_mask[0]);
  EXPECT_EQ(right_side_empty_mask[7], BitBoard{0});
  EXPECT_EQ(right_side_empty_mask[6], file_mask[7]);
  EXPECT_EQ(left_side_empty_mask[0], BitBoard{0});
  EXPECT_EQ(left_half_mask | right_half_mask, ~BitBoard{0});
  EXPECT_EQ(left_half_mask & file_mask[3], file_mask[3]);
  EXPECT_EQ(mask_white_space, rank_mask[4] | rank_mask[5] | rank_mask[6] | rank_mask[7]);
  EXPECT_EQ(mask_black_pawns_space, mask_black_space | rank_mask[4]);
  EXPECT_EQ(mask_white_pawns_space, mask_white_space | rank_mask[3]);
}

TEST(Masks, PieceOriginsAndCorners) {
  EXPECT_EQ(mask_a1_corner, Squares({A1, B1, A2, B2}));
  EXPECT_EQ(mask_h8_corner, Squares({G7, H7, G8, H8}));
  EXPECT_EQ(white_minor_pieces, Squares({B1, C1, F1, G1}));
  EXPECT_EQ(black_center_pawns, Squares({D7, E7}));
  EXPECT_EQ(mask_corner_squares, Squares({A1, H1, A8, H8}));
  EXPECT_EQ(good_bishop_kw, Squares({F1, G2, H1}));
  EXPECT_EQ(good_bishop_qb, Squares({A8, B7, C8}));
}

TEST(Masks, ColoursEdgesAndDoubleSteps) {
  EXPECT_TRUE(dark_squares & set_mask[A1]);
  EXPECT_TRUE(light_squares & set_mask[B1]);
  EXPECT_TRUE(light_squares & set_mask[H1]);
  EXPECT_TRUE(light_squares & set_mask[A2]);
  EXPECT_EQ(Popcnt(light_squares), 32);
  // XOR yields a full board only if each square is in exactly one of the two sets.
  EXPECT_EQ(light_squares ^ dark_squares, ~BitBoard{0});
  // The edge masks hold all squares except the edge file, so ANDing with one removes that file.
  EXPECT_EQ(mask_left_edge, ~file_mask[0]);
  EXPECT_EQ(mask_right_edge, ~file_mask[7]);
  EXPECT_EQ(mask_advance_2_w, rank_mask[2]);
  EXPECT_EQ(mask_advance_2_b, rank_mask[5]);
}

TEST(PawnMasks, PassedConnectedEnPassant) {
  EXPECT_EQ(mask_pawn_passed_w[A4] & (file_mask[2] | file_mask[3]), BitBoard{0});
  // Mask(32) is ranks 1 to 4, so what remains is a5-a8 and b5-b8.
  EXPECT_EQ(mask_pawn_passed_w[A4], (file_mask[0] | file_mask[1]) & ~Mask(32));
  EXPECT_EQ(mask_pawn_passed_w[H7], Squares({G8, H8}));
  EXPECT_EQ(mask_pawn_passed_b[H2], Squares({G1, H1}));
  EXPECT_EQ(mask_pawn_connected[E5], Squares({D4, F4, D5, F5, D6, F6}));
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(mask_pawn_connected[f], BitBoard{0});
    EXPECT_EQ(mask_pawn_connected[56 + f], BitBoard{0});
    EXPECT_EQ(mask_no_pawn_attacks_w[f], BitBoard{0});
    EXPECT_EQ(mask_pawn_backward_b[56 + f], BitBoard{0});
  }
  // Only the ranks where a double step ends have entries: d4 has both neighbours, a5 has just b5,
  // and d3 has none.
  EXPECT_EQ(mask_enpassant_test[D4], Squares({C4, E4}));
  EXPECT_EQ(mask_enpassant_test[A5], Squares({B5}));
  EXPECT_EQ(mask_enpassant_test[D3], BitBoard{0});
  EXPECT_EQ(mask_pawn_isolated[A3], file_mask[1]);
  // This mask stops at rank 2, while mask_no_pawn_attacks_w below runs back to rank 1: b3 includes
  // a1 and c1.
  EXPECT_EQ(mask_pawn_backward_w[E4], Squares({D3, F3, D2, F2}));
  EXPECT_EQ(mask_no_pawn_attacks_b[E6], Squares({D7, F7, D8, F8}));
  EXPECT_EQ(mask_no_pawn_attacks_w[B3], Squares({A1, C1, A2, C2}));
}

TEST(PawnRace, StartingRankPawnCountsAsOneRankFurther) {
  // A pawn on a2 runs as if on a3: a king on e5 is 4 moves from a8 against the
  // pawn's 5; a king on h3 is 7 away.
  EXPECT_TRUE(white_pawn_race_wtm[A2] & set_mask[E5]);
  EXPECT_FALSE(white_pawn_race_wtm[A2] & set_mask[H3]);
  EXPECT_EQ(white_pawn_race_wtm[A1], BitBoard{0});
  EXPECT_EQ(black_pawn_race_btm[H8], BitBoard{0});
  // With the defending side to move the king gets one tempo more.
  EXPECT_EQ(white_pawn_race_wtm[C5] & ~white_pawn_race_btm[C5], BitBoard{0});
  // Mirror image for Black: the pawn runs as if from a6 and needs 5 moves, while the king on e4 is
  // 4 from a1.
  EXPECT_TRUE(black_pawn_race_wtm[A7] & set_mask[E4]);
}
