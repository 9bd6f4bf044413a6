// Rotations, the slider lookup tables, step attacks, rays, directions and
// the squares between two squares, checked against plain ray walks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "board/board.h"

namespace {

// Attacks from s along (dr, df) steps, up to and including the first piece.
BitBoard Walk(int s, BitBoard occupied, const int steps[][2], int count) {
  // The set includes the blocking piece whatever its colour. Rank and file are stepped separately
  // so that a walk ends at the edge: going right from h1 (7), a bare index would continue to 8,
  // which is a2.
  BitBoard result = 0;
  for (int i = 0; i < count; i++) {
    int r = Rank(s) + steps[i][0], f = File(s) + steps[i][1];
    while (r >= 0 && r < 8 && f >= 0 && f < 8) {
      result |= set_mask[8 * r + f];
      if (occupied & set_mask[8 * r + f]) break;
      r += steps[i][0];
      f += steps[i][1];
    }
  }
  return result;
}
constexpr int rook_steps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
constexpr int bishop_steps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// A record whose occupancy (plain and rotated) is the given set.
BoardState WithOccupancy(BitBoard occupied) {
  BoardState p{};
  // Every piece is booked as White's, since only occupancy matters here. The rotated boards are
  // filled from the same set, because the slider lookups can match Walk only if all of them agree.
  p.w_occupied = occupied;
  for (int s = 0; s < 64; s++) {
    if (!(occupied & set_mask[s])) continue;
    p.occupied_rl90 |= set_mask_rl90[s];
    p.occupied_rl45 |= set_mask_rl45[s];
    p.occupied_rr45 |= set_mask_rr45[s];
  }
  return p;
}

}  // namespace

TEST(Rotation, DiagonalLengthsRunUpAndDown) {
  // k runs on through both loops: lengths 1 to 8 cover 36 entries and 7 down to 1 another 28,
  // which makes the 64 checked below.
  int k = 0;
  for (int length = 1; length <= 8; length++)
    for (int i = 0; i < length; i++) EXPECT_EQ(diagonal_length[k++], length);
  for (int length = 7; length >= 1; length--)
    for (int i = 0; i < length; i++) EXPECT_EQ(diagonal_length[k++], length);
  EXPECT_EQ(k, 64);
  for (int s = 0; s < 64; s++) {
    // The init_u tables must undo the init_l45 and init_r45 mappings, which also proves that no
    // two squares share a rotated bit.
    EXPECT_EQ(init_ul45[init_l45[s]], s);
    EXPECT_EQ(init_ur45[init_r45[s]], s);
    // The 90-degree rotation swaps file and rank, so b1 (square 1) maps to bit 8.
    EXPECT_EQ(init_l90[s], 8 * File(s) + Rank(s));
  }
}

TEST(SliderTables, EqualARayWalkOnRandomOccupancies) {
  // A fixed seed gives the same boards on each run, so a failure can be reproduced.
  std::mt19937_64 rng(2026);
  for (int trial = 0; trial < 400; trial++) {
    // Combining two random words leaves about 16 occupied squares; every third trial combines
    // three for about 8, so longer open lines are tested too.
    BitBoard occupied = rng() & rng();
    if (trial % 3 == 0) occupied &= rng();
    BoardState p = WithOccupancy(occupied);
    for (int s = 0; s < 64; s++) {
      ASSERT_EQ(AttacksRook(s, p), Walk(s, occupied, rook_steps, 4)) << "rook on " << s;
      ASSERT_EQ(AttacksBishop(s, p), Walk(s, occupied, bishop_steps, 4)) << "bishop on " << s;
      // Mobility comes from its own lookup and must count the same squares, the blocker included.
      ASSERT_EQ(MobilityRook(s, p), Popcnt(AttacksRook(s, p)));
      ASSERT_EQ(MobilityBishop(s, p), Popcnt(AttacksBishop(s, p)));
    }
  }
}

TEST(SliderTables, IgnoreIndexBitsBeyondTheDiagonal) {
  for (int s = 0; s < 64; s++) {
    int l1 = diagonal_length[init_l45[s]], l2 = diagonal_length[init_r45[s]];
    for (int i = 0; i < 256; i++) {
      // An index has eight bits even where the diagonal is shorter, so the surplus bits must not
      // matter. On a diagonal of length 3 the mask is 7, and index 21 must give the same attacks
      // as index 5.
      EXPECT_EQ(bishop_attacks_rl45[s][i], bishop_attacks_rl45[s][i & ((1 << l1) - 1)]);
      EXPECT_EQ(bishop_attacks_rr45[s][i], bishop_attacks_rr45[s][i & ((1 << l2) - 1)]);
    }
  }
  // h8 is alone on its diagonal of constant file + rank.
  EXPECT_EQ(bishop_shift_rl45[H8], 0);
  for (int i = 0; i < 256; i++) EXPECT_EQ(bishop_attacks_rl45[H8][i], BitBoard{0});
}

