// The board: squares, piece codes, the move word, the position record, the
// per-ply arrays, every precomputed mask and attack table, the hash-key
// random numbers, and the routines that build and check positions.
//
// Squares run a1 = 0 ... h8 = 63.  A BitBoard holds square s in bit 63 - s,
// so a1 is the most significant bit; FirstOne() gives the lowest-numbered
// square of a set, LastOne() the highest.  The move lists come out a1 first;
// a loop that may take its squares in any order walks from the lowest bit
// (h8's end) and clears it with `set &= set - 1`.
#ifndef PELLIK_BOARD_BOARD_H
#define PELLIK_BOARD_BOARD_H

#include <bit>
#include <cstdint>
#include <cstdio>

using BitBoard = std::uint64_t;
using Move = std::uint32_t;

inline constexpr int MAX_PLY = 65;
inline constexpr int MOVE_LIST_SIZE = 10000;

// Piece codes.  White positive, Black negative in board[].  Bit value 4 marks
// a slider; among sliders bit 1 is a diagonal mover and bit 2 an orthogonal one.
enum PieceCode : std::int8_t { empty = 0, pawn = 1, knight = 2, king = 3, bishop = 5, rook = 6, queen = 7 };

inline constexpr int piece_values[8] = {0, 1000, 3500, 100000, 0, 3500, 5500, 11000};

// The piece code of a letter of a board description ("PNBRQK" White,
// "pnbrqk" Black); 0 for any other character.
constexpr int PieceFromLetter(char c) {
  switch (c) {
    case 'P': return pawn;
    case 'N': return knight;
    case 'B': return bishop;
    case 'R': return rook;
    case 'Q': return queen;
    case 'K': return king;
    case 'p': return -pawn;
    case 'n': return -knight;
    case 'b': return -bishop;
    case 'r': return -rook;
    case 'q': return -queen;
    case 'k': return -king;
    default: return 0;
  }
}
static_assert(PieceFromLetter('Q') == queen && PieceFromLetter('n') == -knight && PieceFromLetter('x') == 0);

// Squares by name, for readable tables and tests.
// clang-format off
enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8
};
// clang-format on

constexpr int Rank(int square) { return square >> 3; }
constexpr int File(int square) { return square & 7; }

// Can the king on `king` catch the pawn on `pawn` before it promotes on
// `queen`?  pawn_to_move is 0 when the king's side is to move.
constexpr int KingPawnSquare(int pawn, int king, int queen, int pawn_to_move) {
  const int pawn_distance = (Rank(pawn) > Rank(queen) ? Rank(pawn) - Rank(queen) : Rank(queen) - Rank(pawn)) +
                            (pawn_to_move == 0 ? 1 : 0);
  const int file_distance = File(king) > File(queen) ? File(king) - File(queen) : File(queen) - File(king);
  const int rank_distance = Rank(king) > Rank(queen) ? Rank(king) - Rank(queen) : Rank(queen) - Rank(king);
  const int king_distance = file_distance > rank_distance ? file_distance : rank_distance;
  return pawn_distance >= king_distance ? 1 : 0;
}
// Does the king on `king` hold the opposition against `enemy_king`?
// on_move is 1 when the king's side is to move.
constexpr int HasOpposition(int on_move, int king, int enemy_king) {
  int f = File(king) > File(enemy_king) ? File(king) - File(enemy_king) : File(enemy_king) - File(king);
  int r = Rank(king) > Rank(enemy_king) ? Rank(king) - Rank(enemy_king) : Rank(enemy_king) - Rank(king);
  if (r <= 1) return 1;
  if (on_move) {
    if (r > 2)
      r--;
    else
      f--;
  }
  return (r == 2 && (f == 2 || f == 0)) ? 1 : 0;
}
static_assert(KingPawnSquare(A4, E5, A8, 1) == 1 && KingPawnSquare(A4, F5, A8, 1) == 0);
static_assert(HasOpposition(0, E4, E6) == 1 && HasOpposition(1, E4, E6) == 0);

