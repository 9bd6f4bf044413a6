// Start-up tables: fixed masks, rotated single-square masks, attack tables
// and the piece masks.  Filled once, in the order InitializeBoardTables gives.
#include <cstdlib>
#include <initializer_list>

#include "board/board.h"

// Computes the lookup tables from single-square sets, in which square 0 is the most significant
// bit. InitializeMasks has to run before the attack, pawn and piece masks, because they are unions
// of set_mask, file_mask and rank_mask entries and would come out empty otherwise. Sliding attacks
// are stored per square and per occupancy of one line, and the empty-board attacks are then read
// from those tables at index 0. Steps and rays are walked by rank and file, so that a move off one
// edge cannot reappear on the other.
static BitBoard SquareSet(std::initializer_list<int> squares) {
  BitBoard set = 0;
  for (int s : squares) set |= set_mask[s];
  return set;
}

static bool OnBoard(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }

void InitializeMasks() {
  mask_1 = Mask(1);
  mask_2 = Mask(2);
  mask_3 = Mask(3);
  mask_4 = Mask(4);
  mask_8 = Mask(8);
  mask_16 = Mask(16);
  mask_32 = Mask(32);
  mask_72 = Mask(72);
  mask_80 = Mask(80);
  mask_96 = Mask(96);
  mask_107 = Mask(107);
  mask_108 = Mask(108);
  mask_112 = Mask(112);
  mask_118 = Mask(118);
  mask_120 = Mask(120);
  mask_121 = Mask(121);
  mask_127 = Mask(127);
  mask_clear_entry = 0x9FFFFE00001FFFFFULL;
  for (int s = 0; s < 64; s++) {
    set_mask[s] = BitBoard{1} << (63 - s);
    clear_mask[s] = ~set_mask[s];
    // The same square at its place in each rotated board, where a file or diagonal lies in
    // adjacent bits. SetChessBitBoards builds the rotated occupancies from these masks.
    set_mask_rl90[s] = BitBoard{1} << (63 - init_l90[s]);
    set_mask_rl45[s] = BitBoard{1} << (63 - init_l45[s]);
    set_mask_rr45[s] = BitBoard{1} << (63 - init_r45[s]);
    clear_mask_rl90[s] = ~set_mask_rl90[s];
    clear_mask_rl45[s] = ~set_mask_rl45[s];
    clear_mask_rr45[s] = ~set_mask_rr45[s];
  }
  // With index 64, an OR adds nothing and an AND with the clear mask removes nothing.
  set_mask[64] = 0;
  clear_mask[64] = ~BitBoard{0};
  for (int i = 0; i < 8; i++) {
    file_mask[i] = rank_mask[i] = 0;
    for (int j = 0; j < 8; j++) {
      file_mask[i] |= set_mask[8 * j + i];
      rank_mask[i] |= set_mask[8 * i + j];
    }
  }
  for (int f = 0; f < 8; f++) {
    right_side_mask[f] = left_side_mask[f] = right_side_empty_mask[f] = left_side_empty_mask[f] = 0;
    for (int g = 0; g < 8; g++) {
      // The side masks leave out the neighbouring file and the empty masks include it: for f = 3
      // the right side is files 5 to 7, the right empty mask files 4 to 7. At the board's edges
      // the sets are simply empty.
      if (g >= f + 2) right_side_mask[f] |= file_mask[g];
      if (g <= f - 2) left_side_mask[f] |= file_mask[g];
      if (g >= f + 1) right_side_empty_mask[f] |= file_mask[g];
      if (g <= f - 1) left_side_empty_mask[f] |= file_mask[g];
    }
  }
  left_half_mask = file_mask[0] | file_mask[1] | file_mask[2] | file_mask[3];
  right_half_mask = file_mask[4] | file_mask[5] | file_mask[6] | file_mask[7];
  mask_white_space = rank_mask[4] | rank_mask[5] | rank_mask[6] | rank_mask[7];
  mask_black_space = rank_mask[0] | rank_mask[1] | rank_mask[2] | rank_mask[3];
  mask_white_pawns_space = mask_white_space | rank_mask[3];
  mask_black_pawns_space = mask_black_space | rank_mask[4];
}

