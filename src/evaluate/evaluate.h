// The evaluation: game phase, pre-evaluation, material and piece terms, pawn
// structure, passed pawns, king safety, development and endgame knowledge.
//
// Every term is computed from White's point of view in thousandths of a
// pawn; only Evaluate() itself turns the sum round for Black.
#ifndef PELLIK_EVALUATE_EVALUATE_H
#define PELLIK_EVALUATE_EVALUATE_H

#include <cstdint>

#include "board/board.h"
#include "evaluate/tuned.h"
#include "evaluate/weights.h"

// ---------------------------------------------------------------------------
// Pawn advancement weights by file and the pawn piece-square tables made
// from them; rebuilt by PreEvaluate() for every search.
extern int pawn_advance[8];
extern int pawn_value_w[64], pawn_value_b[64];

// Per-ply cached score: 0 means none, otherwise a White-relative score s
// stored as s + 1 when s >= 0 and as s when s < 0.
extern int static_eval[MAX_PLY];
extern int evaluations;         // full evaluations made
extern int evaluations_hashed;  // evaluations answered from static_eval
// Largest |positional part| seen so far; the quiescence search's lazy margin.
extern int largest_positional_score;
// Whole files without a pawn of either colour, rebuilt at each full evaluation.
extern BitBoard open_files;

// ---------------------------------------------------------------------------
// Pawn hash table.  Entry i is pawn_hash_table[i] (key bits 16-63 in bits
// 0-47, score + 32768 in bits 48-63) together with pawn_hash_table_x[i]
// (b_weak, w_weak, b_passed, w_passed from the low byte up).
extern int log_pawn_hash_table_size;
extern int pawn_hash_table_size;
extern BitBoard pawn_hash_mask;
extern std::uint64_t* pawn_hash_table;
extern std::uint32_t* pawn_hash_table_x;
extern int pawn_hashes;

// King hash table, shared by both colours: key bits 8-63 in bits 0-55 and
// the king-safety score in bits 56-63.
extern int log_king_hash_table_size;
extern int king_hash_table_size;
extern BitBoard king_hash_mask;
extern std::uint64_t* king_hash_table;
extern int king_hashes;

// (Re)allocate a table with 2^log_size zeroed entries.  log_size 0 releases
// the table (sizes 0, pointer null) and counts as success.  Returns 1 on
// success; 0 when memory ran out (the table is then absent, sizes 0);
// -1 for a log size outside 0..MAX_LOG_HASH_SIZE (nothing changes).
inline constexpr int MAX_LOG_HASH_SIZE = 30;
int AllocatePawnHash(int log_size);
int AllocateKingHash(int log_size);
// Empty every entry; absent tables are skipped.
void ClearPawnHash();
void ClearKingHash();