// Move word: bits 0-5 from, 6-11 to, 12-14 piece, 15-17 captured, 18-20 promotion.
constexpr int From(Move m) { return static_cast<int>(m & 63); }
constexpr int To(Move m) { return static_cast<int>((m >> 6) & 63); }
constexpr int Piece(Move m) { return static_cast<int>((m >> 12) & 7); }
constexpr int Captured(Move m) { return static_cast<int>((m >> 15) & 7); }
constexpr int Promote(Move m) { return static_cast<int>((m >> 18) & 7); }
constexpr Move MakeMoveWord(int from, int to, int piece, int captured = 0, int promote = 0) {
  return static_cast<Move>(from | (to << 6) | (piece << 12) | (captured << 15) | (promote << 18));
}
static_assert(MakeMoveWord(E2, E4, pawn) == 5900);
static_assert(MakeMoveWord(E1, G1, king) == 12676 && MakeMoveWord(E1, C1, king) == 12420);
static_assert(MakeMoveWord(E8, G8, king) == 16316 && MakeMoveWord(E8, C8, king) == 16060);

// One position.  Field order is part of the design.
struct BoardState {
  BitBoard w_pawn, w_knight, w_bishop, w_rook, w_queen, w_king;
  BitBoard w_occupied;
  BitBoard b_pawn, b_knight, b_bishop, b_rook, b_queen, b_king;
  BitBoard b_occupied;
  BitBoard occupied_rl90;
  BitBoard occupied_rl45;
  BitBoard occupied_rr45;
  std::uint64_t hash_key;
  std::uint64_t pawn_hash_key;
  BitBoard rooks_queens;
  BitBoard bishops_queens;
  BitBoard enpassant_target;
  std::int32_t material_evaluation;
  std::int8_t board[64];
  std::int8_t w_castle, b_castle;
  std::int8_t white_pieces, black_pieces;
  std::int8_t white_pawns, black_pawns;
  std::int8_t white_king, black_king;
  std::int8_t rule_50_moves;
};

// ---------------------------------------------------------------------------
// Positions and the per-ply arrays.
extern BoardState position[MAX_PLY + 2];
extern Move move_list[MOVE_LIST_SIZE];
extern Move* first[MAX_PLY];
extern Move* last[MAX_PLY];
extern Move current_move[MAX_PLY];
extern int in_check[MAX_PLY];
extern int extended_reason[MAX_PLY];
extern Move killer_move[MAX_PLY][2];
extern int killer_move_count[MAX_PLY][2];
extern BitBoard bit_move;

// ---------------------------------------------------------------------------
// Bit-scan and population-count tables.
extern int first_ones[65536];
extern int last_ones[65536];
extern int first_ones_8bit[256];
extern int last_ones_8bit[256];
extern int population_count[65536];

// Fixed masks.
extern BitBoard mask_1, mask_2, mask_3, mask_4, mask_8, mask_16, mask_32;
extern BitBoard mask_72, mask_80, mask_96, mask_107, mask_108, mask_112, mask_118, mask_120, mask_121,
    mask_127;
extern BitBoard mask_clear_entry;
extern BitBoard set_mask[65];
extern BitBoard clear_mask[65];
extern BitBoard set_mask_rl90[64], set_mask_rl45[64], set_mask_rr45[64];
extern BitBoard clear_mask_rl90[64], clear_mask_rl45[64], clear_mask_rr45[64];
extern BitBoard file_mask[8];
extern BitBoard rank_mask[8];
// A square and a rank as sets, known to the compiler (set_mask[s] and
// rank_mask[r] are the same sets, read from memory).
constexpr BitBoard SquareBit(int s) { return BitBoard{1} << (63 - s); }
constexpr BitBoard RankBits(int r) { return BitBoard{0xFF} << (56 - 8 * r); }
static_assert(SquareBit(A1) == 0x8000000000000000ull && SquareBit(H8) == 1 &&
              SquareBit(E2) == 0x0008000000000000ull);