// One line of up to eight squares, positions 0-7 from the least significant
// bit: every position from the piece outwards up to and including the first
// occupied one, in both directions, within the line's length.
int InitializeFindAttacks(int where, int occupancy, int length) {
  // With where = 3, length = 8 and bits 1 and 6 occupied, the walk up marks 4, 5 and 6, the walk
  // down 2 and 1, giving 0x76. A line of length 1 gives 0.
  int result = 0;
  for (int p = where + 1; p < length; p++) {
    result |= 1 << p;
    if (occupancy & (1 << p)) break;
  }
  for (int p = where - 1; p >= 0; p--) {
    result |= 1 << p;
    if (occupancy & (1 << p)) break;
  }
  return result & ((1 << length) - 1);
}

// Fill one [64][256] line table.  `line` lists the squares of s's line in
// index order; the first square of the line is the highest of its bits.
static void BuildLineTable(BitBoard table[64][256], int mobility[64][256], int s, const int* line,
                           int length) {
  // Place of s counted from the line's first square. Bits count from the other end, hence length -
  // 1 - k_s below: a1 on its rank has place 0 and bit 7.
  int k_s = 0;
  for (int k = 0; k < length; k++)
    if (line[k] == s) k_s = k;
  for (int index = 0; index < 256; index++) {
    // Bits beyond a short line are ignored, yet all 256 entries are filled. On a diagonal of three
    // squares, index 11101 in binary gives the same set as 101, so neighbouring bits do no harm in
    // a lookup.
    int bits = InitializeFindAttacks(length - 1 - k_s, index & ((1 << length) - 1), length);
    BitBoard set = 0;
    for (int b = 0; b < length; b++)
      if (bits & (1 << b)) set |= set_mask[line[length - 1 - b]];
    table[s][index] = set;
    mobility[s][index] = Popcntl(set);
  }
}

static void BuildSliderTables() {
  for (int s = 0; s < 64; s++) {
    int line[8];
    for (int f = 0; f < 8; f++) line[f] = 8 * Rank(s) + f;
    BuildLineTable(rook_attacks_r0, rook_mobility_r0, s, line, 8);
    for (int r = 0; r < 8; r++) line[r] = 8 * r + File(s);
    BuildLineTable(rook_attacks_rl90, rook_mobility_rl90, s, line, 8);
    // Diagonals: the squares in increasing rotated position.
    int length = diagonal_length[init_l45[s]];
    // The shift counts from the least significant bit but positions count from the most
    // significant. A diagonal of length 3 with shift 58 therefore starts at 64 - 58 - 3 = 3 and
    // fills positions 3 to 5.
    int start = 64 - bishop_shift_rl45[s] - length;
    for (int k = 0; k < length; k++) line[k] = init_ul45[start + k];
    BuildLineTable(bishop_attacks_rl45, bishop_mobility_rl45, s, line, length);
    length = diagonal_length[init_r45[s]];
    start = 64 - bishop_shift_rr45[s] - length;
    for (int k = 0; k < length; k++) line[k] = init_ur45[start + k];
    BuildLineTable(bishop_attacks_rr45, bishop_mobility_rr45, s, line, length);
  }
}

static void BuildStepTables() {
  static constexpr int knight_steps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                             {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int s = 0; s < 64; s++) {
    int r = Rank(s), f = File(s);
    knight_attacks[s] = king_attacks[s] = king_attacks_1[s] = king_attacks_2[s] = 0;
    for (const auto& step : knight_steps)
      if (OnBoard(r + step[0], f + step[1])) knight_attacks[s] |= set_mask[8 * (r + step[0]) + f + step[1]];
    for (int dr = -2; dr <= 2; dr++)
      for (int df = -2; df <= 2; df++) {
        if (!OnBoard(r + dr, f + df)) continue;
        BitBoard b = set_mask[8 * (r + dr) + f + df];
        // Distance in king moves. Both numbered king sets include the square itself and
        // king_attacks does not: for a1 they hold 9, 4 and 3 squares.
        int distance = std::abs(dr) > std::abs(df) ? std::abs(dr) : std::abs(df);
        king_attacks_2[s] |= b;
        if (distance <= 1) king_attacks_1[s] |= b;
        if (distance == 1) king_attacks[s] |= b;
      }
    w_pawn_attacks[s] = b_pawn_attacks[s] = 0;
    if (r < 7) {
      // The file tests stop wrapping: from a2, square 8, adding 7 would give h2 on the same rank.
      if (f > 0) w_pawn_attacks[s] |= set_mask[s + 7];
      if (f < 7) w_pawn_attacks[s] |= set_mask[s + 9];
    }
    if (r > 0) {
      if (f < 7) b_pawn_attacks[s] |= set_mask[s - 7];
      if (f > 0) b_pawn_attacks[s] |= set_mask[s - 9];
    }
  }
}

