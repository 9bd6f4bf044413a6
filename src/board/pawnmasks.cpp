// Pawn-structure masks: passed, isolated, backward, connected pawns, squares
// no enemy pawn can ever attack, and a few colour and edge sets.
#include "board/board.h"

// The files beside file f that exist on the board.
static BitBoard AdjacentFiles(int f) {
  BitBoard set = 0;
  if (f > 0) set |= file_mask[f - 1];
  if (f < 7) set |= file_mask[f + 1];
  return set;
}

// Ranks lo to hi inclusive, clipped to the board.
static BitBoard Ranks(int lo, int hi) {
  BitBoard set = 0;
  for (int r = lo < 0 ? 0 : lo; r <= hi && r < 8; r++) set |= rank_mask[r];
  return set;
}

void InitializePawnMasks() {
  for (int s = 0; s < 64; s++) {
    int f = File(s), r = Rank(s);
    BitBoard adjacent = AdjacentFiles(f);
    BitBoard three_files = adjacent | file_mask[f];
    bool inner = r >= 1 && r <= 6;
    mask_pawn_isolated[s] = adjacent;
    mask_pawn_passed_w[s] = three_files & Ranks(r + 1, 7);
    mask_pawn_passed_b[s] = three_files & Ranks(0, r - 1);
    mask_pawn_connected[s] = inner ? adjacent & Ranks(r - 1, r + 1) : 0;
    mask_no_pawn_attacks_w[s] = inner ? adjacent & Ranks(0, r - 1) : 0;
    mask_no_pawn_attacks_b[s] = inner ? adjacent & Ranks(r + 1, 7) : 0;
    mask_pawn_backward_w[s] = inner ? adjacent & Ranks(r - 2, r - 1) : 0;
    mask_pawn_backward_b[s] = inner ? adjacent & Ranks(r + 1, r + 2) : 0;
    mask_enpassant_test[s] = (r == 3 || r == 4) ? adjacent & rank_mask[r] : 0;
  }
  light_squares = dark_squares = 0;
  for (int s = 0; s < 64; s++) {
    if ((Rank(s) + File(s)) % 2)
      light_squares |= set_mask[s];
    else
      dark_squares |= set_mask[s];
  }
  mask_corner_squares = set_mask[A1] | set_mask[H1] | set_mask[A8] | set_mask[H8];
  good_bishop_kw = set_mask[F1] | set_mask[G2] | set_mask[H1];
  good_bishop_qw = set_mask[A1] | set_mask[B2] | set_mask[C1];
  good_bishop_kb = set_mask[F8] | set_mask[G7] | set_mask[H8];
  good_bishop_qb = set_mask[A8] | set_mask[B7] | set_mask[C8];
  mask_left_edge = ~file_mask[0];
  mask_right_edge = ~file_mask[7];
  mask_advance_2_w = rank_mask[2];
  mask_advance_2_b = rank_mask[5];
}
