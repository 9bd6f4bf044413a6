// The evaluation driver: material, the sub-evaluations, piece placement and
// mobility, endgame corrections, and the per-ply cache.
#include "evaluate/evaluate.h"

#include <cstdlib>

#include "common/game.h"
#include "moves/moves.h"

namespace {
// The square each side's pieces aim at, and the two king-safety counts.
struct Targets {
  int white, black;  // squares the white / black pieces head for
  int kw, kb;        // king-safety counts (larger = less safe), 0 when not scored
};

// A target two ranks in front of a king, kept on the board.
int InFront(int king, int ranks) {
  int r = Rank(king) + ranks;
  r = r < 0 ? 0 : r > 7 ? 7 : r;
  return 8 * r + File(king);
}

template <const EvalWeights& W>
int QueenTropism(int q, int target) {
  return W.queen_tropism - W.queen_tropism_file * std::abs(File(q) - File(target)) -
         W.queen_tropism_rank * std::abs(Rank(q) - Rank(target));
}

// Step 13: kings.
template <const EvalWeights& W>
int EvaluateKings(const BoardState& p) {
  int s = 0;
  if (end_game) s += W.king_value_w[p.white_king];
  if (Rank(p.white_king) == 0 && !((king_attacks[p.white_king] & RankBits(1)) & ~p.w_pawn) &&
      !((p.w_rook | p.w_queen) & RankBits(0)))
    s -= W.king_no_flight;
  if (end_game) s -= W.king_value_b[p.black_king];
  if (Rank(p.black_king) == 7 && !((king_attacks[p.black_king] & RankBits(6)) & ~p.b_pawn) &&
      !((p.b_rook | p.b_queen) & RankBits(7)))
    s += W.king_no_flight;
  return s;
}

// Step 14: knights, with outposts no enemy pawn can ever drive away.
template <const EvalWeights& W>
int EvaluateKnights(const BoardState& p, const Targets& t) {
  int s = 0;
  for (BitBoard set = p.w_knight; set; set &= set - 1) {
    int q = LastOne(set);
    int m = white_outpost[q];
    if (m && !(p.b_pawn & mask_no_pawn_attacks_b[q]) && (p.w_pawn & b_pawn_attacks[q]))
      s += W.knight_outpost * m;
    s += W.knight_value_w[q] + W.knight_tropism * (4 - Distance(q, t.white));
  }
  for (BitBoard set = p.b_knight; set; set &= set - 1) {
    int q = LastOne(set);
    int m = black_outpost[q];
    if (m && !(p.w_pawn & mask_no_pawn_attacks_w[q]) && (p.b_pawn & w_pawn_attacks[q]))
      s -= W.knight_outpost * m;
    s -= W.knight_value_b[q] + W.knight_tropism * (4 - Distance(q, t.black));
  }
  return s;
}

// Steps 15 to 19: bishops, trapped bishops, fianchettoes and the pair.
template <const EvalWeights& W>
int EvaluateBishops(int ply, const BoardState& p) {
  int s = 0;
  for (BitBoard set = p.w_bishop; set; set &= set - 1) {
    int q = LastOne(set);
    s += W.bishop_mobility * MobilityBishop(q, p) - W.bishop_base + W.bishop_value_w[q];
    if ((q == A7 && (p.b_pawn & SquareBit(B6)) && Attacked(B6, ply, 0)) ||
        (q == H7 && (p.b_pawn & SquareBit(G6)) && Attacked(G6, ply, 0)))
      s -= W.bishop_trapped;
  }
  if (p.black_pieces > W.safety_pieces && p.b_queen &&
      ((!(p.w_pawn & SquareBit(G2)) && Distance(G2, p.white_king) == 1 && (p.w_bishop & good_bishop_kw)) ||
       (!(p.w_pawn & SquareBit(B2)) && Distance(B2, p.white_king) == 1 && (p.w_bishop & good_bishop_qw))))
    s += W.bishop_fianchetto;
  for (BitBoard set = p.b_bishop; set; set &= set - 1) {
    int q = LastOne(set);
    s -= W.bishop_mobility * MobilityBishop(q, p) - W.bishop_base + W.bishop_value_b[q];
    if ((q == A2 && (p.w_pawn & SquareBit(B3)) && Attacked(B3, ply, 1)) ||
        (q == H2 && (p.w_pawn & SquareBit(G3)) && Attacked(G3, ply, 1)))
      s += W.bishop_trapped;
  }
  if (p.white_pieces > W.safety_pieces && p.w_queen &&
      ((!(p.b_pawn & SquareBit(G7)) && Distance(G7, p.black_king) == 1 && (p.b_bishop & good_bishop_kb)) ||
       (!(p.b_pawn & SquareBit(B7)) && Distance(B7, p.black_king) == 1 && (p.b_bishop & good_bishop_qb))))
    s -= W.bishop_fianchetto;
  if (p.w_bishop & (p.w_bishop - 1)) s += W.bishop_pair;  // two or more
  if (p.b_bishop & (p.b_bishop - 1)) s -= W.bishop_pair;
  return s;
}

// Steps 20 and 21: rooks on open and half-open files, behind passed pawns,
// near the target square and on the seventh rank.
template <const EvalWeights& W>
int EvaluateRooks(const BoardState& p, const Targets& t, int w_passed, int b_passed, int w_weak, int b_weak) {
  int s = 0;
  for (BitBoard set = p.w_rook; set; set &= set - 1) {
    int q = LastOne(set), f = File(q);
    s += W.rook_mobility * MobilityRook(q, p);
    if ((open_files & set_mask[q]) || (!(p.w_pawn & file_mask[f]) && (b_weak & FileBit(f)))) {
      s += (AttacksFile(q, p) & p.w_rook) ? W.rook_open_doubled : W.rook_open;
    } else {
      s -= W.rook_closed;
      if (open_files && !(AttacksRank(q, p) & open_files)) s -= W.rook_no_open_reach;
    }
    // Behind a passed pawn of either colour.
    BitBoard own = p.w_pawn & file_mask[f], enemy = p.b_pawn & file_mask[f];
    if ((w_passed & FileBit(f)) && own && LastOne(own) > q) s += W.rook_behind_passer;
    if ((b_passed & FileBit(f)) && enemy && FirstOne(enemy) < q) s += W.rook_behind_passer;
    s += W.rook_tropism * (4 - Distance(q, t.white));
    if (Rank(q) == 6 && ((p.b_pawn & RankBits(6)) || Rank(p.black_king) == 7))
      s += (AttacksRank(q, p) & (p.w_rook | p.w_queen)) ? W.rook_seventh_doubled : W.rook_seventh;
  }
  for (BitBoard set = p.b_rook; set; set &= set - 1) {
    int q = LastOne(set), f = File(q);
    s -= W.rook_mobility * MobilityRook(q, p);
    if ((open_files & set_mask[q]) || (!(p.b_pawn & file_mask[f]) && (w_weak & FileBit(f)))) {
      s -= (AttacksFile(q, p) & p.b_rook) ? W.rook_open_doubled : W.rook_open;
    } else {
      s += W.rook_closed;
      if (open_files && !(AttacksRank(q, p) & open_files)) s += W.rook_no_open_reach;
    }
    BitBoard own = p.b_pawn & file_mask[f], enemy = p.w_pawn & file_mask[f];
    if ((b_passed & FileBit(f)) && own && FirstOne(own) < q) s -= W.rook_behind_passer;
    if ((w_passed & FileBit(f)) && enemy && LastOne(enemy) > q) s -= W.rook_behind_passer;
    s -= W.rook_tropism * (4 - Distance(q, t.black));
    if (Rank(q) == 1 && ((p.w_pawn & RankBits(1)) || Rank(p.white_king) == 0))
      s -= (AttacksRank(q, p) & (p.b_rook | p.b_queen)) ? W.rook_seventh_doubled : W.rook_seventh;
  }
  return s;
}

// Steps 22 and 23: queens.
template <const EvalWeights& W>
int EvaluateQueens(const BoardState& p, const Targets& t) {
  int s = 0;
  for (BitBoard set = p.w_queen; set; set &= set - 1) {
    int q = LastOne(set);
    s += W.queen_value_w[q];
    if (t.kb > t.kw + W.safety_margin) s += W.queen_attack;
    s += W.queen_mobility * (MobilityRook(q, p) + MobilityBishop(q, p));
    if (Rank(q) == 6 && ((p.b_pawn & RankBits(6)) || Rank(p.black_king) == 7) &&
        (AttacksRank(q, p) & p.w_rook))
      s += W.queen_seventh;
    else
      s -= W.queen_base;
    s += QueenTropism<W>(q, t.white);
  }
  for (BitBoard set = p.b_queen; set; set &= set - 1) {
    int q = LastOne(set);
    s -= W.queen_value_b[q];
    if (t.kw > t.kb + W.safety_margin) s -= W.queen_attack;
    s -= W.queen_mobility * (MobilityRook(q, p) + MobilityBishop(q, p));
    if (Rank(q) == 1 && ((p.w_pawn & RankBits(1)) || Rank(p.white_king) == 0) &&
        (AttacksRank(q, p) & p.b_rook))
      s -= W.queen_seventh;
    else
      s += W.queen_base;
    s -= QueenTropism<W>(q, t.black);
  }
  return s;
}

// Bishops of opposite colours with nothing else but pawns.
int OppositeBishops(const BoardState& p) {
  if (p.white_pieces != 3 || p.black_pieces != 3 || !p.w_bishop || !p.b_bishop) return 0;
  return ((p.w_bishop & light_squares) && (p.b_bishop & dark_squares)) ||
         ((p.w_bishop & dark_squares) && (p.b_bishop & light_squares));
}
}  // namespace

