// Pawn structure: advancement, isolated and backward pawns, passed pawns and
// blocked pawn pairs, cached in the pawn hash table.
//
// The score depends on the pawns, on whether each side still has a rook (a
// backward pawn on a half-open file only matters to an enemy rook), on the
// phase tables and on the side to move at the root.  The rooks are part of
// the key; PrepareEvaluation() empties the table whenever the rest changes.
#include "common/game.h"
#include "evaluate/evaluate.h"

// White pawns attacking square s stand where a black pawn on s would attack.
static int WhitePawnsAttacking(const BoardState& p, int s) { return Popcnt(p.w_pawn & b_pawn_attacks[s]); }
static int BlackPawnsAttacking(const BoardState& p, int s) { return Popcnt(p.b_pawn & w_pawn_attacks[s]); }

// Penalty for a square in front of a pawn that the enemy pawns control
// more often than the own ones: one or two attackers too many.
static int BackwardPenalty(int surplus, int small, int large) {
  return surplus == 1 ? small : surplus == 2 ? large : 0;
}

template <const EvalWeights& W>
int EvaluatePawnsWith(int ply, int* b_passed_out, int* w_passed_out, int* b_weak_out, int* w_weak_out) {
  const BoardState& p = position[ply];
  // Step 1: the key and the entry.
  *b_passed_out = *w_passed_out = *b_weak_out = *w_weak_out = 0;
  std::uint64_t key = p.pawn_hash_key;
  if (p.w_rook) key ^= w_rooks_random;
  if (p.b_rook) key ^= b_rooks_random;
  std::size_t index = static_cast<std::size_t>(key & pawn_hash_mask);
  // Step 2: probe.
  if (pawn_hash_table) {
    std::uint64_t word = pawn_hash_table[index];
    if ((word & 0x0000FFFFFFFFFFFFull) == (key >> 16)) {
      pawn_hashes++;
      std::uint32_t files = pawn_hash_table_x[index];
      *b_weak_out = static_cast<int>(files & 255);
      *w_weak_out = static_cast<int>((files >> 8) & 255);
      *b_passed_out = static_cast<int>((files >> 16) & 255);
      *w_passed_out = static_cast<int>(files >> 24);
      return static_cast<int>(word >> 48) - 32768;
    }
  }
  // Step 3: file by file.
  int s = 0;
  int w_weak = 0, b_weak = 0, w_passed = 0, b_passed = 0;
  for (int f = 0; f < 8; f++) {
    BitBoard white_file = p.w_pawn & file_mask[f];
    BitBoard black_file = p.b_pawn & file_mask[f];
    int w = white_file ? LastOne(white_file) : -1;   // most advanced white pawn
    int b = black_file ? FirstOne(black_file) : -1;  // most advanced black pawn
    int rear_b = black_file ? LastOne(black_file) : -1;
    // Step 3.1: advancement of the front pawns.
    if (w >= 0) s += pawn_value_w[w];
    if (b >= 0) s -= pawn_value_b[b];
    // Step 3.2: white weakness, judged by the front pawn.  A pawn on the
    // last rank has no square in front of it and is never backward.
    if (w >= 0) {
      if (!(p.w_pawn & mask_pawn_isolated[w])) {
        s -= W.isolated[Popcnt(white_file)];
        w_weak |= FileBit(f);
      } else if (Rank(w) < 7 && !(p.w_pawn & mask_pawn_backward_w[w])) {
        int a = WhitePawnsAttacking(p, w + 8);
        int d = BlackPawnsAttacking(p, w + 8);
        if (!p.b_rook || (p.b_pawn & mask_plus8dir[w])) {
          s -= BackwardPenalty(d - a, W.backward_1, W.backward_2);
        } else if (a < d) {
          s -= BackwardPenalty(d - a, W.backward_open_1, W.backward_open_2);
          w_weak |= FileBit(f);
        } else if (a == 0 && d == 0 && Rank(w) == 1) {
          int a2 = WhitePawnsAttacking(p, w + 16);
          int d2 = BlackPawnsAttacking(p, w + 16);
          if (a2 < d2) {
            s -= BackwardPenalty(d2 - a2, W.backward_open_1, W.backward_open_2);
            w_weak |= FileBit(f);
          }
        }
      }
    }
    // Step 3.3: black weakness, judged by the rearmost black pawn.
    if (rear_b >= 0) {
      if (!(p.b_pawn & mask_pawn_isolated[rear_b])) {
        s += W.isolated[Popcnt(black_file)];
        b_weak |= FileBit(f);
      } else if (Rank(rear_b) > 0 && !(p.b_pawn & mask_pawn_backward_b[rear_b])) {
        int a = BlackPawnsAttacking(p, rear_b - 8);
        int d = WhitePawnsAttacking(p, rear_b - 8);
        if (!p.w_rook || (p.w_pawn & mask_minus8dir[rear_b])) {
          s += BackwardPenalty(d - a, W.backward_1, W.backward_2);
        } else if (a < d) {
          s += BackwardPenalty(d - a, W.backward_open_1, W.backward_open_2);
          b_weak |= FileBit(f);
        } else if (a == 0 && d == 0 && Rank(rear_b) == 6) {
          int a2 = BlackPawnsAttacking(p, rear_b - 16);
          int d2 = WhitePawnsAttacking(p, rear_b - 16);
          if (a2 < d2) {
            s += BackwardPenalty(d2 - a2, W.backward_open_1, W.backward_open_2);
            b_weak |= FileBit(f);
          }
        }
      }
    }
    // Step 3.4: white passed pawn.
    if (w >= 0 && !(p.b_pawn & mask_pawn_passed_w[w])) {
      s += W.passed_rank * Rank(w);
      if ((p.w_pawn & mask_pawn_isolated[w]) && (p.w_pawn & mask_pawn_connected[w]))
        s += W.connected_passer[Rank(w)];
      w_passed |= FileBit(f);
    }
    // Step 3.5: black passed pawn.
    if (b >= 0 && !(p.w_pawn & mask_pawn_passed_b[b])) {
      int r = 7 - Rank(b);
      s -= W.passed_rank * r;
      if ((p.b_pawn & mask_pawn_isolated[b]) && (p.b_pawn & mask_pawn_connected[b]))
        s -= W.connected_passer[r];
      b_passed |= FileBit(f);
    }
  }
  // Step 4: blocked pairs (a black pawn directly in front of a white one);
  // the side that moves at the root dislikes a locked position.
  int rams = Popcnt(p.b_pawn & (p.w_pawn >> 8));
  s += root_wtm ? -W.pawn_ram[rams] : W.pawn_ram[rams];
  // Step 5: store.  A score that does not fit the 16-bit field is not
  // cached rather than cached wrongly.
  if (pawn_hash_table && s >= -32768 && s <= 32767) {
    pawn_hash_table[index] = (key >> 16) | (static_cast<std::uint64_t>(s + 32768) << 48);
    pawn_hash_table_x[index] = static_cast<std::uint32_t>(b_weak) | static_cast<std::uint32_t>(w_weak) << 8 |
                               static_cast<std::uint32_t>(b_passed) << 16 |
                               static_cast<std::uint32_t>(w_passed) << 24;
  }
  *b_passed_out = b_passed;
  *w_passed_out = w_passed;
  *b_weak_out = b_weak;
  *w_weak_out = w_weak;
  return s;
}

template int EvaluatePawnsWith<design_weights>(int, int*, int*, int*, int*);
template int EvaluatePawnsWith<tuned_weights>(int, int*, int*, int*, int*);
template int EvaluatePawnsWith<trial_weights>(int, int*, int*, int*, int*);

int EvaluatePawns(int ply, int* b_passed_out, int* w_passed_out, int* b_weak_out, int* w_weak_out) {
  return WithWeightsInForce([&]<const EvalWeights & W>() {
    return EvaluatePawnsWith<W>(ply, b_passed_out, w_passed_out, b_weak_out, w_weak_out);
  });
}