// ---------------------------------------------------------------------------
// Constant scoring tables.
namespace evaluate_detail {
struct Table64 {
  int v[64];
};
// A table written as a diagram, rank 8 first, turned into square order.
constexpr Table64 FromDiagram(const int (&rows)[64]) {
  Table64 t{};
  for (int r = 0; r < 8; r++)
    for (int f = 0; f < 8; f++) t.v[8 * r + f] = rows[8 * (7 - r) + f];
  return t;
}
constexpr Table64 Mirror(const Table64& a) {
  Table64 t{};
  for (int s = 0; s < 64; s++) t.v[s] = a.v[(7 - (s >> 3)) * 8 + (s & 7)];
  return t;
}
constexpr Table64 Negate(const Table64& a) {
  Table64 t{};
  for (int s = 0; s < 64; s++) t.v[s] = -a.v[s];
  return t;
}

// clang-format off
inline constexpr Table64 outpost_w = FromDiagram({
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 1, 1, 1, 1, 1, 1, 0,  //
    0, 2, 2, 2, 2, 2, 2, 0,  //
    0, 0, 2, 2, 2, 2, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0});
// clang-format on
inline constexpr Table64 outpost_b = Mirror(outpost_w);

// clang-format off
inline constexpr Table64 mate_edges = FromDiagram({
    4800, 4600, 4400, 4200, 4200, 4400, 4600, 4800,  //
    4600, 3600, 3400, 3200, 3200, 3400, 3600, 4600,  //
    4400, 3400, 2400, 2200, 2200, 2400, 3400, 4400,  //
    4200, 3200, 2200, 1200, 1200, 2200, 3200, 4200,  //
    4200, 3200, 2200, 1200, 1200, 2200, 3200, 4200,  //
    4400, 3400, 2400, 2200, 2200, 2400, 3400, 4400,  //
    4600, 3600, 3400, 3200, 3200, 3400, 3600, 4600,  //
    4800, 4600, 4400, 4200, 4200, 4400, 4600, 4800});
// clang-format on

// King, bishop and knight against king: the light-squared bishop mates in
// a8 or h1.
// clang-format off
inline constexpr Table64 bn_light = FromDiagram({
    2000,  1500,  1000,  500,  -500, -1000, -1500, -2000,  //
    1500,  1500,  1000,  500,  -500, -1000, -1500, -1500,  //
    1000,  1000,  1000,  500,  -500, -1000, -1000, -1000,  //
    500,   500,   500,   500,  -500, -500,  -500,  -500,   //
    -500,  -500,  -500,  -500, 500,  500,   500,   500,    //
    -1000, -1000, -1000, -500, 500,  1000,  1000,  1000,   //
    -1500, -1500, -1000, -500, 500,  1000,  1500,  1500,   //
    -2000, -1500, -1000, -500, 500,  1000,  1500,  2000});
// clang-format on
inline constexpr Table64 bn_dark = Negate(bn_light);
}  // namespace evaluate_detail

// The design's piece-square tables (the table in force may hold others).
inline constexpr const int (&knight_value_w)[64] = design_weights.knight_value_w;
inline constexpr const int (&knight_value_b)[64] = design_weights.knight_value_b;
inline constexpr const int (&bishop_value_w)[64] = design_weights.bishop_value_w;
inline constexpr const int (&bishop_value_b)[64] = design_weights.bishop_value_b;
inline constexpr const int (&queen_value_w)[64] = design_weights.queen_value_w;
inline constexpr const int (&queen_value_b)[64] = design_weights.queen_value_b;
inline constexpr const int (&king_value_w)[64] = design_weights.king_value_w;
inline constexpr const int (&king_value_b)[64] = design_weights.king_value_b;
inline constexpr const int (&white_outpost)[64] = evaluate_detail::outpost_w.v;
inline constexpr const int (&black_outpost)[64] = evaluate_detail::outpost_b.v;
inline constexpr const int (&mate)[64] = evaluate_detail::mate_edges.v;
inline constexpr const int (&b_n_mate_light_squares)[64] = evaluate_detail::bn_light.v;
inline constexpr const int (&b_n_mate_dark_squares)[64] = evaluate_detail::bn_dark.v;

// The design's pawn-structure and passed-pawn tables: by the count of own
// pawns on the file, by the number of blocked pawn pairs, by the rank of a
// connected passed pawn, of a passed pawn escorted by its king (from the
// owner's side), and by the opponent's piece material in pawn units.
inline constexpr const int (&isolated)[10] = design_weights.isolated;
inline constexpr const int (&pawn_ram)[10] = design_weights.pawn_ram;
inline constexpr const int (&connected_passer)[8] = design_weights.connected_passer;
inline constexpr const int (&supported_passer)[8] = design_weights.supported_passer;
inline constexpr const int (&outside_passed)[128] = design_weights.outside_passed;
static_assert(isolated[2] == 300 && pawn_ram[8] == 1800 && connected_passer[6] == 500 &&
              supported_passer[6] == 1000 && outside_passed[2] == 500 && outside_passed[9] == 100);

