// The generator's order and its special moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "moves/support.h"

namespace {

using moves_test::Describe;
using moves_test::FromEachBuild;
using moves_test::OutOfOrder;
using moves_test::PseudoLegalMoves;
using moves_test::SetUpPosition;
using moves_test::StandardPositions;
using moves_test::WalkTree;

constexpr const char* INITIAL = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq";

// Runs the generator on position[0], so a position has to be set up first. The returned pointer is
// one past the last move written; the cast only gives both vector iterators the same type. The
// default depth of 1 asks for all four promotion pieces, as PromotionsFollowTheDepth shows.
std::vector<Move> Generate(int side, BitBoard target, int pawn_captures, int depth = 1) {
  Move moves[512];
  const Move* end = GenerateMoves(0, depth, side, target, pawn_captures, moves);
  return std::vector<Move>(moves, const_cast<Move*>(end));
}

// The target for a full list: empty squares and enemy pieces together. It is read from position[0]
// at the time of the call, so it has to be worked out after the set-up, and for the same side that
// moves.
BitBoard NotOwn(int side) { return ~(side ? position[0].w_occupied : position[0].b_occupied); }

bool Contains(const std::vector<Move>& list, Move m) {
  return std::find(list.begin(), list.end(), m) != list.end();
}

// The vectors are compared element by element, so this fixes the order as well as the set: 4
// knight moves, then 8 double steps, then 8 single steps. Knights go by rising origin and then
// rising destination, pawns from the a-file to the h-file.
TEST(GenerateMoves, InitialPositionInDesignOrder) {
  SetUpPosition(INITIAL);
  std::vector<Move> expected = {MakeMoveWord(B1, A3, knight), MakeMoveWord(B1, C3, knight),
                                MakeMoveWord(G1, F3, knight), MakeMoveWord(G1, H3, knight)};
  // Squares along a rank are numbered consecutively, so adding f moves both ends of the push f
  // files to the right.
  for (int f = 0; f < 8; f++) expected.push_back(MakeMoveWord(A2 + f, A4 + f, pawn));
  for (int f = 0; f < 8; f++) expected.push_back(MakeMoveWord(A2 + f, A3 + f, pawn));
  EXPECT_EQ(Generate(1, NotOwn(1), 1), expected);
}

// The order is not mirrored for Black: b8 still comes before g8, a6 before c6, and double steps
// before single ones from the a-file on.
TEST(GenerateMoves, BlackUsesTheSameSquareOrder) {
  SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq");
  std::vector<Move> expected = {MakeMoveWord(B8, A6, knight), MakeMoveWord(B8, C6, knight),
                                MakeMoveWord(G8, F6, knight), MakeMoveWord(G8, H6, knight)};
  for (int f = 0; f < 8; f++) expected.push_back(MakeMoveWord(A7 + f, A5 + f, pawn));
  for (int f = 0; f < 8; f++) expected.push_back(MakeMoveWord(A7 + f, A6 + f, pawn));
  EXPECT_EQ(Generate(0, NotOwn(0), 1), expected);
}

TEST(GenerateMoves, PieceOrderCastlingFirstPawnCapturesLast) {
  // White: king e1 with both rooks, a knight, a bishop, a queen, pawns that
  // can push and capture both ways.
  SetUpPosition("4k3/8/8/8/8/1p1p4/B1P5/R2QK2R w KQ");
  const std::vector<Move> list = Generate(1, NotOwn(1), 1);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], MakeMoveWord(E1, G1, king));
  // After castling: knights (none), bishops, rooks, queens, king, pawns.
  std::vector<int> pieces;
  // Collapses the list into runs, one entry for each stretch of moves by the same kind of piece. A
  // kind that turned up again later would add another entry and break the comparison.
  for (Move m : list)
    if (pieces.empty() || pieces.back() != Piece(m)) pieces.push_back(Piece(m));
  // The king stands here twice because castling is generated ahead of everything else, while its
  // ordinary steps come after the queen's moves.
  const std::vector<int> order = {king, bishop, rook, queen, king, pawn};
  EXPECT_EQ(pieces, order);
  // The last pawn moves: c2-c4, c2-c3, then c2xb3 (+7), then c2xd3 (+9).
  const std::vector<Move> tail(list.end() - 4, list.end());
  const std::vector<Move> pawns = {MakeMoveWord(C2, C4, pawn), MakeMoveWord(C2, C3, pawn),
                                   MakeMoveWord(C2, B3, pawn, pawn), MakeMoveWord(C2, D3, pawn, pawn)};
  EXPECT_EQ(tail, pawns);
  // Queen-side castling is impossible: d1 is occupied.
  EXPECT_FALSE(Contains(list, MakeMoveWord(E1, C1, king)));
}

