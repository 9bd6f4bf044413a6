// The board's global records and tables.
#include "board/board.h"

// Holds the records and lookup tables that the rest of the program shares. Having static storage,
// everything starts as zero, and the tables stay so until InitializeBoardTables fills them, so
// nothing may look up a mask, attack or hash key before that call. position[0] is the game
// position, which SetBoardFromText replaces, while most of the other records have one entry per
// ply.
BoardState position[MAX_PLY + 2];
Move move_list[MOVE_LIST_SIZE];
Move* first[MAX_PLY];
Move* last[MAX_PLY];
Move current_move[MAX_PLY];
int in_check[MAX_PLY];
int extended_reason[MAX_PLY];
Move killer_move[MAX_PLY][2];
int killer_move_count[MAX_PLY][2];
BitBoard bit_move;

// Indexed by a 16-bit group. An empty group gives 16 in first_ones and last_ones, one past the
// last position; the 8-bit tables give 8.
int first_ones[65536];
int last_ones[65536];
int first_ones_8bit[256];
int last_ones_8bit[256];
int population_count[65536];

BitBoard mask_1, mask_2, mask_3, mask_4, mask_8, mask_16, mask_32;
BitBoard mask_72, mask_80, mask_96, mask_107, mask_108, mask_112, mask_118, mask_120, mask_121, mask_127;
BitBoard mask_clear_entry;
// Index 64 means no square: its set is empty and its clear mask is full.
BitBoard set_mask[65];
BitBoard clear_mask[65];
BitBoard set_mask_rl90[64], set_mask_rl45[64], set_mask_rr45[64];
BitBoard clear_mask_rl90[64], clear_mask_rl45[64], clear_mask_rr45[64];
BitBoard file_mask[8];
BitBoard rank_mask[8];
BitBoard right_side_mask[8], left_side_mask[8];
BitBoard right_side_empty_mask[8], left_side_empty_mask[8];
BitBoard left_half_mask, right_half_mask;
BitBoard mask_white_space, mask_black_space;
BitBoard mask_white_pawns_space, mask_black_pawns_space;

BitBoard mask_a1_corner, mask_h1_corner, mask_a8_corner, mask_h8_corner;
BitBoard white_minor_pieces, black_minor_pieces;
BitBoard white_center_pawns, black_center_pawns;
BitBoard white_pawn_race_wtm[64], white_pawn_race_btm[64];
BitBoard black_pawn_race_wtm[64], black_pawn_race_btm[64];

BitBoard mask_pawn_isolated[64];
BitBoard mask_pawn_connected[64];
BitBoard mask_pawn_passed_w[64], mask_pawn_passed_b[64];
BitBoard mask_no_pawn_attacks_w[64], mask_no_pawn_attacks_b[64];
BitBoard mask_pawn_backward_w[64], mask_pawn_backward_b[64];
BitBoard mask_enpassant_test[64];
BitBoard light_squares, dark_squares;
BitBoard mask_corner_squares;
BitBoard good_bishop_kw, good_bishop_qw, good_bishop_kb, good_bishop_qb;
BitBoard mask_left_edge, mask_right_edge;
BitBoard mask_advance_2_w, mask_advance_2_b;

// Indexed by square, then by the occupancy bits of one line through it. The mobility tables below
// share these indices and hold the number of squares in the matching set.
BitBoard rook_attacks_r0[64][256];
BitBoard rook_attacks_rl90[64][256];
BitBoard bishop_attacks_rl45[64][256];
BitBoard bishop_attacks_rr45[64][256];
int rook_mobility_r0[64][256];
int rook_mobility_rl90[64][256];
int bishop_mobility_rl45[64][256];
int bishop_mobility_rr45[64][256];
BitBoard rook_attacks[64], bishop_attacks[64], queen_attacks[64];
BitBoard knight_attacks[64];
BitBoard king_attacks[64], king_attacks_1[64], king_attacks_2[64];
BitBoard w_pawn_attacks[64], b_pawn_attacks[64];
BitBoard mask_plus1dir[65], mask_plus7dir[65], mask_plus8dir[65], mask_plus9dir[65];
BitBoard mask_minus1dir[65], mask_minus7dir[65], mask_minus8dir[65], mask_minus9dir[65];
int directions[64][64];
// The squares strictly between two squares on a line, or the full set when no line joins them.
BitBoard obstructed[64][64];

std::uint64_t w_pawn_random[64], b_pawn_random[64];
std::uint64_t w_knight_random[64], b_knight_random[64];
std::uint64_t w_bishop_random[64], b_bishop_random[64];
std::uint64_t w_rook_random[64], b_rook_random[64];
std::uint64_t w_queen_random[64], b_queen_random[64];
std::uint64_t w_king_random[64], b_king_random[64];
// Index 0 belongs to castling right bit 1 and index 1 to right bit 2.
std::uint64_t castle_random_w[2], castle_random_b[2];
std::uint64_t enpassant_random[65];
std::uint64_t wtm_random[2];
std::uint64_t endgame_random_w, endgame_random_b;
std::uint64_t w_rooks_random, b_rooks_random;
