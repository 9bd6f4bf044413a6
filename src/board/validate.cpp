// The consistency check: every redundant field of a position recomputed from
// scratch and compared with what the incremental updates left there.
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "common/output.h"

namespace {

// Slider attacks by walking the rays, without the rotated tables.
BitBoard RayScan(int square, const BoardState& p, bool diagonal, bool straight) {
  // RayScan returns the squares a slider on `square` attacks, including the first occupied square
  // on each ray whatever its colour. A queen is scanned with both flags set, a bishop or rook with
  // one.
  const BitBoard occupied = Occupied(p);
  struct Ray {
    const BitBoard* mask;
    // Tells which end of the blocker set is nearest the slider: the lowest-numbered square when
    // true, the highest when false. A wrong value would cut the ray at the farthest blocker
    // instead.
    bool plus;
    bool diagonal;
  };
  const Ray rays[8] = {{mask_plus1dir, true, false},   {mask_plus8dir, true, false},
                       {mask_minus1dir, false, false}, {mask_minus8dir, false, false},
                       {mask_plus7dir, true, true},    {mask_plus9dir, true, true},
                       {mask_minus7dir, false, true},  {mask_minus9dir, false, true}};
  BitBoard result = 0;
  for (const Ray& ray : rays) {
    // Skips the ray when its family, diagonal or straight, was not asked for.
    if (ray.diagonal ? !diagonal : !straight) continue;
    BitBoard line = ray.mask[square];
    BitBoard blockers = line & occupied;
    if (blockers) {
      int stop = ray.plus ? FirstOne(blockers) : LastOne(blockers);
      // Subtracting the blocker's own ray leaves the squares up to and including the blocker. From
      // square 0 along +1 with blockers on 3 and 5, stop is 3, squares 4 to 7 are removed and 1,
      // 2, 3 remain.
      line &= ~ray.mask[stop];
    }
    result |= line;
  }
  return result;
}

// Collects the verdict across all steps: `bad` is set by the first failure and never cleared, so
// later steps still run and report.
struct Checker {
  bool bad = false;
  // Has no default, so it must be assigned before the first Fail or Sets.
  bool quiet;
  void Fail(const char* message) {
    // Recorded before the quiet test, so a silent check still returns the right verdict.
    bad = true;
    if (!quiet) Print(1, "%s", message);
  }
  // Only displays; it does not mark the position bad, so each call follows a Fail.
  void Sets(BitBoard good, BitBoard found) {
    if (!quiet) Display2BitBoards(good, found);
  }
};

}  // namespace

