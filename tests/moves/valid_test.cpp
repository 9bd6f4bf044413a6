// ValidMove against the generator's own lists, and GiveCheck against making
// the move and looking at the opponent's king.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "moves/support.h"

namespace {

using moves_test::Describe;
using moves_test::PseudoLegalMoves;
using moves_test::SetUpPosition;
using moves_test::StandardPositions;
using moves_test::WalkTree;

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

TEST(ValidMove, DescribedCases) {
  SetUpPosition(INITIAL);
  const Move e4 = MakeMoveWord(E2, E4, pawn);
  EXPECT_EQ(ValidMove(0, 1, e4), 1);
  // The same word fails for Black because the piece on e2 is not Black's.
  EXPECT_EQ(ValidMove(0, 0, e4), 0);
  EXPECT_EQ(ValidMove(0, 1, MakeMoveWord(B1, D2, knight)), 0) << "d2 holds a white pawn";
  EXPECT_EQ(ValidMove(0, 1, 0), 0);
  // A killer capturing on d5 with the wrong kind recorded.
  SetUpPosition("4k3/8/8/3n4/4P3/8/8/4K3 w");
  // The captured kind is part of the move word and must match the piece on the target. The same
  // pawn capture therefore passes with a knight recorded and fails with a bishop or with none.
  EXPECT_EQ(ValidMove(0, 1, MakeMoveWord(E4, D5, pawn, knight)), 1);
  EXPECT_EQ(ValidMove(0, 1, MakeMoveWord(E4, D5, pawn, bishop)), 0);
  EXPECT_EQ(ValidMove(0, 1, MakeMoveWord(E4, D5, pawn, 0)), 0);
  // Castling.
  const Move castle = MakeMoveWord(E1, G1, king);
  // The castling word stays the same through the next setups; occupancy, the castling right and
  // attacked squares alone decide the answer.
  SetUpPosition("4k3/8/8/8/8/8/8/4K2R w K");
  EXPECT_EQ(ValidMove(0, 1, castle), 1);
  SetUpPosition("4k3/8/8/8/8/8/8/4KB1R w K");
  EXPECT_EQ(ValidMove(0, 1, castle), 0) << "f1 occupied";
  SetUpPosition("4k3/8/8/8/8/8/8/4K2R w");
  EXPECT_EQ(ValidMove(0, 1, castle), 0) << "no right";
  // The king would end on g1, which the rook on f8 does not attack. Crossing the attacked f1 is
  // enough to refuse, so for castling ValidMove tests more than the path being empty.
  SetUpPosition("4kr2/8/8/8/8/8/8/4K2R w K");
  EXPECT_EQ(ValidMove(0, 1, castle), 0) << "f1 attacked";
  SetUpPosition("4k3/8/8/8/4K3/8/8/8 w");
  EXPECT_EQ(ValidMove(0, 1, MakeMoveWord(E4, G4, king)), 0) << "two files, not castling";
}

TEST(ValidMove, RefusesWordsNoPositionCouldProduce) {
  SetUpPosition("r3k2r/pPpp1ppp/8/3Pp3/8/8/P1PP1PPP/R3K2R w KQkq e6");
  // The position offers White castling on both sides, a promotion on b7 and en passant on e6, so
  // several of these words differ from an acceptable move in just one part, such as the promotion
  // piece or the captured kind.
  const Move impossible[] = {
      MakeMoveWord(A2, A3, pawn, 0, queen),     // promotes on the third rank
      MakeMoveWord(A2, A3, pawn, pawn),         // a push that captures
      MakeMoveWord(A2, A4, pawn, pawn),         // a double step that captures
      MakeMoveWord(D5, D7, pawn),               // a "double step" from the fifth rank
      MakeMoveWord(B7, B8, pawn),               // reaches the last rank without promoting
      MakeMoveWord(B7, A8, pawn, rook, king),   // promotes to a king
      MakeMoveWord(B7, A8, pawn, rook, pawn),   // promotes to a pawn
      MakeMoveWord(A2, E6, pawn, pawn),         // en passant from afar
      MakeMoveWord(D5, C6, pawn, pawn),         // en passant on the wrong square
      MakeMoveWord(A1, B1, rook, 0, queen),     // a rook with a promotion
      MakeMoveWord(E1, G1, king, rook),         // castling that captures
      MakeMoveWord(E1, C1, king) | (1u << 25),  // stray high bits
      MakeMoveWord(E1, E2, 4),                  // piece code 4
  };
  for (Move m : impossible) EXPECT_EQ(ValidMove(0, 1, m), 0) << Describe(m);
  // The target e6 is empty, yet the word must name a captured pawn, so the match between target
  // and captured kind needs an exception for en passant.
  EXPECT_EQ(ValidMove(0, 1, MakeMoveWord(D5, E6, pawn, pawn)), 1) << "the real en passant";
  // This differs from two refused words above only in its promotion piece, which shows that those
  // fail for promoting to a king or a pawn and not for the capture itself.
  EXPECT_EQ(ValidMove(0, 1, MakeMoveWord(B7, A8, pawn, rook, knight)), 1);
}

// In every node of small trees, ValidMove accepts exactly the moves the
// generator makes there, out of all moves seen anywhere in the tree.
TEST(ValidMove, AgreesWithTheGeneratorInPerftTrees) {
  for (const auto& standard : StandardPositions()) {
    const int side = SetUpPosition(standard.setup);
    // The walks below start at ply 1, so the position set up in slot 0 has to be copied there
    // first.
    position[1] = position[0];
    std::set<Move> pool;
    // Collecting goes one ply deeper than the comparison that follows. The pool thus holds the
    // moves of each node compared, along with moves of both sides from other nodes that must
    // mostly be refused.
    WalkTree(1, 2, side, [&](int ply, int mover) {
      for (Move m : PseudoLegalMoves(ply, mover, 99)) pool.insert(m);
    });
    int nodes = 0;
    // A second walk is needed because the pool must be complete before any node is compared with
    // it.
    WalkTree(1, 1, side, [&](int ply, int mover) {
      // A failed ASSERT inside the lambda leaves only this visit, not the walk, so the remaining
      // nodes are skipped here to keep one fault from flooding the output.
      if (testing::Test::HasFailure()) return;
      nodes++;
      const std::vector<Move> own = PseudoLegalMoves(ply, mover, 99);
      const std::set<Move> here(own.begin(), own.end());
      for (Move m : pool) {
        ASSERT_EQ(ValidMove(ply, mover, m), here.count(m) ? 1 : 0) << standard.name << " " << Describe(m);
        if (here.count(m)) {
          // A move word of one side starts from a square holding that side's piece, so the
          // opponent must be refused it.
          EXPECT_EQ(ValidMove(ply, !mover, m), 0) << standard.name << " " << Describe(m);
        }
      }
    });
    // The comparison would pass without testing anything if the walk visited nothing. The root
    // counts as one node, so more than 5 needs at least five legal moves there.
    EXPECT_GT(nodes, 5);
  }
}

// Serves as the reference for GiveCheck: it makes the move, then asks whether the mover attacks
// the other king. The result lands in position[ply + 1], overwriting what was there. A mover's own
// king left in check does not matter, so pseudo-legal moves can be judged too.
bool ChecksAfterMaking(int ply, int side, Move m) {
  MakeMove(ply, m, side);
  const BoardState& after = position[ply + 1];
  return Attacked(side ? after.black_king : after.white_king, ply + 1, side) != 0;
}

// The hard cases depend on squares that change besides the target. After e7-e8=Q the queen checks
// e3 through the vacated e7. After c5xd6 en passant the line from a2 to g8 opens on d5, which is
// neither source nor target. Long castling checks g1 with the rook from d1, through the e1 square
// the king has left.
TEST(GiveCheck, DescribedAndHardCases) {
  struct Case {
    const char* setup;
    Move move;
    int checks;
    const char* what;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/1N2K3 w", MakeMoveWord(B1, C3, knight), 0, "quiet knight move"},
      {"4k3/8/8/3N4/8/8/8/4K3 w", MakeMoveWord(D5, F6, knight), 1, "knight jump to the king"},
      {"4k3/P7/8/8/8/8/8/4K3 w", MakeMoveWord(A7, A8, pawn, 0, queen), 1, "queen promotion along the rank"},
      {"4k3/P7/8/8/8/8/8/4K3 w", MakeMoveWord(A7, A8, pawn, 0, knight), 0, "knight promotion"},
      {"4k3/8/8/8/8/8/4N3/K3R3 w", MakeMoveWord(E2, C3, knight), 1, "knight uncovers the rook"},
      {"4k3/8/8/8/4P3/8/8/K3R3 w", MakeMoveWord(E4, E5, pawn), 0, "pawn push stays on the rook's line"},
      {"4k3/8/8/8/4P3/4K3/8/8 w", MakeMoveWord(E4, E5, pawn), 0, "a king behind the pawn uncovers nothing"},
      {"4k3/8/8/8/8/8/3P4/K1B5 w", MakeMoveWord(D2, D3, pawn), 0, "a bishop line far from the king"},
      {"8/4P3/8/8/8/4k3/8/7K w", MakeMoveWord(E7, E8, pawn, 0, queen), 1, "the pawn's own square opens"},
      {"3q4/4P3/8/8/7k/8/8/7K w", MakeMoveWord(E7, D8, pawn, queen, queen), 1,
       "capture-promotion on the diagonal"},
      {"8/8/8/8/8/8/8/R3K1k1 w Q", MakeMoveWord(E1, C1, king), 1, "castling checks along the rank"},
      {"2k5/8/8/8/8/8/8/4K2R w K", MakeMoveWord(E1, G1, king), 0, "castling rook on f1, king on c8"},
      {"5k2/8/8/8/8/8/8/4K2R w K", MakeMoveWord(E1, G1, king), 1, "castling checks along the f-file"},
      {"6k1/8/8/2Pp4/8/8/B7/K7 w d6", MakeMoveWord(C5, D6, pawn, pawn), 1, "en passant uncovers the bishop"},
      {"4k3/8/8/8/8/8/8/4KQ2 w", MakeMoveWord(F1, F7, queen), 1, "queen next to the king"},
      {"8/8/8/KP5k/8/8/8/R7 w", MakeMoveWord(A5, A4, king), 0, "king steps off, the pawn still blocks"},
      {"8/8/8/RK5k/8/8/8/8 w", MakeMoveWord(B5, B4, king), 1, "king uncovers its rook"},
  };
  for (const Case& c : cases) {
    const int side = SetUpPosition(c.setup);
    const Move m = c.move;
    EXPECT_EQ(GiveCheck(0, side, &m), c.checks) << c.setup << ": " << c.what;
    // Checking the table against a move really made tells a wrong expectation apart from a wrong
    // answer by GiveCheck.
    EXPECT_EQ(ChecksAfterMaking(0, side, m), c.checks == 1) << c.setup << ": the case itself is wrong";
  }
}

TEST(GiveCheck, AgreesWithMakingTheMoveInPerftTrees) {
  int moves = 0, checks = 0;
  for (const auto& standard : StandardPositions()) {
    const int side = SetUpPosition(standard.setup);
    position[1] = position[0];
    WalkTree(1, 2, side, [&](int ply, int mover) {
      // The checks below are EXPECTs, so a failing node still reports all its wrong moves before
      // the later nodes are skipped.
      if (testing::Test::HasFailure()) return;
      for (Move m : PseudoLegalMoves(ply, mover, 99)) {
        // GiveCheck reads position[ply], which making the move into the next slot leaves in place,
        // so the reference answer can be computed first.
        const bool truth = ChecksAfterMaking(ply, mover, m);
        EXPECT_EQ(GiveCheck(ply, mover, &m), truth ? 1 : 0)
            << standard.name << " ply " << ply << " " << Describe(m);
        moves++;
        checks += truth;
      }
    });
  }
  // Both totals run over all the standard positions. These floors keep the agreement from resting
  // on too few moves, or on moves that hardly ever give check.
  EXPECT_GT(moves, 100000);
  EXPECT_GT(checks, 1000);
}

}  // namespace
