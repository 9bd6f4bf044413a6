// Attack queries, on the cases of their description and against a plain
// board walk over many positions of perft trees.
#include <gtest/gtest.h>

#include <cstdlib>

#include "moves/support.h"

namespace {

using moves_test::SetUpPosition;
using moves_test::StandardPositions;
using moves_test::WalkTree;

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

BitBoard Squares(std::initializer_list<int> squares) {
  BitBoard set = 0;
  for (int s : squares) set |= set_mask[s];
  return set;
}

// Does the piece `code` on `from` attack `to`?  Worked out from the board
// array by walking, without any of the precomputed tables.
bool WalkAttacks(const BoardState& p, int from, int to, int code) {
  // Positive dr points towards rank 8, the direction in which White's pawns capture. For e2 to d3,
  // df is -1 and dr is 1, which fits a white pawn but not a black one.
  const int df = File(to) - File(from), dr = Rank(to) - Rank(from);
  const int kind = std::abs(code);
  // Needed because a distance of zero would pass the king test below and count as both a straight
  // and a diagonal line.
  if (from == to) return false;
  switch (kind) {
    case pawn: return std::abs(df) == 1 && dr == (code > 0 ? 1 : -1);
    case knight: return (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
    case king: return std::abs(df) <= 1 && std::abs(dr) <= 1;
    default: break;
  }
  // Besides matching the piece to its kind of line, this guards the loop below: stepping from a
  // square with no common line would miss the target and run off the board.
  const bool straight = df == 0 || dr == 0, diagonal = std::abs(df) == std::abs(dr);
  if (!((straight && (kind == rook || kind == queen)) || (diagonal && (kind == bishop || kind == queen))))
    return false;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  // Neither end square is tested, so an occupied target counts as attacked whatever its colour.
  // From a1 to a4 only a2 and a3 must be empty.
  for (int f = File(from) + sf, r = Rank(from) + sr; f != File(to) || r != Rank(to); f += sf, r += sr)
    if (p.board[8 * r + f]) return false;
  return true;
}

// Collects attackers of both colours at once; callers separate them with the occupied sets.
BitBoard WalkAttacksTo(const BoardState& p, int square) {
  BitBoard set = 0;
  for (int q = 0; q < 64; q++)
    if (p.board[q] && WalkAttacks(p, q, square, p.board[q])) set |= set_mask[q];
  return set;
}

TEST(Attacked, InitialPosition) {
  SetUpPosition(INITIAL);
  EXPECT_EQ(Attacked(E3, 0, 1), 1);
  EXPECT_EQ(Attacked(E3, 0, 0), 0);
  EXPECT_EQ(Attacked(F6, 0, 1), 0);
  EXPECT_EQ(Attacked(F6, 0, 0), 1);
  EXPECT_EQ(AttacksTo(F3, 0), Squares({E2, G2, G1}));
}

// Attack asks only whether the line between two squares is open, so what stands on the end
// squares, or whether it could move that way, does not matter.
TEST(Attack, OpenLines) {
  SetUpPosition(INITIAL);
  EXPECT_EQ(Attack(A1, H8, 0), 0) << "b2 blocks";
  EXPECT_EQ(Attack(A1, B3, 0), 0) << "no common line";
  EXPECT_EQ(Attack(E1, E2, 0), 1) << "neighbours";
  SetUpPosition("7k/8/8/8/8/8/8/K7 w");
  // a1 and h8 hold the two kings.
  EXPECT_EQ(Attack(A1, H8, 0), 1);
  EXPECT_EQ(Attack(A1, B3, 0), 0);
}

TEST(AttacksFrom, PieceByPiece) {
  SetUpPosition(INITIAL);
  EXPECT_EQ(AttacksFrom(E4, 0, 1), 0u) << "empty square";
  // The rook's own neighbours are in the set: a defended man counts as attacked, just as in the
  // board walk.
  EXPECT_EQ(AttacksFrom(A1, 0, 1), Squares({A2, B1}));
  EXPECT_EQ(AttacksFrom(C1, 0, 1), Squares({B2, D2}));
  EXPECT_EQ(AttacksFrom(G1, 0, 1), Squares({E2, F3, H3}));
  // The colour of a pawn's pattern comes from the argument.
  EXPECT_EQ(AttacksFrom(E2, 0, 1), Squares({D3, F3}));
  EXPECT_EQ(AttacksFrom(E2, 0, 0), Squares({D1, F1}));
  // Neither king stands on a line through d4, so the queen's set must equal the full empty-board
  // table.
  SetUpPosition("4k3/8/8/8/3Q4/8/8/4K3 w");
  EXPECT_EQ(AttacksFrom(D4, 0, 1), queen_attacks[D4]);
}

// Each node is checked on all 64 squares in both directions: who attacks the square, and what the
// piece on it attacks.
TEST(AttackQueries, AgreeWithABoardWalkInPerftTrees) {
  int nodes = 0;
  for (const auto& standard : StandardPositions()) {
    const int side = SetUpPosition(standard.setup);
    // The tree walk starts at ply 1, so the position is copied there first.
    position[1] = position[0];
    WalkTree(1, 2, side, [&](int ply, int) {
      // A failed ASSERT leaves only this callback, not the walk. Returning early at the remaining
      // nodes keeps one error from being reported thousands of times.
      if (testing::Test::HasFailure()) return;
      const BoardState& p = position[ply];
      nodes++;
      for (int s = 0; s < 64; s++) {
        const BitBoard walk = WalkAttacksTo(p, s);
        ASSERT_EQ(AttacksTo(s, ply), walk) << standard.name << " square " << s;
        EXPECT_EQ(Attacked(s, ply, 1), (walk & p.w_occupied) != 0) << standard.name << " square " << s;
        EXPECT_EQ(Attacked(s, ply, 0), (walk & p.b_occupied) != 0) << standard.name << " square " << s;
        if (p.board[s]) {
          BitBoard from = 0;
          for (int t = 0; t < 64; t++)
            if (WalkAttacks(p, s, t, p.board[s])) from |= set_mask[t];
          // The colour argument must follow the piece's sign, since a pawn's pattern depends on
          // it.
          EXPECT_EQ(AttacksFrom(s, ply, p.board[s] > 0), from) << standard.name << " square " << s;
        }
      }
    });
  }
  // Guards against passing with hardly anything compared, should the walk visit too few nodes.
  EXPECT_GT(nodes, 5000);
}

}  // namespace