// Returns 1 when every comparison holds and 0 otherwise, without stopping at the first mismatch. A
// nonzero `quiet` suppresses the output but not the checks.
int PositionConsistent(const BoardState& p, int quiet) {
  Checker c;
  c.quiet = quiet != 0;
  char text[128];
  // The set, kind and name arrays share one index, and its order matters: step 5 relies on pawns
  // being at 0 and kings at 5.
  const BitBoard* const white_sets[6] = {&p.w_pawn, &p.w_knight, &p.w_bishop,
                                         &p.w_rook, &p.w_queen,  &p.w_king};
  const BitBoard* const black_sets[6] = {&p.b_pawn, &p.b_knight, &p.b_bishop,
                                         &p.b_rook, &p.b_queen,  &p.b_king};
  static constexpr int kinds[6] = {pawn, knight, bishop, rook, queen, king};
  static const char* const white_names[6] = {"w_pawn", "w_knight", "w_bishop", "w_rook", "w_queen", "w_king"};
  static const char* const black_names[6] = {"b_pawn", "b_knight", "b_bishop", "b_rook", "b_queen", "b_king"};

  // Step 1: occupied squares.
  BitBoard white = 0, black = 0;
  for (int i = 0; i < 6; i++) {
    white |= *white_sets[i];
    black |= *black_sets[i];
  }
  if (white != p.w_occupied) {
    c.Fail("ERROR white occupied squares is bad!\n");
    c.Sets(white, p.w_occupied);
  }
  if (black != p.b_occupied) {
    c.Fail("ERROR black occupied squares is bad!\n");
    c.Sets(black, p.b_occupied);
  }
  // Step 2: rotated occupancy.
  BitBoard rl90 = 0, rl45 = 0, rr45 = 0;
  // Built from the board array rather than the piece sets, so a wrong board entry can also show up
  // here; steps 6 to 8 compare the two directly.
  for (int s = 0; s < 64; s++) {
    if (!p.board[s]) continue;
    rl90 |= set_mask_rl90[s];
    rl45 |= set_mask_rl45[s];
    rr45 |= set_mask_rr45[s];
  }
  if (rl90 != p.occupied_rl90) {
    c.Fail("ERROR occupied squares (rotated left 90) is bad!\n");
    c.Sets(rl90, p.occupied_rl90);
  }
  if (rl45 != p.occupied_rl45) {
    c.Fail("ERROR occupied squares (rotated left 45) is bad!\n");
    c.Sets(rl45, p.occupied_rl45);
  }
  if (rr45 != p.occupied_rr45) {
    c.Fail("ERROR occupied squares (rotated right 45) is bad!\n");
    c.Sets(rr45, p.occupied_rr45);
  }
  // Step 3: the slider unions.
  BitBoard bq = p.w_bishop | p.w_queen | p.b_bishop | p.b_queen;
  BitBoard rq = p.w_rook | p.w_queen | p.b_rook | p.b_queen;
  if (bq != p.bishops_queens) {
    c.Fail("ERROR bishops_queens is bad!\n");
    c.Sets(bq, p.bishops_queens);
  }
  if (rq != p.rooks_queens) {
    c.Fail("ERROR rooks_queens is bad!\n");
    c.Sets(rq, p.rooks_queens);
    if (!c.quiet) DisplayBitBoard(rq ^ p.rooks_queens);
  }
  // Step 4: no two pieces on one square.
  BitBoard exclusive = 0, all = 0;
  for (int i = 0; i < 6; i++) {
    // A square held by two sets cancels in the XOR but stays in the OR (1 ^ 1 = 0, 1 | 1 = 1), so
    // the results differ.
    exclusive ^= *white_sets[i] ^ *black_sets[i];
    all |= *white_sets[i] | *black_sets[i];
  }
  if (exclusive != all) c.Fail("ERROR two pieces on same square\n");
  // Step 5: material and counts from the set sizes.
  int material = 0, white_pieces = 0, black_pieces = 0;
  // Indexed by piece code, not by the position in `kinds`. A queen, two rooks and a knight give 9
  // + 10 + 3 = 22.
  static constexpr int units[8] = {0, 0, 3, 0, 0, 3, 5, 9};
  // Runs over knight to queen only: kings are not counted, and pawns have their own counters and
  // join the material balance below.
  for (int i = 1; i < 5; i++) {
    // White minus black, so a positive balance favours White.
    material += piece_values[kinds[i]] * (Popcnt(*white_sets[i]) - Popcnt(*black_sets[i]));
    white_pieces += units[kinds[i]] * Popcnt(*white_sets[i]);
    black_pieces += units[kinds[i]] * Popcnt(*black_sets[i]);
  }
  material += piece_values[pawn] * (Popcnt(p.w_pawn) - Popcnt(p.b_pawn));
  auto counter = [&](const char* name, int good, int found) {
    if (good == found) return;
    snprintf(text, sizeof text, "ERROR  %s is wrong, good=%d, bad=%d\n", name, good, found);
    c.Fail(text);
  };
  counter("material_evaluation", material, p.material_evaluation);
  counter("white_pieces", white_pieces, p.white_pieces);
  counter("white_pawns", Popcnt(p.w_pawn), p.white_pawns);
  counter("black_pieces", black_pieces, p.black_pieces);
  counter("black_pawns", Popcnt(p.b_pawn), p.black_pawns);
  // Step 6: each set agrees with the board; slider attacks agree with a ray
  // scan; the king squares are right.
  for (int colour = 0; colour < 2; colour++) {
    for (int i = 0; i < 6; i++) {
      // The board stores black pieces as negated codes.
      int code = colour == 0 ? kinds[i] : -kinds[i];
      // `set &= set - 1` clears the lowest bit, the one FirstOne just returned: 20 (squares 2 and
      // 4) becomes 16, then 0.
      for (BitBoard set = colour == 0 ? *white_sets[i] : *black_sets[i]; set; set &= set - 1) {
        int s = FirstOne(set);
        if (p.board[s] != code) {
          snprintf(text, sizeof text, "ERROR!  board[%d]=%d, should be %d\n", s, p.board[s], code);
          c.Fail(text);
        }
        if (kinds[i] == bishop || kinds[i] == rook || kinds[i] == queen) {
          bool diagonal = kinds[i] != rook, straight = kinds[i] != bishop;
          // The table lookup is the value under test and the ray scan the reference, hence the
          // order of the Sets arguments below.
          BitBoard table = (diagonal ? AttacksBishop(s, p) : 0) | (straight ? AttacksRook(s, p) : 0);
          BitBoard scan = RayScan(s, p, diagonal, straight);
          if (table != scan) {
            const char* what = kinds[i] == bishop ? "bishop" : kinds[i] == rook ? "Rook" : "queen";
            snprintf(text, sizeof text, "ERROR!  %s attacks wrong, square=%d\n", what, s);
            c.Fail(text);
            c.Sets(scan, table);
          }
        }
        if (kinds[i] == king) {
          int stored = colour == 0 ? p.white_king : p.black_king;
          // With two kings in one set, at least one differs from the single stored square and is
          // reported.
          if (stored != s) {
            snprintf(text, sizeof text, "ERROR!  %s_king is %d, should be %d\n",
                     colour == 0 ? "white" : "black", stored, s);
            c.Fail(text);
          }
        }
      }
    }
  }
  // Step 7: each piece on the board is in its set.
  for (int s = 0; s < 64; s++) {
    // The reverse of step 6, which visits only squares present in a set and so cannot notice a
    // piece that stands on the board alone.
    int code = p.board[s];
    if (!code) continue;
    int kind = code > 0 ? code : -code;
    int i = 0;
    while (i < 6 && kinds[i] != kind) i++;
    if (i == 6) continue;  // not a piece code: reported as a stray below
    const BitBoard set = code > 0 ? *white_sets[i] : *black_sets[i];
    if (!(set & set_mask[s])) {
      snprintf(text, sizeof text, "ERROR!  %s/board[%d] don't agree!\n",
               code > 0 ? white_names[i] : black_names[i], s);
      c.Fail(text);
    }
  }
  // Step 8: every other square is empty.
  for (int s = 0; s < 64; s++) {
    // `all` is the union built in step 4; occupied squares were already compared in step 6.
    if (all & set_mask[s]) continue;
    if (p.board[s]) {
      snprintf(text, sizeof text, "ERROR!  board[%d]=%d, should be 0\n", s, p.board[s]);
      c.Fail(text);
    }
  }
  // Step 9: the keys.
  BoardState fresh = p;
  // Works on a copy because it rewrites the position, while the stored keys in `p` must survive
  // for the comparison.
  SetChessBitBoards(&fresh);
  if (fresh.hash_key != p.hash_key) c.Fail("ERROR!  hash_key is bad.\n");
  if (fresh.pawn_hash_key != p.pawn_hash_key) c.Fail("ERROR!  pawn_hash_key is bad.\n");
  return c.bad ? 0 : 1;
}

void ValidatePosition(int ply) {
  // Runs with output on, so the mismatches are printed before the process ends; control returns to
  // the caller only for a consistent position.
  if (!PositionConsistent(position[ply], 0)) exit(1);
}
