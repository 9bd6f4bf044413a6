// The check-evasion generator against the full generator: in every in-check
// position of several perft trees, the legal moves among the evasions are
// exactly the legal moves of the full generator, and every evasion is a
// well-formed pseudo-legal move.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "moves/support.h"

namespace {

using moves_test::Describe;
using moves_test::FromEachBuild;
using moves_test::InCheck;
using moves_test::LegalMoves;
using moves_test::OutOfOrder;
using moves_test::PseudoLegalMoves;
using moves_test::SetUpPosition;
using moves_test::StandardPositions;
using moves_test::WalkTree;

// The arguments the search's evasion picker passes: the number of checkers
// and, for one checking slider, its direction and the squares between.
std::vector<Move> Evasions(int ply, int side) {
  const BoardState& p = position[ply];
  const int king_square = side ? p.white_king : p.black_king;
  const BitBoard checkers = AttacksTo(king_square, ply) & (side ? p.b_occupied : p.w_occupied);
  const int count = Popcnt(checkers);
  BitBoard target = 0;
  int direction = 0;
  if (count == 1) {
    const int checker = FirstOne(checkers);
    const int kind = p.board[checker] < 0 ? -p.board[checker] : p.board[checker];
    if (kind != pawn && kind != knight) {
      direction = directions[checker][king_square];
      target = obstructed[checker][king_square];
    }
  }
  Move moves[512];
  const Move* end = GenerateCheckEvasions(ply, side, target, count, direction, king_square, moves);
  return std::vector<Move>(moves, const_cast<Move*>(end));
}

std::vector<Move> LegalAmong(const std::vector<Move>& moves, int ply, int side) {
  std::vector<Move> legal;
  for (Move m : moves) {
    MakeMove(ply, m, side);
    if (!InCheck(ply + 1, side)) legal.push_back(m);
  }
  return legal;
}

// Compares the two generators at one node; returns 1 if the node was in check.
int CompareAt(int ply, int side, const std::string& where) {
  if (!InCheck(ply, side)) return 0;
  const std::vector<Move> evasions = FromEachBuild([&] { return Evasions(ply, side); });
  const std::vector<Move> all = PseudoLegalMoves(ply, side);
  const std::set<Move> unique(evasions.begin(), evasions.end());
  EXPECT_EQ(unique.size(), evasions.size()) << where << ": an evasion appears twice";
  EXPECT_EQ(OutOfOrder(evasions, side, true), "") << where;
  for (Move m : evasions)
    EXPECT_NE(std::find(all.begin(), all.end(), m), all.end()) << where << ": not a move: " << Describe(m);
  const std::vector<Move> from_evasions = LegalAmong(evasions, ply, side);
  const std::vector<Move> legal = LegalMoves(ply, side);
  EXPECT_EQ(std::set<Move>(from_evasions.begin(), from_evasions.end()),
            std::set<Move>(legal.begin(), legal.end()))
      << where;
  return 1;
}

TEST(GenerateCheckEvasions, SameLegalMovesAsTheFullGeneratorInPerftTrees) {
  const int depth_for[] = {4, 3, 4, 3, 3, 3};
  int index = 0, in_check = 0;
  for (const auto& standard : StandardPositions()) {
    const int side = SetUpPosition(standard.setup);
    position[1] = position[0];
    WalkTree(1, depth_for[index++], side, [&](int ply, int mover) {
      if (!HasFailure()) in_check += CompareAt(ply, mover, standard.name);
    });
  }
  // The trees hold thousands of checks of every kind; make sure they were seen.
  EXPECT_GT(in_check, 5000);
}

TEST(GenerateCheckEvasions, SpecialAnswers) {
  const char* setups[] = {
      // The pawn that just stepped d7-d5 checks the king on c4; e5xd6
      // removes it en passant.
      "8/8/8/3pP3/2K5/8/8/7k w d6",
      // The bishop on b8 checks along b8-f4; c5xd6 en passant interposes.
      "1b5k/8/8/2Pp4/5K2/8/8/8 w d6",
      // Interposing by promotion on the last rank, in all four pieces.
      "r6K/4P3/8/8/8/8/8/k7 w",
      "K7/8/8/8/8/8/4p3/R6k b",
      // Double steps that interpose.
      "4k3/8/8/q7/8/8/1P6/4K3 w",
      "4k3/1p6/8/8/Q7/8/8/4K3 b",
      // Double checks: rook and pawn, knight and rook; only the king moves,
      // and a step along the rook's line must not survive.
      "4k3/8/8/8/8/8/5p2/r3K3 w",
      "4k3/8/5N2/8/8/8/8/4R1K1 b",
      // A knight check: capture it or step away.
      "4k3/8/8/8/8/3n4/8/R3K3 w",
      // The knight on d2 could interpose on b1 but is pinned by the bishop.
      "4k3/8/8/8/1b6/8/3N4/r3K3 w",
  };
  for (const char* setup : setups) {
    const int side = SetUpPosition(setup);
    position[1] = position[0];
    EXPECT_EQ(CompareAt(1, side, setup), 1) << setup << ": the side to move should be in check";
  }
}

TEST(GenerateCheckEvasions, OnlyPiecesOnTheBoardMove) {
  // White has no king, so its record names a1, which the rook on a8
  // attacks: the search takes White for in check.  Only the rook on b4 can
  // answer (on a4); no king may step from the empty corner.
  const int side = SetUpPosition("r3k3/8/8/8/1R6/8/8/8 w");
  ASSERT_EQ(position[0].white_king, A1);
  ASSERT_TRUE(InCheck(0, side));
  const std::vector<Move> evasions = Evasions(0, side);
  EXPECT_FALSE(evasions.empty());
  for (Move m : evasions) EXPECT_EQ(position[0].board[From(m)], Piece(m)) << Describe(m);
}

}  // namespace