// For both colours the capture towards the a-file comes first, though the offsets differ. From d5
// (35) Black takes on c4 (26, -9) before e4 (28, -7), where White's order is +7 before +9.
TEST(GenerateMoves, BlackCapturesTowardsTheAFileFirst) {
  SetUpPosition("4k3/8/8/3p4/2P1P3/8/8/4K3 b");
  const std::vector<Move> list = Generate(0, NotOwn(0), 1);
  const std::vector<Move> tail(list.end() - 3, list.end());
  const std::vector<Move> expected = {MakeMoveWord(D5, D4, pawn), MakeMoveWord(D5, C4, pawn, pawn),
                                      MakeMoveWord(D5, E4, pawn, pawn)};
  EXPECT_EQ(tail, expected);
}

// The depth decides how many promotion pieces are offered: at 0 and below only the queen, from 1
// upwards all four in the order queen, rook, bishop, knight.
TEST(GenerateMoves, PromotionsFollowTheDepth) {
  SetUpPosition("1n2k3/P7/8/8/8/8/8/4K3 w");
  const Move push = MakeMoveWord(A7, A8, pawn);
  const Move take = MakeMoveWord(A7, B8, pawn, knight);
  struct Case {
    int depth;
    std::vector<int> pieces;
  } cases[] = {
      {0, {queen}}, {-2, {queen}}, {1, {queen, rook, bishop, knight}}, {99, {queen, rook, bishop, knight}}};
  for (const Case& c : cases) {
    std::vector<Move> expected;
    // The promotion piece sits in the move word from bit 18 up. Both base words leave that field
    // zero, so OR-ing the piece in gives the complete move. All promotions of the push come before
    // those of the capture.
    for (int piece : c.pieces) expected.push_back(push | static_cast<Move>(piece) << 18);
    for (int piece : c.pieces) expected.push_back(take | static_cast<Move>(piece) << 18);
    std::vector<Move> pawn_moves;
    // The king's moves share the list, so only the pawn's are kept for the comparison.
    for (Move m : Generate(1, NotOwn(1), 1, c.depth))
      if (Piece(m) == pawn) pawn_moves.push_back(m);
    EXPECT_EQ(pawn_moves, expected) << "depth " << c.depth;
  }
}

TEST(GenerateMoves, PushToTheLastRankComesWithCapturesAndWithQuietMoves) {
  SetUpPosition("4k3/P7/8/8/8/8/8/4K3 w");
  // The push to a8 can enter a list in two ways: pawn captures are switched on, even though the
  // empty a8 is outside the target, or a8 itself is in the target. The last check below closes
  // both ways.
  const BitBoard empty = ~Occupied(position[0]);
  const Move queen_push = MakeMoveWord(A7, A8, pawn, 0, queen);
  // Captures call: target the enemy pieces, pawn captures on.
  EXPECT_TRUE(Contains(Generate(1, position[0].b_occupied, 1), queen_push));
  // Non-captures call: the empty squares, pawn captures off.
  EXPECT_TRUE(Contains(Generate(1, empty, 0), queen_push));
  // Without pawn captures and without a8 in the target there is no push.
  EXPECT_FALSE(Contains(Generate(1, empty & clear_mask[A8], 0), queen_push));
}

TEST(GenerateMoves, EnPassantCapture) {
  // 1. e4 c5 2. e5 d5: e5xd6 takes the pawn that passed d6.
  SetUpPosition("rnbqkbnr/pp2pppp/8/2ppP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6");
  // The word names a captured pawn although d6 is empty; the pawn taken stands on d5.
  const Move ep = MakeMoveWord(E5, D6, pawn, pawn);
  EXPECT_TRUE(Contains(Generate(1, NotOwn(1), 1), ep));
  // d6 is not among the enemy-occupied squares, so the capture must come out without its
  // destination being in the target.
  EXPECT_TRUE(Contains(Generate(1, position[0].b_occupied, 1), ep)) << "en passant is a capture";
  // Here d6 is in the target, but with pawn captures off the move must still stay away.
  EXPECT_FALSE(Contains(Generate(1, ~Occupied(position[0]), 0), ep));
}