static_assert(knight_value_w[A1] == -100 && knight_value_w[B2] == 0 && knight_value_w[C3] == 20 &&
              knight_value_w[E4] == 40 && knight_value_w[F6] == 20 && knight_value_w[G7] == 0);
static_assert(king_value_w[D4] == 80 && king_value_w[A6] == 40 && king_value_b[D5] == 80 &&
              king_value_b[A3] == 40 && king_value_b[A8] == -80);
static_assert(mate[D4] == 1200 && mate[A1] == 4800 && mate[B7] == 3600);
static_assert(b_n_mate_light_squares[A8] == 2000 && b_n_mate_light_squares[H1] == 2000 &&
              b_n_mate_dark_squares[A1] == 2000 && b_n_mate_dark_squares[A8] == -2000);
static_assert(white_outpost[B7] == 1 && white_outpost[C5] == 2 && white_outpost[B5] == 0 &&
              black_outpost[G2] == 1 && black_outpost[F4] == 2);

// Chess distance: the larger of the rank and file differences, from a table
// (the evaluation asks for it for every knight and rook).
namespace evaluate_detail {
struct DistanceTable {
  std::int8_t between[64][64];
};
constexpr DistanceTable BuildDistances() {
  DistanceTable t{};
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      int df = File(a) > File(b) ? File(a) - File(b) : File(b) - File(a);
      int dr = Rank(a) > Rank(b) ? Rank(a) - Rank(b) : Rank(b) - Rank(a);
      t.between[a][b] = static_cast<std::int8_t>(df > dr ? df : dr);
    }
  }
  return t;
}
inline constexpr DistanceTable distances = BuildDistances();
}  // namespace evaluate_detail
constexpr int Distance(int a, int b) { return evaluate_detail::distances.between[a][b]; }
static_assert(Distance(A1, H8) == 7 && Distance(E4, D5) == 1 && Distance(B2, B7) == 5 &&
              Distance(C3, C3) == 0);
// The number of squares of a set that lies within one rank (0 = rank 1),
// from a table of the 256 bytes a rank can hold.
namespace evaluate_detail {
struct ByteCounts {
  std::int8_t of[256];
};
constexpr ByteCounts BuildByteCounts() {
  ByteCounts t{};
  for (int b = 0; b < 256; b++)
    for (int bit = 0; bit < 8; bit++) t.of[b] = static_cast<std::int8_t>(t.of[b] + ((b >> bit) & 1));
  return t;
}
inline constexpr ByteCounts byte_counts = BuildByteCounts();
}  // namespace evaluate_detail
constexpr int CountOnRank(BitBoard set, int rank) {
  return evaluate_detail::byte_counts.of[(set >> (56 - 8 * rank)) & 255];
}
static_assert(CountOnRank(0xFF00000000000000ull, 0) == 8 && CountOnRank(0x0000000000000081ull, 7) == 2 &&
              CountOnRank(0x0018000000000000ull, 1) == 2 && CountOnRank(0, 3) == 0);
// Bit of file f in an 8-bit file set (file a is 0x80).
constexpr int FileBit(int f) { return 0x80 >> f; }

// ---------------------------------------------------------------------------
// Phase and the per-search preparation.
void Phase();
// What a draw is worth to the side to move at the root: less early in the
// game, and less when the opponent is short of time and the program is not.
int DrawScore();
// The phase and the pawn piece-square tables of it for a search from
// position[1] with root_side to move.  Returns 1 when the weights or the root side
// differ from those of the last preparation: scores cached under the old
// ones are then stale (the search's PrepareEvaluation forgets them).
int PreEvaluate(int root_side);
// Empties the pawn table, when there is one, with a message at level 4.
void ForgetPawnScores();