static_assert(RankBits(0) == 0xFF00000000000000ull && RankBits(7) == 0xFF &&
              RankBits(1) == 0x00FF000000000000ull);
extern BitBoard right_side_mask[8], left_side_mask[8];
extern BitBoard right_side_empty_mask[8], left_side_empty_mask[8];
extern BitBoard left_half_mask, right_half_mask;
extern BitBoard mask_white_space, mask_black_space;
extern BitBoard mask_white_pawns_space, mask_black_pawns_space;

// Piece masks.
extern BitBoard mask_a1_corner, mask_h1_corner, mask_a8_corner, mask_h8_corner;
extern BitBoard white_minor_pieces, black_minor_pieces;
extern BitBoard white_center_pawns, black_center_pawns;
extern BitBoard white_pawn_race_wtm[64], white_pawn_race_btm[64];
extern BitBoard black_pawn_race_wtm[64], black_pawn_race_btm[64];

// Pawn-structure and evaluation masks.
extern BitBoard mask_pawn_isolated[64];
extern BitBoard mask_pawn_connected[64];
extern BitBoard mask_pawn_passed_w[64], mask_pawn_passed_b[64];
extern BitBoard mask_no_pawn_attacks_w[64], mask_no_pawn_attacks_b[64];
extern BitBoard mask_pawn_backward_w[64], mask_pawn_backward_b[64];
extern BitBoard mask_enpassant_test[64];
extern BitBoard light_squares, dark_squares;
extern BitBoard mask_corner_squares;
extern BitBoard good_bishop_kw, good_bishop_qw, good_bishop_kb, good_bishop_qb;
extern BitBoard mask_left_edge, mask_right_edge;
extern BitBoard mask_advance_2_w, mask_advance_2_b;

// ---------------------------------------------------------------------------
// Rotations.  init_l90 transposes the board; init_l45 lays the diagonals of
// constant file + rank end to end from a1's, init_r45 those of constant
// file - rank from h1's.  The tables are computed at compile time.
namespace rotation_detail {
struct Tables {
  int l90[64], r90[64], l45[64], r45[64], ul45[64], ur45[64];
  int diagonal_length[64], shift_rl45[64], shift_rr45[64];
};
constexpr Tables Build() {
  Tables t{};
  for (int s = 0; s < 64; s++) {
    t.l90[s] = 8 * File(s) + Rank(s);
    t.r90[s] = 8 * (7 - File(s)) + Rank(s);
  }
  // Diagonals of constant file + rank (d = 0..14), each by increasing file.
  int n = 0;
  for (int d = 0; d < 15; d++) {
    int start = n;
    for (int f = 0; f < 8; f++) {
      int r = d - f;
      if (r < 0 || r > 7) continue;
      t.l45[8 * r + f] = n++;
    }
    int len = n - start;
    for (int k = start; k < n; k++) t.diagonal_length[k] = len;
    for (int f = 0; f < 8; f++) {
      int r = d - f;
      if (r < 0 || r > 7) continue;
      t.shift_rl45[8 * r + f] = 64 - (start + len);
    }
  }
  // Diagonals of constant file - rank (from h1's, 7, down to a8's, -7).
  n = 0;
  for (int d = 7; d >= -7; d--) {
    int start = n;
    for (int f = 0; f < 8; f++) {
      int r = f - d;
      if (r < 0 || r > 7) continue;
      t.r45[8 * r + f] = n++;
    }
    int len = n - start;
    for (int f = 0; f < 8; f++) {
      int r = f - d;
      if (r < 0 || r > 7) continue;
      t.shift_rr45[8 * r + f] = 64 - (start + len);
    }
  }
  for (int s = 0; s < 64; s++) {
    t.ul45[t.l45[s]] = s;
    t.ur45[t.r45[s]] = s;
  }
  return t;
}
inline constexpr Tables tables = Build();
}  // namespace rotation_detail