TEST(GenerateMoves, EnPassantSquareThatDoesNotFitIsIgnored) {
  // A set-up naming a target with no pawn behind it, or an occupied one,
  // offers no capture there.
  SetUpPosition("4k3/8/8/4P3/8/8/8/4K3 w d6");
  // The king on e1 cannot reach d6, so a move there could only be a false en passant capture by
  // the e5 pawn.
  for (Move m : Generate(1, NotOwn(1), 1)) EXPECT_NE(To(m), D6) << Describe(m);
  SetUpPosition("4k3/8/3n4/3pP3/8/8/8/4K3 w d6");
  for (Move m : Generate(1, NotOwn(1), 1)) {
    // Taking the knight on d6 is an ordinary capture and stays allowed. A captured pawn in the
    // word would show that the en passant square had been used all the same.
    if (To(m) == D6) {
      EXPECT_EQ(Captured(m), knight) << Describe(m);
    }
  }
}

TEST(GenerateMoves, CastlingRules) {
  // Each case gives the side to move and whether each castling move must be offered; `why` is
  // printed on failure. An attack on the king's square stops both sides, one on the square the
  // king crosses stops that side only, and attacks on the rook or on b1 stop nothing.
  struct Case {
    const char* setup;
    int side;
    bool king_side, queen_side;
    const char* why;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", 1, true, true, "both free"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq", 0, true, true, "both free, Black"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq", 1, false, true, "no king-side right"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq", 1, true, false, "no queen-side right"},
      {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq", 1, false, true, "f1 occupied"},
      {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq", 1, true, false, "b1 occupied"},
      {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq", 1, false, true, "rook f2 attacks f1"},
      {"r3k2r/8/8/8/8/8/6n1/R3K2R w KQkq", 1, false, false, "knight g2 attacks e1"},
      {"r3k2r/8/8/8/8/8/8/R3K1nR w KQkq", 1, false, true, "g1 occupied"},
      {"r3k2r/8/8/8/8/8/8/1R2K2R w Kkq", 1, true, false, "rook left a1"},
      {"r3k2r/8/8/8/1q6/8/8/R3K2R w KQkq", 1, false, false, "queen b4 checks e1"},
      {"r3k2r/8/8/8/8/8/3r4/R3K2R w KQkq", 1, true, false, "rook d2 attacks d1"},
      {"r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq", 1, true, true, "b1 attacked only: queen side still allowed"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w", 1, false, false, "no rights"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b", 0, false, false, "no rights, Black"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQk", 0, true, false, "Black without the queen-side right"},
      {"r3k2r/8/8/B7/8/8/8/R3K2R b KQkq", 0, true, false, "bishop a5 attacks d8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq", 1, true, true, "b8 and b1 do not matter"},
  };
  for (const Case& c : cases) {
    SetUpPosition(c.setup);
    const std::vector<Move> list = Generate(c.side, NotOwn(c.side), 1);
    // Black's back rank lies 56 squares above White's, so e1 (4) becomes e8 (60) and g1 (6)
    // becomes g8 (62).
    const int base = c.side ? 0 : 56;
    EXPECT_EQ(Contains(list, MakeMoveWord(base + E1, base + G1, king)), c.king_side)
        << c.setup << ": " << c.why;
    EXPECT_EQ(Contains(list, MakeMoveWord(base + E1, base + C1, king)), c.queen_side)
        << c.setup << ": " << c.why;
    // Never in a captures-only call.
    for (Move m : Generate(c.side, c.side ? position[0].b_occupied : position[0].w_occupied, 1))
      EXPECT_FALSE(Piece(m) == king && (To(m) - From(m) == 2 || From(m) - To(m) == 2)) << c.setup;
  }
}

TEST(GenerateMoves, CastlingRightsWithoutTheRookMoveNothing) {
  // A set-up that claims rights without the pieces: no castling is offered.
  SetUpPosition("4k3/8/8/8/8/8/8/4K3 w KQ");
  // From e1 an ordinary king step cannot reach g1 or c1, so any move landing there would be
  // castling.
  for (Move m : Generate(1, NotOwn(1), 1)) EXPECT_FALSE(To(m) == G1 || To(m) == C1) << Describe(m);
  SetUpPosition("4k3/8/8/8/8/8/8/R4K1R w KQ");
  // The destination alone would not do here, since the rook on a1 may properly go to c1. A king
  // move across two files is what marks castling.
  for (Move m : Generate(1, NotOwn(1), 1))
    EXPECT_FALSE(Piece(m) == king && (File(To(m)) - File(From(m)) == 2 || File(From(m)) - File(To(m)) == 2))
        << Describe(m);
}

TEST(GenerateMoves, TargetRestrictsEveryPiece) {
  SetUpPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq");
  const BitBoard targets[] = {set_mask[D6], set_mask[E6] | set_mask[G6], rank_mask[2], file_mask[7]};
  // The reference list has pawn captures on and the restricted lists have them off, which is why
  // the second loop leaves pawn captures out. The two loops check both directions: nothing outside
  // the target, and nothing inside it missing.
  const std::vector<Move> all = Generate(1, NotOwn(1), 1);
  for (BitBoard target : targets) {
    const std::vector<Move> some = Generate(1, target, 0);
    for (Move m : some) {
      EXPECT_TRUE(target & set_mask[To(m)]) << Describe(m);
      EXPECT_TRUE(Contains(all, m)) << Describe(m);
    }
    // Every non-pawn-capture move of the full list that lands in the target.
    for (Move m : all) {
      if ((target & set_mask[To(m)]) && !(Piece(m) == pawn && Captured(m))) {
        EXPECT_TRUE(Contains(some, m)) << Describe(m);
      }
    }
  }
}

TEST(GenerateMoves, CapturesAndQuietMovesPartitionAllMoves) {
  // With the program's two calls every pseudo-legal move comes out once,
  // except pushes to the last rank, which both calls produce.
  const char* setups[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq",
                          "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ"};
  for (const char* setup : setups) {
    const int side = SetUpPosition(setup);
    const BitBoard enemy = side ? position[0].b_occupied : position[0].w_occupied;
    std::vector<Move> both = Generate(side, enemy, 1, 1);
    const std::vector<Move> quiet = Generate(side, ~Occupied(position[0]), 0, 1);
    both.insert(both.end(), quiet.begin(), quiet.end());
    std::vector<Move> all = Generate(side, NotOwn(side), 1, 1);
    for (Move m : all) {
      // A count of 0 means that both calls dropped the move, and a count above the expected one
      // means that it was produced too often.
      const long seen = std::count(both.begin(), both.end(), m);
      const bool push_to_last = Piece(m) == pawn && !Captured(m) && Promote(m);
      EXPECT_EQ(seen, push_to_last ? 2 : 1) << setup << " " << Describe(m);
    }
    // The loop above looks only at moves of the full list, so a stray move from either call would
    // pass it. Comparing the sizes catches that, with one extra entry allowed for each promotion
    // word of a push.
    EXPECT_EQ(both.size(), all.size() + std::count_if(all.begin(), all.end(), [](Move m) {
                             return Piece(m) == pawn && !Captured(m) && Promote(m);
                           }));
  }
}

TEST(GenerateMoves, EveryListKeepsTheGeneratorOrder) {
  // The lists the program asks for (all moves, captures, quiet moves, with
  // and without under-promotions) at every node of the standard trees, the
  // same from both builds of the generator.
  for (const auto& standard : StandardPositions()) {
    const int root_side = SetUpPosition(standard.setup);
    // The walk starts at ply 1, so the root record has to be copied there first.
    position[1] = position[0];
    WalkTree(1, 2, root_side, [&](int ply, int side) {
      // Generate and NotOwn work on position[0] only, so inside the walk the masks and the
      // generator call are made from the record of the current ply.
      const BoardState& p = position[ply];
      const BitBoard own = side ? p.w_occupied : p.b_occupied;
      const BitBoard enemy = side ? p.b_occupied : p.w_occupied;
      const struct {
        BitBoard target;
        int pawn_captures;
      } calls[] = {{~own, 1}, {enemy, 1}, {~(own | enemy), 0}};
      for (int depth : {0, 1}) {
        for (const auto& call : calls) {
          const std::vector<Move> list = FromEachBuild([&] {
            Move moves[512];
            const Move* end = GenerateMoves(ply, depth, side, call.target, call.pawn_captures, moves);
            return std::vector<Move>(moves, const_cast<Move*>(end));
          });
          const std::string fault = OutOfOrder(list, side, false);
          // A reported fault does not end the walk, so further nodes of the same tree can add
          // theirs; the check after the walk keeps the remaining trees from running.
          if (!fault.empty()) ADD_FAILURE() << standard.name << ": " << fault;
        }
      }
    });
    if (HasFailure()) return;
  }
}

TEST(GenerateCheckEvasions, DoubleCheckGivesOnlyKingMoves) {
  // Knight f6 and rook e1 both check the king on e8.
  SetUpPosition("4k3/8/5N2/8/8/8/1B6/4RK2 b");
  Move moves[256];
  // Arguments for Black at ply 0 with two checkers: target and direction are zero, because no
  // single capture or interposition answers both checks.
  const Move* end = GenerateCheckEvasions(0, 0, 0, 2, 0, E8, moves);
  // Without this an empty list would pass the loop below unnoticed.
  ASSERT_GT(end - moves, 0);
  for (const Move* m = moves; m < end; m++) EXPECT_EQ(Piece(*m), king) << Describe(*m);
}

}  // namespace