// The evaluation of position[ply] for `side` (1 White, 0 Black), within the window.
// Its scores never leave -MAX_EVALUATION..MAX_EVALUATION, which lies below
// the scores of mates: a board of a dozen queens counts as far ahead, never
// as a mate found, and never beyond the bounds of the search's windows.
inline constexpr int MAX_EVALUATION = 60000;
constexpr int EvaluationInRange(int score) {
  return score < -MAX_EVALUATION ? -MAX_EVALUATION : score > MAX_EVALUATION ? MAX_EVALUATION : score;
}
static_assert(EvaluationInRange(125000) == MAX_EVALUATION && EvaluationInRange(-125000) == -MAX_EVALUATION);
static_assert(EvaluationInRange(-1234) == -1234);
int Evaluate(int ply, int side, int alpha, int beta);
// The table the evaluation reads now (weights_in_force), and a call of
// `f.template operator()<W>()` with that table as W: the evaluation is built
// once for each table, so that each reads its numbers as constants.
const EvalWeights& WeightsInForce();
template <class F>
decltype(auto) WithWeightsInForce(F&& f) {
  switch (weights_in_force) {
    case WeightSet::tuned: return f.template operator()<tuned_weights>();
    case WeightSet::trial: return f.template operator()<trial_weights>();
    case WeightSet::design: break;
  }
  return f.template operator()<design_weights>();
}
// Whether W is the design's table, told by the template argument itself
// (comparing addresses is not a constant expression in every build).
template <const EvalWeights& W>
inline constexpr bool is_design_weights = false;
template <>
inline constexpr bool is_design_weights<design_weights> = true;
// The material balance under table W, White's point of view.  Under the
// design's values it is the board's running count, material_evaluation.
template <const EvalWeights& W>
int MaterialWith(const BoardState& p) {
  if constexpr (is_design_weights<W>) {
    return p.material_evaluation;
  } else {
    return W.pawn * (Popcnt(p.w_pawn) - Popcnt(p.b_pawn)) +
           W.knight * (Popcnt(p.w_knight) - Popcnt(p.b_knight)) +
           W.bishop * (Popcnt(p.w_bishop) - Popcnt(p.b_bishop)) +
           W.rook * (Popcnt(p.w_rook) - Popcnt(p.b_rook)) + W.queen * (Popcnt(p.w_queen) - Popcnt(p.b_queen));
  }
}
// The same terms under a given table; the functions without "With" use the
// table in force.
template <const EvalWeights& W>
int EvaluateWith(int ply, int side, int alpha, int beta);
template <const EvalWeights& W>
int EvaluateTempoWith(int ply);
template <const EvalWeights& W>
int EvaluateTradesWith(int ply);
template <const EvalWeights& W>
int EvaluatePawnsWith(int ply, int* b_passed_out, int* w_passed_out, int* b_weak_out, int* w_weak_out);
template <const EvalWeights& W>
int EvaluatePassedPawnsWith(int ply, int b_passed, int w_passed);
template <const EvalWeights& W>
int EvaluateOutsidePassedPawnsWith(int ply, int b_passed, int w_passed);
template <const EvalWeights& W>
int EvaluateKingSafetyWWith(int ply, int k);
template <const EvalWeights& W>
int EvaluateKingSafetyBWith(int ply, int k);
template <const EvalWeights& W>
int EvaluateDevelopmentWith(int ply);
template <const EvalWeights& W>
int EvaluateDrawsWith(int ply, int score);
int EvaluateTempo(int ply);
int EvaluateTrades(int ply);
int EvaluatePawns(int ply, int* b_passed_out, int* w_passed_out, int* b_weak_out, int* w_weak_out);
int EvaluatePassedPawns(int ply, int b_passed, int w_passed);
int EvaluateOutsidePassedPawns(int ply, int b_passed, int w_passed);
int EvaluatePassedPawnRacess(int ply, int white_to_move, int b_passed, int w_passed);
int EvaluateKingSafetyW(int ply, int k);
int EvaluateKingSafetyB(int ply, int k);
int EvaluateDevelopment(int ply);
int EvaluateMate(int ply);
int EvaluateDraws(int ply, int score);

#endif  // PELLIK_EVALUATE_EVALUATE_H
