// Hash-key random numbers from an additive lagged-Fibonacci generator with a
// fixed seed table, so every run (and every opening book) sees the same keys.
#include "board/board.h"

namespace {
// clang-format off
constexpr std::uint32_t seed_table[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A,
    0x171FA3B3, 0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1,
    0x0D6332FA, 0x56BA8FBE, 0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978,
    0x0700C5BD, 0x31A43513, 0x74EBA4AA, 0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204,
    0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435, 0xD03E7513, 0xDAE66BC2, 0x01C20BE1,
    0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270, 0xB04F4481, 0xF31B8AD7,
    0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8, 0x2FF5717C,
    0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15};
// clang-format on

std::uint32_t work[55];
// Both indices walk down through work and wrap from 0 to 54, staying 31 places apart modulo 55.
int lag_j, lag_k;
// The first draw seeds the generator, so callers need no separate set-up.
bool first_call = true;
}  // namespace

std::uint32_t Random32() {
  if (first_call) {
    for (int i = 0; i < 55; i++) work[i] = seed_table[i];
    lag_j = 23;
    lag_k = 54;
    first_call = false;
  }
  // Unsigned addition wraps modulo 2^32. The sum replaces the entry at lag_k and feeds later draws
  // once an index comes round to it.
  std::uint32_t r = work[lag_j] + work[lag_k];
  work[lag_k] = r;
  if (--lag_j < 0) lag_j = 54;
  if (--lag_k < 0) lag_k = 54;
  return r;
}

std::uint64_t Random64() {
  // Separate statements fix the low half as the first draw; inside one expression the order of the
  // two calls would be unspecified.
  std::uint64_t low = Random32();
  std::uint64_t high = Random32();
  return low | (high << 32);
}

// The order of the draws fixes every key; it must never change.
void InitializeRandomHash() {
  // These must be the generator's first draws, since any earlier call to Random32 would shift
  // every key.
  for (int s = 0; s < 64; s++) {
    w_pawn_random[s] = Random64();
    b_pawn_random[s] = Random64();
    w_knight_random[s] = Random64();
    b_knight_random[s] = Random64();
    w_bishop_random[s] = Random64();
    b_bishop_random[s] = Random64();
    w_rook_random[s] = Random64();
    b_rook_random[s] = Random64();
    w_queen_random[s] = Random64();
    b_queen_random[s] = Random64();
    w_king_random[s] = Random64();
    b_king_random[s] = Random64();
  }
  // Drawn by index, White before Black. SetChessBitBoards mixes a castling key in when the right
  // is missing, so a position with all rights carries none.
  castle_random_w[0] = Random64();
  castle_random_b[0] = Random64();
  castle_random_w[1] = Random64();
  castle_random_b[1] = Random64();
  // Entry 0 takes no draw, so giving it one would shift all the keys that follow.
  enpassant_random[0] = 0;
  for (int s = 1; s <= 64; s++) enpassant_random[s] = Random64();
  wtm_random[0] = Random64();
  wtm_random[1] = Random64();
  endgame_random_w = Random64();
  endgame_random_b = Random64();
  w_rooks_random = Random64();
  b_rooks_random = Random64();
}