inline constexpr const int (&init_l90)[64] = rotation_detail::tables.l90;
inline constexpr const int (&init_r90)[64] = rotation_detail::tables.r90;
inline constexpr const int (&init_l45)[64] = rotation_detail::tables.l45;
inline constexpr const int (&init_r45)[64] = rotation_detail::tables.r45;
inline constexpr const int (&init_ul45)[64] = rotation_detail::tables.ul45;
inline constexpr const int (&init_ur45)[64] = rotation_detail::tables.ur45;
inline constexpr const int (&diagonal_length)[64] = rotation_detail::tables.diagonal_length;
inline constexpr const int (&bishop_shift_rl45)[64] = rotation_detail::tables.shift_rl45;
inline constexpr const int (&bishop_shift_rr45)[64] = rotation_detail::tables.shift_rr45;

static_assert(init_l45[A1] == 0 && init_l45[A2] == 1 && init_l45[B1] == 2 && init_l45[A3] == 3);
static_assert(init_l45[C1] == 5 && init_l45[A8] == 28 && init_l45[H1] == 35 && init_l45[H8] == 63);
static_assert(init_r45[H1] == 0 && init_r45[G1] == 1 && init_r45[H2] == 2 && init_r45[F1] == 3);
static_assert(init_r45[A1] == 28 && init_r45[H8] == 35 && init_r45[A8] == 63);
static_assert(bishop_shift_rl45[A1] == 63 && bishop_shift_rl45[B1] == 61);
static_assert(bishop_shift_rl45[A8] == 28 && bishop_shift_rl45[H8] == 0);
static_assert(bishop_shift_rr45[H1] == 63 && bishop_shift_rr45[A1] == 28);
static_assert(bishop_shift_rr45[H8] == 28 && bishop_shift_rr45[A8] == 0);

// Attack tables.
extern BitBoard rook_attacks_r0[64][256];
extern BitBoard rook_attacks_rl90[64][256];
extern BitBoard bishop_attacks_rl45[64][256];
extern BitBoard bishop_attacks_rr45[64][256];
extern int rook_mobility_r0[64][256];
extern int rook_mobility_rl90[64][256];
extern int bishop_mobility_rl45[64][256];
extern int bishop_mobility_rr45[64][256];
extern BitBoard rook_attacks[64], bishop_attacks[64], queen_attacks[64];
extern BitBoard knight_attacks[64];
extern BitBoard king_attacks[64], king_attacks_1[64], king_attacks_2[64];
extern BitBoard w_pawn_attacks[64], b_pawn_attacks[64];
extern BitBoard mask_plus1dir[65], mask_plus7dir[65], mask_plus8dir[65], mask_plus9dir[65];
extern BitBoard mask_minus1dir[65], mask_minus7dir[65], mask_minus8dir[65], mask_minus9dir[65];
extern int directions[64][64];
extern BitBoard obstructed[64][64];

// ---------------------------------------------------------------------------
// Hash-key random numbers.
extern std::uint64_t w_pawn_random[64], b_pawn_random[64];
extern std::uint64_t w_knight_random[64], b_knight_random[64];
extern std::uint64_t w_bishop_random[64], b_bishop_random[64];
extern std::uint64_t w_rook_random[64], b_rook_random[64];
extern std::uint64_t w_queen_random[64], b_queen_random[64];
extern std::uint64_t w_king_random[64], b_king_random[64];
extern std::uint64_t castle_random_w[2], castle_random_b[2];
extern std::uint64_t enpassant_random[65];
extern std::uint64_t wtm_random[2];
extern std::uint64_t endgame_random_w, endgame_random_b;
extern std::uint64_t w_rooks_random, b_rooks_random;

