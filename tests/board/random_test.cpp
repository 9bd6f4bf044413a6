// The hash-key generator and the keys it gives.
#include <gtest/gtest.h>

#include "board/board.h"

TEST(Random, FirstNumbersOfTheGenerator) {
  // The first three 32-bit results are 039B11BF, 4890D6A4 and 37539B8A; the
  // first 64-bit number takes the first as its low half.
  EXPECT_EQ(w_pawn_random[0], 0x4890D6A4039B11BFULL);
  EXPECT_EQ(b_pawn_random[0] & 0xFFFFFFFFu, 0x37539B8Au);
  EXPECT_EQ(enpassant_random[0], 0u);
  EXPECT_NE(enpassant_random[1], 0u);
  EXPECT_NE(w_rooks_random, b_rooks_random);
}

TEST(Random, InitialPositionKeyHasNoCastlingNumbers) {
  std::uint64_t key = 0, pawn_key = 0;
  for (int f = 0; f < 8; f++) {
    key ^= w_pawn_random[8 + f] ^ b_pawn_random[48 + f];
    pawn_key ^= w_pawn_random[8 + f] ^ b_pawn_random[48 + f];
  }
  key ^= w_rook_random[A1] ^ w_rook_random[H1] ^ b_rook_random[A8] ^ b_rook_random[H8];
  key ^= w_knight_random[B1] ^ w_knight_random[G1] ^ b_knight_random[B8] ^ b_knight_random[G8];
  key ^= w_bishop_random[C1] ^ w_bishop_random[F1] ^ b_bishop_random[C8] ^ b_bishop_random[F8];
  key ^= w_queen_random[D1] ^ b_queen_random[D8] ^ w_king_random[E1] ^ b_king_random[E8];
  BoardState p;
  InitializeChessBoard(&p);
  EXPECT_EQ(p.hash_key, key);
  EXPECT_EQ(p.pawn_hash_key, pawn_key);
  // Losing a right mixes its number in.
  p.w_castle = 2;
  SetChessBitBoards(&p);
  EXPECT_EQ(p.hash_key, key ^ castle_random_w[0]);
  p.w_castle = 3;
  p.b_castle = 0;
  SetChessBitBoards(&p);
  EXPECT_EQ(p.hash_key, key ^ castle_random_b[0] ^ castle_random_b[1]);
}