// Rays, directions and the squares between two squares on a line.
static void BuildRayTables() {
  struct Ray {
    // delta is the change in square number for one step, 8 * dr + df.
    int delta, dr, df;
    BitBoard* mask;
  };
  const Ray rays[8] = {{1, 0, 1, mask_plus1dir},    {7, 1, -1, mask_plus7dir},   {8, 1, 0, mask_plus8dir},
                       {9, 1, 1, mask_plus9dir},    {-1, 0, -1, mask_minus1dir}, {-7, -1, 1, mask_minus7dir},
                       {-8, -1, 0, mask_minus8dir}, {-9, -1, -1, mask_minus9dir}};
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      // Pairs on no common line, and a square paired with itself, keep these values. The full set
      // makes such a pair look blocked as soon as any piece is on the board.
      directions[a][b] = 0;
      obstructed[a][b] = ~BitBoard{0};
    }
  for (const Ray& ray : rays) {
    ray.mask[64] = 0;
    for (int s = 0; s < 64; s++) {
      BitBoard between = 0;
      ray.mask[s] = 0;
      for (int r = Rank(s) + ray.dr, f = File(s) + ray.df; OnBoard(r, f); r += ray.dr, f += ray.df) {
        int t = 8 * r + f;
        ray.mask[s] |= set_mask[t];
        directions[s][t] = ray.delta;
        // Stored before t joins the set, so both ends are left out: from a1 to d1 it holds b1 and
        // c1, and between neighbours it is empty.
        obstructed[s][t] = between;
        between |= set_mask[t];
      }
    }
  }
}

void InitializeAttackBoards() {
  BuildSliderTables();
  BuildStepTables();
  BuildRayTables();
  for (int s = 0; s < 64; s++) {
    rook_attacks[s] = rook_attacks_r0[s][0] | rook_attacks_rl90[s][0];
    bishop_attacks[s] = bishop_attacks_rl45[s][0] | bishop_attacks_rr45[s][0];
    queen_attacks[s] = rook_attacks[s] | bishop_attacks[s];
  }
}

void InitializePieceMasks() {
  mask_a1_corner = SquareSet({A1, B1, A2, B2});
  mask_h1_corner = SquareSet({G1, H1, G2, H2});
  mask_a8_corner = SquareSet({A7, B7, A8, B8});
  mask_h8_corner = SquareSet({G7, H7, G8, H8});
  white_minor_pieces = SquareSet({B1, C1, F1, G1});
  black_minor_pieces = SquareSet({B8, C8, F8, G8});
  white_center_pawns = SquareSet({D2, E2});
  black_center_pawns = SquareSet({D7, E7});
  // Pawn races: the king squares from which the pawn is caught.  A pawn on
  // its starting rank may step twice, so it counts as one rank further on.
  for (int p = 0; p < 64; p++) {
    white_pawn_race_wtm[p] = white_pawn_race_btm[p] = 0;
    black_pawn_race_wtm[p] = black_pawn_race_btm[p] = 0;
    // No pawn can stand on the first or last rank, so those entries stay empty.
    if (p < 8 || p > 55) continue;
    int wp = Rank(p) == 1 ? p + 8 : p;
    int bp = Rank(p) == 6 ? p - 8 : p;
    int wq = 56 + File(p), bq = File(p);
    for (int k = 0; k < 64; k++) {
      // The last argument is 1 exactly when the pawn's own side is to move, which is why the black
      // tables use the opposite values.
      if (KingPawnSquare(wp, k, wq, 1)) white_pawn_race_wtm[p] |= set_mask[k];
      if (KingPawnSquare(wp, k, wq, 0)) white_pawn_race_btm[p] |= set_mask[k];
      if (KingPawnSquare(bp, k, bq, 0)) black_pawn_race_wtm[p] |= set_mask[k];
      if (KingPawnSquare(bp, k, bq, 1)) black_pawn_race_btm[p] |= set_mask[k];
    }
  }
}

void InitializeBoardTables() {
  // Later calls must do nothing: the random generator keeps its state, so a second
  // InitializeRandomHash would draw different keys and no longer match hashes already computed.
  static bool done = false;
  if (done) return;
  done = true;
  InitializeBitScans();
  InitializeMasks();
  InitializeRandomHash();
  InitializeAttackBoards();
  InitializePawnMasks();
  InitializePieceMasks();
}