TEST(SliderTables, InitialPosition) {
  // This relies on position[0] holding the starting position when the test runs.
  const BoardState& p = position[0];
  EXPECT_EQ(AttacksRook(A1, p), set_mask[A2] | set_mask[B1]);
  EXPECT_EQ(AttacksBishop(C1, p), set_mask[B2] | set_mask[D2]);
  // On an empty board the rank entry of a1, index holding only a1, is b1-h1.
  EXPECT_EQ(rook_attacks_r0[A1][0x80], rank_mask[0] & ~set_mask[A1]);
  EXPECT_EQ(rook_attacks[A1], (rank_mask[0] | file_mask[0]) & ~set_mask[A1]);
  // From d4 the four diagonals hold 4, 3, 3 and 3 squares.
  EXPECT_EQ(Popcnt(bishop_attacks[D4]), 13);
  EXPECT_EQ(queen_attacks[D4], rook_attacks[D4] | bishop_attacks[D4]);
}

TEST(StepTables, KnightKingAndPawnAttacks) {
  for (int s = 0; s < 64; s++) {
    BitBoard knight_walk = 0, king1 = 0, king2 = 0;
    for (int t = 0; t < 64; t++) {
      int dr = std::abs(Rank(s) - Rank(t)), df = std::abs(File(s) - File(t));
      if ((dr == 1 && df == 2) || (dr == 2 && df == 1)) knight_walk |= set_mask[t];
      // The square itself passes this test with both distances 0, so king_attacks_1 and
      // king_attacks_2 contain the king's own square, while king_attacks leaves it out.
      if (dr <= 1 && df <= 1) king1 |= set_mask[t];
      if (dr <= 2 && df <= 2) king2 |= set_mask[t];
    }
    EXPECT_EQ(knight_attacks[s], knight_walk);
    EXPECT_EQ(king_attacks_1[s], king1);
    EXPECT_EQ(king_attacks[s], king1 & ~set_mask[s]);
    EXPECT_EQ(king_attacks_2[s], king2);
  }
  EXPECT_EQ(w_pawn_attacks[E4], set_mask[D5] | set_mask[F5]);
  // Edge files give a single capture square, with no wrap to the far side of the board, and a pawn
  // on its last rank has none.
  EXPECT_EQ(w_pawn_attacks[A2], set_mask[B3]);
  EXPECT_EQ(w_pawn_attacks[E8], BitBoard{0});
  EXPECT_EQ(b_pawn_attacks[H7], set_mask[G6]);
  EXPECT_EQ(b_pawn_attacks[C1], BitBoard{0});
}

TEST(Rays, DirectionsAndObstructed) {
  // An entry is the step that leads from the first square to the second: a1 (0) reaches h8 (63) in
  // seven steps of 9. Squares that share no line, such as a1 and c2, give 0.
  EXPECT_EQ(directions[A1][H8], 9);
  EXPECT_EQ(directions[H8][A1], -9);
  EXPECT_EQ(directions[A1][C2], 0);
  EXPECT_EQ(directions[H1][A8], 7);
  EXPECT_EQ(directions[E4][E8], 8);
  EXPECT_EQ(directions[E4][A4], -1);
  BitBoard b2_g7 = 0;
  for (int s = B2; s <= G7; s += 9) b2_g7 |= set_mask[s];
  EXPECT_EQ(obstructed[A1][H8], b2_g7);
  // Unaligned squares get a full mask, so testing it against the occupied squares reports a block
  // whenever any piece is on the board. Adjacent squares get an empty one, as nothing lies between
  // them.
  EXPECT_EQ(obstructed[A1][C2], ~BitBoard{0});
  EXPECT_EQ(obstructed[E4][E5], BitBoard{0});
  EXPECT_EQ(obstructed[A1][A8], file_mask[0] & ~set_mask[A1] & ~set_mask[A8]);
  EXPECT_EQ(mask_plus1dir[F1], set_mask[G1] | set_mask[H1]);
  EXPECT_EQ(mask_minus8dir[A3], set_mask[A2] | set_mask[A1]);
  EXPECT_EQ(mask_plus7dir[B1], set_mask[A2]);
  EXPECT_EQ(mask_plus9dir[H1], BitBoard{0});
  // The ray table has an entry past the last square, index 64, and it must be empty.
  EXPECT_EQ(mask_minus9dir[64], BitBoard{0});
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++)
      if (directions[a][b]) {
        // Swapping the ends reverses the step but leaves the squares between them unchanged.
        EXPECT_EQ(directions[b][a], -directions[a][b]);
        EXPECT_EQ(obstructed[a][b], obstructed[b][a]);
      }
}
