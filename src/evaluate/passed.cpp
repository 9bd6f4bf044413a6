// Passed-pawn knowledge that depends on the kings and the rest of the board
// and so cannot live in the pawn hash table: king escort, outside passed
// pawns, and pawn races where the defender has no pieces left.
#include "evaluate/evaluate.h"
#include "moves/moves.h"

template <const EvalWeights& W>
int EvaluatePassedPawnsWith(int ply, int b_passed, int w_passed) {
  const BoardState& p = position[ply];
  int s = 0;
  for (int f = 0; f < 8; f++) {
    if (b_passed & FileBit(f)) {
      int pawn_square = FirstOne(p.b_pawn & file_mask[f]);
      if (pawn_square < 64 && Distance(pawn_square, p.black_king) <= 1)
        s -= W.supported_passer[7 - Rank(pawn_square)];
    }
    if (w_passed & FileBit(f)) {
      int pawn_square = LastOne(p.w_pawn & file_mask[f]);
      if (pawn_square < 64 && Distance(pawn_square, p.white_king) <= 1)
        s += W.supported_passer[Rank(pawn_square)];
    }
  }
  return s;
}

template <const EvalWeights& W>
int EvaluateOutsidePassedPawnsWith(int ply, int b_passed, int w_passed) {
  const BoardState& p = position[ply];
  // Step 1: the outermost passed pawns of each side, by file index.
  int wf = w_passed ? first_ones_8bit[w_passed] : -1;
  int wl = w_passed ? last_ones_8bit[w_passed] : 8;
  int bf = b_passed ? first_ones_8bit[b_passed] : -1;
  int bl = b_passed ? last_ones_8bit[b_passed] : 8;
  const BitBoard pawns = p.w_pawn | p.b_pawn;
  const int white_bonus = W.outside_passed[p.black_pieces & 127];
  const int black_bonus = W.outside_passed[p.white_pieces & 127];
  int s = 0;
  // Step 2: a white passed pawn further out than Black's, with pawns to
  // decoy the enemy king on the other wing and no black pawn beyond it.
  if (wf != -1 && (wf < bf - 1 || bl + 1 < wl)) {
    if (wf <= 3 && (pawns & right_side_mask[wf]) && !(p.b_pawn & left_side_empty_mask[wf])) s += white_bonus;
    if (wl >= 4 && (pawns & left_side_mask[wl]) && !(p.b_pawn & right_side_empty_mask[wl])) s += white_bonus;
  }
  // Step 3: the same for Black.
  if (bf != -1 && (bf < wf - 1 || wl + 1 < bl)) {
    if (bf <= 3 && (pawns & right_side_mask[bf]) && !(p.w_pawn & left_side_empty_mask[bf])) s -= black_bonus;
    if (bl >= 4 && (pawns & left_side_mask[bl]) && !(p.w_pawn & right_side_empty_mask[bl])) s -= black_bonus;
  }
  return s;
}

template int EvaluatePassedPawnsWith<design_weights>(int, int, int);
template int EvaluatePassedPawnsWith<tuned_weights>(int, int, int);
template int EvaluatePassedPawnsWith<trial_weights>(int, int, int);
template int EvaluateOutsidePassedPawnsWith<design_weights>(int, int, int);
template int EvaluateOutsidePassedPawnsWith<tuned_weights>(int, int, int);
template int EvaluateOutsidePassedPawnsWith<trial_weights>(int, int, int);

int EvaluatePassedPawns(int ply, int b_passed, int w_passed) {
  return WithWeightsInForce(
      [&]<const EvalWeights & W>() { return EvaluatePassedPawnsWith<W>(ply, b_passed, w_passed); });
}

int EvaluateOutsidePassedPawns(int ply, int b_passed, int w_passed) {
  return WithWeightsInForce(
      [&]<const EvalWeights & W>() { return EvaluateOutsidePassedPawnsWith<W>(ply, b_passed, w_passed); });
}

// King and pawns against the bare king, White's side: the king in front of
// its rearmost pawn wins.  Returns 1 when the rules say so.
static int WhiteKingLeadsPawn(const BoardState& p, int white_to_move) {
  int pawn_square = FirstOne(p.w_pawn);
  int K = p.white_king, k = p.black_king;
  if (Rank(K) <= Rank(pawn_square)) return 0;
  int to_last_rank = 7 - Rank(K) > 1 ? 7 - Rank(K) : 1;
  if (File(pawn_square) == 0) return File(K) == 1 && to_last_rank < Distance(k, A8);
  if (File(pawn_square) == 7) return File(K) == 6 && to_last_rank < Distance(k, H8);
  if (Distance(K, pawn_square) <= Distance(k, pawn_square) &&
      (Rank(K) > Rank(pawn_square) + 1 || Rank(K) == 5))
    return 1;
  return Rank(K) == Rank(pawn_square) + 1 && HasOpposition(white_to_move, K, k);
}