// ---------------------------------------------------------------------------
// Bit primitives.
BitBoard Mask(int n);
// The lowest-numbered square of a set (its most significant bit), 64 if empty.
// The bit scans and the count below give the answers of the 16-bit tables
// (first_ones, last_ones, population_count, which stay for whoever reads
// them) without a memory access.
inline int FirstOne(BitBoard a) { return std::countl_zero(a); }
// The highest-numbered square of a set (its least significant bit), 64 if empty.
inline int LastOne(BitBoard a) { return a ? 63 - std::countr_zero(a) : 64; }
// Popcnt counts the sparse sets of the search (a few pawns or pieces) one
// bit a round; Popcntl counts possibly full sets in parallel in pairs,
// nibbles and bytes and sums the bytes by one multiplication.  The compiler
// knows both forms: with a population-count instruction (PELLIK_NATIVE on
// most processors) either becomes that instruction, elsewhere they stay a
// few register operations (std::popcount would call the library there).
constexpr int Popcnt(BitBoard a) {
  int c = 0;
  while (a) {
    c++;
    a &= a - 1;
  }
  return c;
}
constexpr int Popcntl(BitBoard a) {
  a = a - ((a >> 1) & 0x5555555555555555ull);
  a = (a & 0x3333333333333333ull) + ((a >> 2) & 0x3333333333333333ull);
  a = (a + (a >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((a * 0x0101010101010101ull) >> 56);
}
static_assert(Popcnt(0) == 0 && Popcnt(~BitBoard{0}) == 64 && Popcnt(0x8000000000000001ull) == 2);
static_assert(Popcntl(0) == 0 && Popcntl(~BitBoard{0}) == 64 && Popcntl(0x8000000000000001ull) == 2);

// Slider lookups through the rotated occupancy sets.
inline BitBoard AttacksRank(int s, const BoardState& p) {
  return rook_attacks_r0[s][((p.w_occupied | p.b_occupied) >> (56 - 8 * Rank(s))) & 255];
}
inline BitBoard AttacksFile(int s, const BoardState& p) {
  return rook_attacks_rl90[s][(p.occupied_rl90 >> (56 - 8 * File(s))) & 255];
}
inline BitBoard AttacksDiaga1(int s, const BoardState& p) {
  return bishop_attacks_rl45[s][(p.occupied_rl45 >> bishop_shift_rl45[s]) & 255];
}
inline BitBoard AttacksDiagh1(int s, const BoardState& p) {
  return bishop_attacks_rr45[s][(p.occupied_rr45 >> bishop_shift_rr45[s]) & 255];
}
inline BitBoard AttacksRook(int s, const BoardState& p) { return AttacksRank(s, p) | AttacksFile(s, p); }
inline BitBoard AttacksBishop(int s, const BoardState& p) {
  return AttacksDiaga1(s, p) | AttacksDiagh1(s, p);
}
inline BitBoard AttacksQueen(int s, const BoardState& p) { return AttacksRook(s, p) | AttacksBishop(s, p); }
inline int MobilityRook(int s, const BoardState& p) {
  return rook_mobility_r0[s][((p.w_occupied | p.b_occupied) >> (56 - 8 * Rank(s))) & 255] +
         rook_mobility_rl90[s][(p.occupied_rl90 >> (56 - 8 * File(s))) & 255];
}
inline int MobilityBishop(int s, const BoardState& p) {
  return bishop_mobility_rl45[s][(p.occupied_rl45 >> bishop_shift_rl45[s]) & 255] +
         bishop_mobility_rr45[s][(p.occupied_rr45 >> bishop_shift_rr45[s]) & 255];
}
inline BitBoard Occupied(const BoardState& p) { return p.w_occupied | p.b_occupied; }

// The set of W's pieces of one kind in a record (W is 1 for White); any code
// that is not a piece gives the king's set.
template <int W, typename Record>
constexpr auto& PieceSetOf(Record& p, int kind) {
  switch (kind) {
    case pawn: return W ? p.w_pawn : p.b_pawn;
    case knight: return W ? p.w_knight : p.b_knight;
    case bishop: return W ? p.w_bishop : p.b_bishop;
    case rook: return W ? p.w_rook : p.b_rook;
    case queen: return W ? p.w_queen : p.b_queen;
    default: return W ? p.w_king : p.b_king;
  }
}

// The squares beyond `square` (itself excluded) in one of the eight
// directions of the `directions` table; empty for direction 0.
inline BitBoard Ray(int square, int direction) {
  switch (direction) {
    case 1: return mask_plus1dir[square];
    case 7: return mask_plus7dir[square];
    case 8: return mask_plus8dir[square];
    case 9: return mask_plus9dir[square];
    case -1: return mask_minus1dir[square];
    case -7: return mask_minus7dir[square];
    case -8: return mask_minus8dir[square];
    case -9: return mask_minus9dir[square];
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Start-up initialisers, in the order Initialize calls them.
void InitializeBitScans();
void InitializeMasks();
std::uint32_t Random32();
std::uint64_t Random64();
void InitializeRandomHash();
void InitializeAttackBoards();
int InitializeFindAttacks(int position, int occupancy, int length);
void InitializePawnMasks();
void InitializePieceMasks();
// All of the above, in order; the tables are built only once per process.
void InitializeBoardTables();

// What the processor offers beyond what every x86-64 processor has (both
// no on other processors), asked once at start-up (processor.cpp): AVX, with
// the operating system saving its registers; popcnt, lzcnt and tzcnt.
bool ProcessorHasAvx();
bool ProcessorHasBitInstructions();
// The attribute that builds a routine for the instructions named, given
// beside the routine built for every processor; on processors other than
// x86 it is no attribute, and both builds are the same.  (An attribute
// cannot be left out by a constant, hence the macro.)
#if defined(__x86_64__) || defined(__i386__)
#define PELLIK_TARGET(features) gnu::target(features)
#else
#define PELLIK_TARGET(features)
#endif

// Position set-up and checking.
void InitializeChessBoard(BoardState* record);
void SetChessBitBoards(BoardState* record);
// The two numbers that may end a description line, as in Forsyth-Edwards
// notation: the half-moves since the last capture or pawn move, and the
// move number.  -1 for a number the line does not give.  Set-up only reads
// them; the caller decides what they change.
struct BoardCounters {
  int halfmoves = -1;
  int move_number = -1;
};
// Reads one description line from input_stream and sets it up
// (SetBoardFromText), echoing the line to the log, or to the screen when it
// comes from a file.  Returns what SetBoardFromText returns.
int SetBoard(BoardCounters* counters = nullptr);
// Parses one description line into position[0]; the line is not logged or
// echoed.  A fresh repetition history starts with it.  Returns 1 when the
// board replaced position[0], 0 when it was refused (nothing changed).
// What the search learned about earlier positions stays: the caller forgets
// it (ForgetSearchMemory).  The counters that end the line, when asked for,
// are stored in *counters.
int SetBoardFromText(const char* text, BoardCounters* counters = nullptr);
void ValidatePosition(int ply);
// The checks of ValidatePosition without stopping: 1 when the record is
// consistent; findings are printed unless quiet.
int PositionConsistent(const BoardState& record, int quiet);

// Diagnostic displays (display.cpp): a position as a diagram on `stream`,
// square sets, two piece-square tables side by side, a 64-bit word in hex,
// and the fields of a move word.
void DisplayChessBoard(FILE* stream, const BoardState& record);
void DisplayBitBoard(BitBoard set);
void Display2BitBoards(BitBoard good, BitBoard bad);
void DisplayPieceBoards(const int* white, const int* black);
void Display_64bit_Word(BitBoard set);
void DisplayChessMove(const char* title, Move move);

#endif  // PELLIK_BOARD_BOARD_H