template <const EvalWeights& W>
int EvaluateWith(int ply, int side, int alpha, int beta) {
  BoardState& p = position[ply];
  // Step 1: tempo, not part of the cached score and left out of the lazy
  // exit, so worked out only by the two returns that add it.
  // Step 2: a score cached for this ply (by Evaluate or the transposition
  // table).
  if (static_eval[ply]) {
    evaluations_hashed++;
    const int t = opening ? EvaluateTempoWith<W>(ply) : 0;
    int v = static_eval[ply];
    int cached = v > 0 ? v - 1 : v;
    return EvaluationInRange(side ? cached + t : -(cached + t));
  }
  // Step 3: material.
  evaluations++;
  int s = MaterialWith<W>(p);
  // Step 4: development.
  if (opening) s += EvaluateDevelopmentWith<W>(ply);
  // Step 5: pawns, or, without any, the mating term.
  int b_passed = 0, w_passed = 0, b_weak = 0, w_weak = 0;
  if (p.w_pawn | p.b_pawn)
    s += EvaluatePawnsWith<W>(ply, &b_passed, &w_passed, &b_weak, &w_weak);
  else
    s += EvaluateMate(ply);
  // Step 6: trades.
  s += EvaluateTradesWith<W>(ply);
  // Steps 7 to 9: passed pawns.
  if (b_passed | w_passed) s += EvaluatePassedPawnsWith<W>(ply, b_passed, w_passed);
  if ((p.white_pieces == 0 && b_passed) || (p.black_pieces == 0 && w_passed))
    s += EvaluatePassedPawnRacess(ply, side, b_passed, w_passed);
  if (b_passed | w_passed) s += EvaluateOutsidePassedPawnsWith<W>(ply, b_passed, w_passed);
  // Step 10: king safety while both sides have attacking material.
  Targets targets{p.black_king, p.white_king, 0, 0};
  int opposite_bishops = 0;
  if (p.white_pieces > W.safety_pieces && p.black_pieces > W.safety_pieces) {
    targets.kw = EvaluateKingSafetyWWith<W>(ply, p.white_king);
    targets.kb = EvaluateKingSafetyBWith<W>(ply, p.black_king);
    s -= targets.kw * (p.black_pieces / 2 + W.safety_offset);
    s += targets.kb * (p.white_pieces / 2 + W.safety_offset);
    // An exposed own king calls the root side's pieces home.
    if (root_wtm && targets.kw > W.safety_target)
      targets.white = InFront(p.white_king, 2);
    else if (!root_wtm && targets.kb > W.safety_target)
      targets.black = InFront(p.black_king, -2);
  } else {
    opposite_bishops = OppositeBishops(p);
  }
  // Step 11: lazy exit far outside the window.
  if (p.white_pawns && p.black_pawns) {
    int r = side ? s : -s;
    if (r < alpha - 2000 || r > beta + 2000) return EvaluationInRange(r);
  }
  // Step 12: open files.
  // Every rank is one byte of a set, so the eight ranks folded onto one byte
  // give the files that hold a pawn; the complement copied to every rank is
  // the set of open files.
  BitBoard pawn_files = p.w_pawn | p.b_pawn;
  pawn_files |= pawn_files >> 32;
  pawn_files |= pawn_files >> 16;
  pawn_files |= pawn_files >> 8;
  open_files = (~pawn_files & 255) * 0x0101010101010101ull;
  // Steps 13 to 23: the pieces.
  s += EvaluateKings<W>(p);
  s += EvaluateKnights<W>(p, targets);
  s += EvaluateBishops<W>(ply, p);
  s += EvaluateRooks<W>(p, targets, w_passed, b_passed, w_weak, b_weak);
  s += EvaluateQueens<W>(p, targets);
  // Step 24: the lazy margin of the quiescence search.
  int positional = std::abs(s - p.material_evaluation);
  if (positional > largest_positional_score) largest_positional_score = positional;
  // Step 25: endgame corrections.
  s = EvaluateDrawsWith<W>(ply, s);
  // Bishops of opposite colours: the design halves (128/256, rounding
  // towards minus infinity like a shift).
  if (opposite_bishops) s = (s * W.opposite_bishops_scale) >> 8;
  // Steps 26 and 27: cache and return, inside the evaluation's range.
  s = EvaluationInRange(s);
  static_eval[ply] = s >= 0 ? s + 1 : s;
  const int t = opening ? EvaluateTempoWith<W>(ply) : 0;
  return EvaluationInRange(side ? s + t : -s - t);
}

template int EvaluateWith<design_weights>(int, int, int, int);
template int EvaluateWith<tuned_weights>(int, int, int, int);
template int EvaluateWith<trial_weights>(int, int, int, int);

int Evaluate(int ply, int side, int alpha, int beta) {
  return WithWeightsInForce([&]<const EvalWeights & W>() { return EvaluateWith<W>(ply, side, alpha, beta); });
}

const EvalWeights& WeightsInForce() {
  return WithWeightsInForce([]<const EvalWeights & W>() -> const EvalWeights& { return W; });
}