// The mirror for Black.  The h-file rule follows the pattern of the other
// three rook-pawn rules: the own king on the g-file, nearer its promotion
// rank than the enemy king is to the promotion corner h1.
static int BlackKingLeadsPawn(const BoardState& p, int white_to_move) {
  int pawn_square = FirstOne(p.b_pawn);
  int K = p.white_king, k = p.black_king;
  if (Rank(k) >= Rank(pawn_square)) return 0;
  int to_last_rank = Rank(k) > 1 ? Rank(k) : 1;
  if (File(pawn_square) == 0) return File(k) == 1 && to_last_rank < Distance(K, A1);
  if (File(pawn_square) == 7) return File(k) == 6 && to_last_rank < Distance(K, H1);
  if (Distance(k, pawn_square) <= Distance(K, pawn_square) &&
      (Rank(k) < Rank(pawn_square) - 1 || Rank(k) == 2))
    return 1;
  return Rank(k) == Rank(pawn_square) - 1 && HasOpposition(1 - white_to_move, k, K);
}

// With both runners queening, the first queen wins when it checks the
// enemy king along a clear line, or covers the other queening square while
// the enemy king does not guard it.  The occupancy is changed for the test
// as if both pawns had promoted, and restored.
static int FirstQueenWins(BoardState& p, int ply, int queen_pawn, int queen_square, int other_pawn,
                          int other_square, int white_first) {
  BitBoard saved_w = p.w_occupied, saved_b = p.b_occupied;
  BitBoard& first_side = white_first ? p.w_occupied : p.b_occupied;
  BitBoard& other_side = white_first ? p.b_occupied : p.w_occupied;
  first_side = (first_side & clear_mask[queen_pawn]) | set_mask[queen_square];
  other_side = (other_side & clear_mask[other_pawn]) | set_mask[other_square];
  int enemy_king = white_first ? p.black_king : p.white_king;
  int wins = Attack(enemy_king, queen_square, ply) || (Attack(other_square, queen_square, ply) &&
                                                       !(king_attacks[other_square] & set_mask[enemy_king]));
  p.w_occupied = saved_w;
  p.b_occupied = saved_b;
  return wins;
}

int EvaluatePassedPawnRacess(int ply, int white_to_move, int b_passed, int w_passed) {
  BoardState& p = position[ply];
  // Steps 1 and 2: king and pawns against the bare king.
  if (p.white_pieces == 0 && p.black_pieces == 0) {
    if (p.w_pawn && !p.b_pawn && WhiteKingLeadsPawn(p, white_to_move)) return 9000;
    if (p.b_pawn && !p.w_pawn && BlackKingLeadsPawn(p, white_to_move)) return -9000;
  }
  // Step 3: black pawns the white king cannot catch; B is the number of
  // moves the fastest needs.
  int B = 8, b_pawn_square = 0, b_queen_square = 0, b_protected = 0;
  if (p.white_pieces == 0 && b_passed) {
    for (int f = 0; f < 8; f++) {
      if (!(b_passed & FileBit(f))) continue;
      int sq = FirstOne(p.b_pawn & file_mask[f]);
      if (sq >= 64) continue;
      if (p.b_pawn & w_pawn_attacks[sq]) b_protected = 1;
      BitBoard race = white_to_move ? black_pawn_race_wtm[sq] : black_pawn_race_btm[sq];
      if (race & set_mask[p.white_king]) continue;
      int moves = Rank(sq) + 1;
      if (!(p.b_king & mask_minus8dir[sq])) moves--;
      if (Rank(sq) == 6) moves--;
      if (moves < B) {
        B = moves;
        b_pawn_square = sq;
        b_queen_square = File(sq);
      }
    }
  }
  // Step 4: the same for White.
  int W = 8, w_pawn_square = 0, w_queen_square = 0, w_protected = 0;
  if (p.black_pieces == 0 && w_passed) {
    for (int f = 0; f < 8; f++) {
      if (!(w_passed & FileBit(f))) continue;
      int sq = LastOne(p.w_pawn & file_mask[f]);
      if (sq >= 64) continue;
      if (p.w_pawn & b_pawn_attacks[sq]) w_protected = 1;
      BitBoard race = white_to_move ? white_pawn_race_wtm[sq] : white_pawn_race_btm[sq];
      if (race & set_mask[p.black_king]) continue;
      int moves = 8 - Rank(sq);
      if (!(p.w_king & mask_plus8dir[sq])) moves--;
      if (Rank(sq) == 1) moves--;
      if (moves < W) {
        W = moves;
        w_pawn_square = sq;
        w_queen_square = 56 + File(sq);
      }
    }
  }
  // Step 6 (used below): a protected passed pawn for one side only.
  int protected_term = (w_protected && !b_protected) ? 300 : (b_protected && !w_protected) ? -300 : 0;
  // Step 5: decide the race.
  if (W == 8 && B == 8) return protected_term;
  if (B == 8) return 9000 + 100 * W;
  if (W == 8) return -(9000 + 100 * B);
  int b_moves = white_to_move ? B : B - 1;
  if (W < b_moves) return 9000 + 100 * W;
  if (W - 1 > b_moves) return -(9000 + 100 * b_moves);
  if (W == b_moves)
    return FirstQueenWins(p, ply, w_pawn_square, w_queen_square, b_pawn_square, b_queen_square, 1)
               ? 9000 + 100 * W
               : protected_term;
  return FirstQueenWins(p, ply, b_pawn_square, b_queen_square, w_pawn_square, w_queen_square, 0)
             ? -(9000 + 100 * b_moves)
             : protected_term;
}
